// Dates and times of day as the DOS clock gives them, and their text forms.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// One reading of the DOS clock: local date and time with hundredths.
struct DosDateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int weekday = 2;  // 0 = Sunday; 1 January 1980 was a Tuesday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Day of the week (0 = Sunday) of a Gregorian date.
int WeekdayOf(int year, int month, int day);

// Whether year is a leap year of the Gregorian calendar: divisible by 4,
// but not by 100 unless also by 400 (2000 is one, 2100 is not).
bool IsLeapYear(int year);

// Day of the year, 1 to 365, or 366 in a leap year (31 December 2100 is 365).
int DayOfYear(int year, int month, int day);

// The date in the form chosen by the first letter of format, either case:
// W weekday, M month, D day of year (3 digits), J yy + day of year,
// N "dd Mon yyyy", U mm/dd/yy, E dd/mm/yy, O yy/mm/dd, S yyyymmdd.
// Any other letter, or an empty format, gives the empty string.
std::string FormatToday(std::string_view format, const DosDateTime& now);

// mm-dd-yyyy.
std::string DateText(const DosDateTime& now);

// hh:mm:ss to the nearest second; 50 hundredths or more add a second, which
// carries into minutes and hours (23:59:59.50 gives 00:00:00).
std::string TimeText(const DosDateTime& now);

// yyyy-mm-dd hh:mm, as operators' tools and logs write a moment.
std::string MinuteStampText(const DosDateTime& when);

// Hours * 3600 + minutes * 60 + seconds + hundredths / 100, in single precision.
float SecondsSinceMidnight(const DosDateTime& now);

// One reading of the local date and time with its offset from UTC, in
// minutes east of it (+60 for Central European Time, -300 for New York in
// winter).
struct LocalTimeWithOffset {
  DosDateTime local;
  int utc_offset_minutes = 0;
};

}  // namespace quorvane
