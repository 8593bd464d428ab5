// The program's environment and command tail.
#include "dos/environment.h"

#include <algorithm>

#include "util/dos_error.h"
#include "util/strings.h"

namespace quorvane {

std::string DosEnvironment::EnvironmentValue(std::string_view name) const {
  if (name.empty() || name.find_first_of(" =") != std::string_view::npos) {
    throw RunError(DosError::kIllegalFunctionCall, "EnvironmentValue");
  }
  // Caught before the general lookup, so COMSPEC never falls through to the empty string given for
  // other unset names.
  if (name == "COMSPEC") return CommandProcessor();
  return host_.Get(std::string(name)).value_or(std::string());
}

ComspecSource DosEnvironment::CommandProcessorSource() const {
  if (host_.Get(kOperatorComspecVariable)) return ComspecSource::kOperator;
  if (host_comspec_ == HostComspec::kHonoured && host_.Get("COMSPEC")) return ComspecSource::kHost;
  return ComspecSource::kOurs;
}

std::string DosEnvironment::CommandProcessor() const {
  switch (CommandProcessorSource()) {
    case ComspecSource::kOperator:
      return host_.Get(kOperatorComspecVariable).value_or(std::string());
    case ComspecSource::kHost:
      return host_.Get("COMSPEC").value_or(std::string());
    case ComspecSource::kOurs:
      break;
  }
  return default_comspec_;
}

std::string BuildCommandTail(int argc, const char* const* argv) {
  // Skips the program's name; with argc 0 the min keeps the range empty instead of starting past
  // its end.
  return BuildCommandTail(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

std::string BuildCommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    // Added before each argument, even an empty one: {"a", "b"} gives " a b", whose recorded
    // length is 4.
    tail += ' ';
    tail += argument;
  }
  return tail;
}

long long CommandTailLength(std::string_view tail) { return static_cast<long long>(tail.size()); }

std::string CommandTail(std::string_view tail) { return TrimLeft(tail); }

}  // namespace quorvane
