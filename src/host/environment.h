// The process environment the host gave the program.
#pragma once

#include <optional>
#include <string>

namespace quorvane {

class Environment {
 public:
  virtual ~Environment() = default;
  // The value of the variable of exactly this name (letter case counts), if
  // it is set; a variable set to the empty string is set.
  virtual std::optional<std::string> Get(const std::string& name) const = 0;
};

// The host process environment, as it is at each call.
class HostEnvironment : public Environment {
 public:
  std::optional<std::string> Get(const std::string& name) const override;
};

namespace host {

// The directories the host searches for a program by its name, in the
// host's own form (PATH): the variable's value as it is, also when empty;
// the host's standard list when the variable is unset.
std::string ProgramSearchPath(const Environment& environment);

// The PATH that the host's scheduler gives the programs it starts (cron's
// "/usr/bin:/bin" on POSIX), which a nightly run searches instead of the
// operator's own; nothing on a host whose scheduler passes the user's own
// environment on (Windows).
std::optional<std::string> ScheduledSearchPath();

// Whether the host's own COMSPEC variable, where set, is the operator's
// choice of command processor. A POSIX host has no COMSPEC of its own, so
// one set there was set on purpose; Windows always sets it, to cmd.exe,
// which would run a ZIP.BAT that a node dropped into the hub directory.
bool HostComspecIsOperatorChoice();

}  // namespace host
}  // namespace quorvane
