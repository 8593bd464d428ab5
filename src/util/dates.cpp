// Dates and times of day as the DOS clock gives them, and their text forms.
#include "util/dates.h"

#include <cstdio>

#include "util/strings.h"

namespace quorvane {
namespace {

// Turns a DosDateTime reading into text and computes weekdays, day numbers and seconds.
// FormatToday builds its padded parts first and then picks one layout by a single letter. Month
// lookups go through MonthIndex, so an out-of-range month still reads inside the tables. No state
// is kept between calls.
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr int kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// The width is a minimum: a longer value keeps all its digits.
std::string Padded(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

// Clamps to 0..11: month 0 reads as January, 13 as December.
int MonthIndex(int month) { return month < 1 ? 0 : (month > 12 ? 11 : month - 1); }

}  // namespace

int WeekdayOf(int year, int month, int day) {
  // Sakamoto's method.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the previous year, so a leap day affects only the dates after
  // it. 1 January 1980: 1979 + 494 - 19 + 4 + 0 + 1 = 2459, and 2459 % 7 = 2, Tuesday.
  if (month < 3) year -= 1;
  int w = (year + year / 4 - year / 100 + year / 400 + offsets[MonthIndex(month)] + day) % 7;
  return w < 0 ? w + 7 : w;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DayOfYear(int year, int month, int day) { return kDaysBefore[IsLeapYear(year) ? 1 : 0][MonthIndex(month)] + day; }

std::string FormatToday(std::string_view format, const DosDateTime& now) {
  if (format.empty()) return {};
  const char letter = LowerCaseByte(format[0]);
  const std::string yy = Padded(now.year % 100, 2);
  const std::string mm = Padded(now.month, 2);
  const std::string dd = Padded(now.day, 2);
  std::string month_name = kMonthNames[MonthIndex(now.month)];
  switch (letter) {
    case 'w':
      // The double remainder keeps the index in 0..6 even for a negative weekday: -1 gives 6.
      return kDayNames[((now.weekday % 7) + 7) % 7];
    case 'm':
      return month_name;
    case 'd':
      return Padded(DayOfYear(now.year, now.month, now.day), 3);
    case 'j':
      return yy + Padded(DayOfYear(now.year, now.month, now.day), 3);
    case 'n':
      return dd + " " + month_name.substr(0, 3) + " " + Padded(now.year, 4);
    case 'u':
      return mm + "/" + dd + "/" + yy;
    case 'e':
      return dd + "/" + mm + "/" + yy;
    case 'o':
      return yy + "/" + mm + "/" + dd;
    case 's':
      return Padded(now.year, 4) + mm + dd;
    default:
      return {};
  }
}

std::string DateText(const DosDateTime& now) {
  return Padded(now.month, 2) + "-" + Padded(now.day, 2) + "-" + Padded(now.year, 4);
}

std::string TimeText(const DosDateTime& now) {
  // Rounding on the total lets the carry fall out of the divisions below: 12:34:59.50 becomes
  // 45300, which is 12:35:00.
  int seconds = now.hour * 3600 + now.minute * 60 + now.second + (now.hundredths >= 50 ? 1 : 0);
  seconds %= 24 * 3600;
  return Padded(seconds / 3600, 2) + ":" + Padded(seconds / 60 % 60, 2) + ":" + Padded(seconds % 60, 2);
}

std::string MinuteStampText(const DosDateTime& when) {
  return Padded(when.year, 4) + "-" + Padded(when.month, 2) + "-" + Padded(when.day, 2) + " " + Padded(when.hour, 2) +
         ":" + Padded(when.minute, 2);
}

float SecondsSinceMidnight(const DosDateTime& now) {
  return static_cast<float>(now.hour * 3600 + now.minute * 60 + now.second) +
         static_cast<float>(now.hundredths) / 100.0f;
}

}  // namespace quorvane
