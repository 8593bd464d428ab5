// The host's clocks on POSIX: gettimeofday and localtime_r (whose tm_gmtoff
// gives the offset from UTC), nanosleep, and the steady clock of the standard
// library.
#include "host/clock.h"

#include <sys/time.h>
#include <time.h>

#include <chrono>

namespace quorvane {
namespace {

// DOS knows no leap second.
constexpr int kLastSecond = 59;
constexpr long kMicrosecondsPerHundredth = 10000;
constexpr double kNanosecondsPerSecond = 1e9;
constexpr int kTmBaseYear = 1900;
constexpr long kSecondsPerMinute = 60;

// One reading of the clock: the local time and, in tm_gmtoff, its offset.
DosDateTime Reading(tm& local) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  DosDateTime now;
  now.year = local.tm_year + kTmBaseYear;
  now.month = local.tm_mon + 1;
  now.day = local.tm_mday;
  now.weekday = local.tm_wday;
  now.hour = local.tm_hour;
  now.minute = local.tm_min;
  now.second = local.tm_sec > kLastSecond ? kLastSecond : local.tm_sec;
  now.hundredths = static_cast<int>(tv.tv_usec / kMicrosecondsPerHundredth);
  return now;
}

}  // namespace

DosDateTime SystemClock::Now() {
  tm local{};
  return Reading(local);
}

LocalTimeWithOffset SystemClock::NowWithOffset() {
  tm local{};
  LocalTimeWithOffset now;
  now.local = Reading(local);
  now.utc_offset_minutes = static_cast<int>(local.tm_gmtoff / kSecondsPerMinute);
  return now;
}

void SystemClock::Sleep(double seconds) {
  if (seconds <= 0) return;
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(seconds);
  wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * kNanosecondsPerSecond);
  while (nanosleep(&wait, &wait) != 0) {
  }
}

namespace host {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace host
}  // namespace quorvane
