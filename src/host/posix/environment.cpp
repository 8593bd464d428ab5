// The process environment on POSIX.
#include "host/environment.h"

#include <cstdlib>

namespace quorvane {
namespace {

// What a POSIX shell searches when PATH is unset.
constexpr const char* kStandardSearchPath = "/usr/local/bin:/usr/bin:/bin";
// What cron sets PATH to for the jobs it starts.
constexpr const char* kCronSearchPath = "/usr/bin:/bin";

}  // namespace

std::optional<std::string> HostEnvironment::Get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

namespace host {

std::string ProgramSearchPath(const Environment& environment) {
  return environment.Get("PATH").value_or(kStandardSearchPath);
}

std::optional<std::string> ScheduledSearchPath() { return std::string(kCronSearchPath); }

bool HostComspecIsOperatorChoice() { return true; }

}  // namespace host
}  // namespace quorvane
