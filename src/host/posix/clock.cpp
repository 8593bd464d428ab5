// The host's local clock on POSIX: gettimeofday, localtime_r (whose
// tm_gmtoff gives the offset from UTC) and nanosleep.
#include "host/clock.h"

#include <sys/time.h>
#include <time.h>

namespace quorvane {
namespace {

// DOS knows no leap second.
constexpr int kLastSecond = 59;
constexpr long kMicrosecondsPerHundredth = 10000;
constexpr double kNanosecondsPerSecond = 1e9;
constexpr int kTmBaseYear = 1900;
constexpr long kSecondsPerMinute = 60;

// The second as the host's time zone shows it, with no hundredths; local
// gets what localtime_r made of it.
DosDateTime LocalSecond(time_t seconds, tm& local) {
  localtime_r(&seconds, &local);
  DosDateTime when;
  when.year = local.tm_year + kTmBaseYear;
  when.month = local.tm_mon + 1;
  when.day = local.tm_mday;
  when.weekday = local.tm_wday;
  when.hour = local.tm_hour;
  when.minute = local.tm_min;
  when.second = local.tm_sec > kLastSecond ? kLastSecond : local.tm_sec;
  when.hundredths = 0;
  return when;
}

// One reading of the clock, to the hundredth.
DosDateTime Reading(tm& local) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  DosDateTime now = LocalSecond(tv.tv_sec, local);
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

DosDateTime SystemClock::LocalTimeOf(std::int64_t seconds) {
  tm local{};
  return LocalSecond(static_cast<time_t>(seconds), local);
}

void SystemClock::Sleep(double seconds) {
  if (seconds <= 0) return;
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(seconds);
  wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * kNanosecondsPerSecond);
  while (nanosleep(&wait, &wait) != 0) {
  }
}

}  // namespace quorvane
