// The host's clock against the standard library's reading of the same
// moments in the host's time zone: the date and time now, and file times.
#include "host/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "fakes/memory_file_system.h"
#include "util/dates.h"

namespace quorvane::testing {
namespace {

// A moment as the standard library shows it in the host's time zone, to
// the second.
DosDateTime StandardLocalTime(std::time_t moment) {
  const std::tm* local = std::localtime(&moment);
  if (local == nullptr) return DosDateTime{};
  DosDateTime when;
  when.year = local->tm_year + 1900;
  when.month = local->tm_mon + 1;
  when.day = local->tm_mday;
  when.weekday = local->tm_wday;
  when.hour = local->tm_hour;
  when.minute = local->tm_min;
  when.second = local->tm_sec;
  return when;
}

std::string Shown(const DosDateTime& when) {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d weekday %d", when.year, when.month, when.day,
                when.hour, when.minute, when.second, when.hundredths, when.weekday);
  return text;
}

TEST(ClockTest, SystemClockReadsTheHostsLocalDateAndTime) {
  SystemClock clock;
  const DosDateTime now = clock.Now();
  const DosDateTime standard =
      StandardLocalTime(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
  // Both as the seconds a wall clock counts, so that a reading just before a
  // minute, an hour or a day turns is still near the other.
  const std::int64_t apart = MemorySeconds(now) - MemorySeconds(standard);
  EXPECT_LE(apart < 0 ? -apart : apart, 2) << Shown(now) << " against " << Shown(standard);
  EXPECT_EQ(now.weekday, WeekdayOf(now.year, now.month, now.day)) << Shown(now);
  EXPECT_GE(now.hundredths, 0) << Shown(now);
  EXPECT_LE(now.hundredths, 99) << Shown(now);
}

TEST(ClockTest, FileTimesAreShownAsTheHostShowsThem) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  struct Case {
    const char* description;
    std::int64_t seconds;
  } cases[] = {
      {"a winter's day of 1990", 631'721'100},
      {"a summer's day of 2005", 1'120'469'417},
      {"the last second of 1999 in universal time", 946'684'799},
      {"a leap day", 951'825'600},
      {"now", static_cast<std::int64_t>(now)},
  };
  SystemClock clock;
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(clock.LocalTimeOf(c.seconds)), Shown(StandardLocalTime(static_cast<std::time_t>(c.seconds))))
        << c.description;
  }
}

}  // namespace
}  // namespace quorvane::testing
