// The host's clocks on Windows: GetLocalTime, a sleep of the standard
// library, and its steady clock.
#include "host/clock.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace quorvane {
namespace {

constexpr int kMillisecondsPerHundredth = 10;

}  // namespace

DosDateTime SystemClock::Now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  DosDateTime now;
  now.year = local.wYear;
  now.month = local.wMonth;
  now.day = local.wDay;
  now.weekday = local.wDayOfWeek;
  now.hour = local.wHour;
  now.minute = local.wMinute;
  now.second = local.wSecond;
  now.hundredths = local.wMilliseconds / kMillisecondsPerHundredth;
  return now;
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
