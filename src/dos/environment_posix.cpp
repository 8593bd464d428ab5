// The host process environment.
#include <cstdlib>

#include "dos/environment.h"

namespace quorvane {

std::optional<std::string> HostEnvironment::Get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace quorvane
