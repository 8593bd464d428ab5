// The steady clock, the same on every host: the standard library's.
#include "host/clock.h"

#include <chrono>

namespace quorvane::host {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace quorvane::host
