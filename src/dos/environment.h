// The environment as a DOS program sees it, and the command tail.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "host/environment.h"

namespace quorvane {

// The environment as a DOS program sees it. DOS always defines COMSPEC, so
// when the host has none, COMSPEC names our own command processor.
class DosEnvironment {
 public:
  DosEnvironment(const Environment& host, std::string default_comspec)
      : host_(host), default_comspec_(std::move(default_comspec)) {}

  // The value, or the empty string when unset. An empty name, or one holding
  // a blank or "=", stops the run with "Illegal function call".
  std::string EnvironmentValue(std::string_view name) const;

 private:
  const Environment& host_;
  std::string default_comspec_;
};

// The DOS command tail of a program started with these arguments: one blank,
// then the arguments joined by single blanks; empty without arguments.
std::string BuildCommandTail(int argc, const char* const* argv);

// The recorded length of the tail, leading blanks included.
long long CommandTailLength(std::string_view tail);

// The tail without its leading blanks (0x20 only); trailing blanks kept.
std::string CommandTail(std::string_view tail);

}  // namespace quorvane
