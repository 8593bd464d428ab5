// Today's date in the lettered forms, the date and time texts, and seconds
// since midnight, all from one clock reading.
#include "util/dates.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

// Checks the date and time texts against fixed DosDateTime values from MakeDateTime, so no result
// depends on the day the tests run. FormatToday chooses its form by the first letter of the
// format, with small letters tried for J and S, and gives an empty text for a letter it does not
// know. Later tests take the calendar apart by leap years and weekdays, then turn to DateText,
// TimeText and SecondsSinceMidnight, of which only TimeText rounds.
TEST(DatesTest, FormatTodayLetters) {
  // Day of the year: 31 + 28 + 7 = 66, padded to three digits as "066"; the Julian form puts the
  // two-digit year before it, "90066".
  const DosDateTime march_1990 = MakeDateTime(1990, 3, 7);  // a Wednesday
  // Year, month and day all need a leading zero here. The six months before July have 181 days, so
  // the Julian form is 05 and 181 + 4 = 185.
  const DosDateTime july_2005 = MakeDateTime(2005, 7, 4);   // a Monday
  struct Case {
    const char* description;
    DosDateTime date;
    const char* format;
    const char* expected;
  } cases[] = {
      {"W weekday", march_1990, "W", "Wednesday"},
      {"M month", march_1990, "M", "March"},
      {"D day of the year", march_1990, "D", "066"},
      {"J Julian", march_1990, "J", "90066"},
      {"N day, month, year", march_1990, "N", "07 Mar 1990"},
      {"U month first", march_1990, "U", "03/07/90"},
      {"E day first", march_1990, "E", "07/03/90"},
      {"O year first", march_1990, "O", "90/03/07"},
      {"S sortable", march_1990, "S", "19900307"},
      {"2005 J", july_2005, "J", "05185"},
      {"2005 U", july_2005, "U", "07/04/05"},
      {"2005 E", july_2005, "E", "04/07/05"},
      {"2005 O", july_2005, "O", "05/07/04"},
      {"2005 S", july_2005, "S", "20050704"},
      {"2005 N", july_2005, "N", "04 Jul 2005"},
      {"2005 W", july_2005, "W", "Monday"},
      {"2005 M", july_2005, "M", "July"},
      {"1 January", MakeDateTime(1991, 1, 1), "D", "001"},
      {"31 December, ordinary year", MakeDateTime(1991, 12, 31), "D", "365"},
      {"31 December, leap year", MakeDateTime(1992, 12, 31), "J", "92366"},
      {"29 February 1996", MakeDateTime(1996, 2, 29), "D", "060"},
      {"29 February 1996 Julian", MakeDateTime(1996, 2, 29), "J", "96060"},
      {"1 March 1996", MakeDateTime(1996, 3, 1), "D", "061"},
      {"1 March of an ordinary year", MakeDateTime(1997, 3, 1), "D", "060"},
      {"year 2000 is two zeros", MakeDateTime(2000, 1, 9), "J", "00009"},
      {"September is the longest name", MakeDateTime(1990, 9, 1), "M", "September"},
      {"N of September", MakeDateTime(1990, 9, 1), "N", "01 Sep 1990"},
      {"May is the shortest name", MakeDateTime(1990, 5, 1), "M", "May"},
      {"small letter", march_1990, "j", "90066"},
      {"only the first letter counts", march_1990, "Julian", "90066"},
      {"small s", march_1990, "s", "19900307"},
      {"any other letter", march_1990, "X", ""},
      {"a digit", march_1990, "1", ""},
      {"empty format", march_1990, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatToday(c.format, c.date), c.expected) << c.description;
}

// A year divisible by 100 is a leap year only when it is divisible by 400
// too: the master report of 1 March 2100 is day 060, not 061.
TEST(DatesTest, DayOfYearByTheGregorianCalendar) {
  // 1 March is day 31 + 28 + 1 = 60, and one more in a leap year. 2000 and 2400 divide by 400 and
  // get the extra day; 1900, 2100 and 2200 do not.
  struct Case {
    int year;
    bool leap;
    const char* first_of_march;
    const char* last_of_december;
  } cases[] = {
      {1900, false, "060", "365"}, {1980, true, "061", "366"},  {1999, false, "060", "365"},
      {2000, true, "061", "366"},  {2023, false, "060", "365"}, {2024, true, "061", "366"},
      {2099, false, "060", "365"}, {2100, false, "060", "365"}, {2104, true, "061", "366"},
      {2200, false, "060", "365"}, {2400, true, "061", "366"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(FormatToday("D", MakeDateTime(c.year, 3, 1)), c.first_of_march) << "1 March " << c.year;
    EXPECT_EQ(FormatToday("D", MakeDateTime(c.year, 12, 31)), c.last_of_december) << "31 December " << c.year;
    // The leap day comes after 28 February, so this is day 31 + 28 = 59 in both kinds of year.
    EXPECT_EQ(FormatToday("D", MakeDateTime(c.year, 2, 28)), "059") << "28 February " << c.year;
  }
  // Day 060 is 29 February in a leap year and 1 March in an ordinary one.
  EXPECT_EQ(FormatToday("D", MakeDateTime(2000, 2, 29)), "060");
  // Only the last two digits of the year are shown, so 2100 starts with "00" just as 2000 does;
  // the day count must still use the full year.
  EXPECT_EQ(FormatToday("J", MakeDateTime(2100, 3, 1)), "00060");
  EXPECT_EQ(FormatToday("J", MakeDateTime(2100, 12, 31)), "00365");
}

TEST(DatesTest, WeekdayNames) {
  // 4 to 10 March 1990 run from Sunday to Saturday.
  const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int day = 4; day <= 10; ++day) {
    // The 4th is a Sunday and maps to index 0, the 10th to index 6.
    EXPECT_EQ(FormatToday("W", MakeDateTime(1990, 3, day)), names[day - 4]) << "March " << day;
  }
}

TEST(DatesTest, DateText) {
  // Month first, with hyphens and a four-digit year, unlike the "U" form with its slashes and two
  // digits.
  EXPECT_EQ(DateText(MakeDateTime(1990, 3, 7)), "03-07-1990");
  EXPECT_EQ(DateText(MakeDateTime(2005, 12, 31)), "12-31-2005");
}

TEST(DatesTest, TimeTextRoundsToTheNearestSecond) {
  // From 50 hundredths on, a second is added and carried as far as needed: 09:59:59.50 becomes
  // 10:00:00. At 23:59:59.99 the carry passes the last hour and the text starts again at 00:00:00,
  // not 24:00:00.
  struct Case {
    const char* description;
    DosDateTime time;
    const char* expected;
  } cases[] = {
      {"whole second", MakeDateTime(1990, 3, 7, 14, 5, 0, 0), "14:05:00"},
      {"49 hundredths round down", MakeDateTime(1990, 3, 7, 9, 59, 59, 49), "09:59:59"},
      {"50 hundredths round up", MakeDateTime(1990, 3, 7, 9, 5, 7, 50), "09:05:08"},
      {"carry into the minutes", MakeDateTime(1990, 3, 7, 14, 5, 59, 50), "14:06:00"},
      {"carry into the hours", MakeDateTime(1990, 3, 7, 9, 59, 59, 50), "10:00:00"},
      {"carry past midnight", MakeDateTime(1990, 3, 7, 23, 59, 59, 99), "00:00:00"},
      {"midnight", MakeDateTime(1990, 3, 7, 0, 0, 0, 0), "00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeText(c.time), c.expected) << c.description;
}

TEST(DatesTest, SecondsSinceMidnight) {
  // 14 * 3600 + 5 * 60 + 0.25 = 50700.25: hundredths stay as a fraction.
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(MakeDateTime(1990, 3, 7, 14, 5, 0, 25)), 50700.25f);
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(MakeDateTime(1990, 3, 7, 0, 0, 0, 0)), 0.0f);
  // No rounding to the next day here, where TimeText gives "00:00:00". Floats of this size lie
  // 1/128 apart, so 86399.99 has no exact value and the comparison must allow for that.
  EXPECT_FLOAT_EQ(SecondsSinceMidnight(MakeDateTime(1990, 3, 7, 23, 59, 59, 99)), 86399.99f);
}

}  // namespace
}  // namespace quorvane::testing
