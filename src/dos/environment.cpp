// The program's environment and command tail.
#include "dos/environment.h"

#include "util/dos_error.h"
#include "util/strings.h"

namespace quorvane {

std::string DosEnvironment::EnvironmentValue(std::string_view name) const {
  if (name.empty() || name.find_first_of(" =") != std::string_view::npos) {
    throw RunError(DosError::kIllegalFunctionCall, "EnvironmentValue");
  }
  std::optional<std::string> value = host_.Get(std::string(name));
  if (value) return *value;
  if (name == "COMSPEC") return default_comspec_;
  return {};
}

std::string BuildCommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    tail += ' ';
    tail += argv[i];
  }
  return tail;
}

long long CommandTailLength(std::string_view tail) { return static_cast<long long>(tail.size()); }

std::string CommandTail(std::string_view tail) { return TrimLeft(tail); }

}  // namespace quorvane
