// The host's clocks on Windows: GetLocalTime, a sleep of the standard
// library, and its steady clock.
#include "host/clock.h"

#include <windows.h>

#include <chrono>
#include <thread>

#include "host/windows/wide.h"

namespace quorvane {

DosDateTime SystemClock::Now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return host::DosDateTimeOf(local);
}

void SystemClock::Sleep(double seconds) {
  if (seconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

namespace host {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace host
}  // namespace quorvane
