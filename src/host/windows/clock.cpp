// The host's local clock on Windows: GetLocalTime (and the time zone's
// offset from GetSystemTime and SystemTimeToTzSpecificLocalTime), the time
// zone's conversion of file times, and a sleep of the standard library.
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

LocalTimeWithOffset SystemClock::NowWithOffset() {
  // One reading in UTC, turned into local time by the time zone's rules for
  // that moment: the offset is the difference of the two.
  constexpr long long kTicksPerMinute = 60LL * 10'000'000;
  SYSTEMTIME utc{};
  GetSystemTime(&utc);
  SYSTEMTIME local{};
  if (SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) == 0) local = utc;
  FILETIME utc_ticks{};
  FILETIME local_ticks{};
  SystemTimeToFileTime(&utc, &utc_ticks);
  SystemTimeToFileTime(&local, &local_ticks);
  const auto ticks = [](const FILETIME& time) {
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  };
  LocalTimeWithOffset now;
  now.local = host::DosDateTimeOf(local);
  now.utc_offset_minutes = static_cast<int>((ticks(local_ticks) - ticks(utc_ticks)) / kTicksPerMinute);
  return now;
}

void SystemClock::Sleep(double seconds) {
  if (seconds <= 0) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace quorvane
