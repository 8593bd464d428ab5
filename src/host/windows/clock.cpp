// The host's local clock on Windows: GetLocalTime, the time zone's
// conversion of file times, and a sleep of the standard library.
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

DosDateTime SystemClock::LocalTimeOf(std::int64_t seconds) {
  const FILETIME universal = host::FileTimeOf(seconds);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  if (FileTimeToSystemTime(&universal, &utc) == 0 || SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == 0) {
    return DosDateTime{};
  }
  local.wMilliseconds = 0;
  return host::DosDateTimeOf(local);
}

void SystemClock::Sleep(double seconds) {
  if (seconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace quorvane
