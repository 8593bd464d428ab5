// The host's local time as the DOS clock.
#include <sys/time.h>
#include <time.h>

#include "dos/clock.h"

namespace quorvane {

// Reads the host's wall clock once and splits that single reading into local calendar fields and
// hundredths, while waiting is left to nanosleep.
DosDateTime SystemClock::Now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t seconds = tv.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  DosDateTime now;
  now.year = local.tm_year + 1900;
  now.month = local.tm_mon + 1;
  now.day = local.tm_mday;
  now.weekday = local.tm_wday;
  now.hour = local.tm_hour;
  now.minute = local.tm_min;
  // A leap second may come as 60 and is held at 59.
  now.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  now.hundredths = static_cast<int>(tv.tv_usec / 10000);
  return now;
}

void SystemClock::Sleep(double seconds) {
  if (seconds <= 0) return;
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(seconds);
  wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
  // A signal that interrupts the sleep leaves the remaining time in wait, so the next round sleeps
  // only the rest.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace quorvane
