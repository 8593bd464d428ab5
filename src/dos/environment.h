// The environment as a DOS program sees it, and the command tail.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/environment.h"

namespace quorvane {

// The host variable that names the archive step's command processor before
// any other, on every host.
inline constexpr const char* kOperatorComspecVariable = "QUORVANE_COMSPEC";

// Whether the host's own COMSPEC names the command processor.
enum class HostComspec {
  kHonoured,  // the operator set it (a POSIX host has none of its own)
  kIgnored,   // the host sets it to its own shell (Windows: cmd.exe)
};

// Which setting names the command processor.
enum class ComspecSource {
  kOperator,  // QUORVANE_COMSPEC
  kHost,      // the host's COMSPEC, honoured and set
  kOurs,      // neither: our own command processor
};

// The environment as a DOS program sees it. COMSPEC, the command processor,
// is QUORVANE_COMSPEC when that is set, else the host's COMSPEC where that
// is honoured and set, else our own command processor: DOS always has one.
class DosEnvironment {
 public:
  DosEnvironment(const Environment& host, std::string default_comspec,
                 HostComspec host_comspec = host::HostComspecIsOperatorChoice() ? HostComspec::kHonoured
                                                                                : HostComspec::kIgnored)
      : host_(host), default_comspec_(std::move(default_comspec)), host_comspec_(host_comspec) {}

  // The value, or the empty string when unset. An empty name, or one holding
  // a blank or "=", stops the run with "Illegal function call".
  std::string EnvironmentValue(std::string_view name) const;

  // Where the value of COMSPEC comes from.
  ComspecSource CommandProcessorSource() const;

 private:
  std::string CommandProcessor() const;

  const Environment& host_;
  std::string default_comspec_;
  HostComspec host_comspec_;
};

// The DOS command tail of a program started with these arguments: one blank,
// then the arguments joined by single blanks; empty without arguments.
std::string BuildCommandTail(int argc, const char* const* argv);
// The same of the arguments after the program's name.
std::string BuildCommandTail(const std::vector<std::string>& arguments);

// The recorded length of the tail, leading blanks included.
long long CommandTailLength(std::string_view tail);

// The tail without its leading blanks (0x20 only); trailing blanks kept.
std::string CommandTail(std::string_view tail);

}  // namespace quorvane
