// The first and the last line a scheduled run adds to its log, built from
// their rules by hand.
#include "util/run_log.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "util/product.h"

namespace quorvane {
namespace {

// Fills a DosDateTime field by field and checks no range, so a row must give a real date itself.
// The hundredths default to 0; the one row that passes 99 shows that they are cut off, not
// rounded: 23:59:59.99 is logged as 23:59:59.
DosDateTime At(int year, int month, int day, int hour, int minute, int second, int hundredths = 0) {
  DosDateTime when;
  when.year = year;
  when.month = month;
  when.day = day;
  when.hour = hour;
  when.minute = minute;
  when.second = second;
  when.hundredths = hundredths;
  return when;
}

// Each row spells out the whole expected line after the shared head, so a change of wording, order
// or separators in RunLogFirstLine shows up here. The time is printed as given, and the offset
// only follows it: 02:30 with 60 stays 02:30:00 and gets +0100.
TEST(RunLogTest, FirstLineNamesReleaseTimeOffsetHubAndControlFile) {
  // The release, not the product's version: the log tells one build from
  // the next.
  const std::string head = std::string("quorvane ") + kRelease + ": ";
  struct Case {
    const char* description;
    // The offset is in minutes, positive east of UTC, and is printed as a sign, two digits of
    // hours and two of minutes. So -210 is 3 hours 30 west and gives -0330, 345 gives +0545, and 0
    // takes the plus sign.
    LocalTimeWithOffset now;
    // Control bytes here and in control_file are expected as a backslash, an x and two uppercase
    // hex digits, so byte 1B becomes the four characters \x1B. Blanks and plain backslashes, as in
    // C:\HUB, pass unchanged.
    std::string hub;
    std::string control_file;
    // With std::nullopt the line ends after the control file's name; a value adds ", as user " and
    // that name.
    std::optional<std::string> user;
    std::string expected;
  } cases[] = {
      {"a night in Berlin",
       {At(2026, 3, 7, 2, 30, 0), 60},
       "/var/spool/ftn/hub",
       "CRUISE.CTL",
       std::nullopt,
       head + "2026-03-07 02:30:00 +0100, hub /var/spool/ftn/hub, control file CRUISE.CTL"},
      {"UTC, hundredths dropped",
       {At(1990, 12, 31, 23, 59, 59, 99), 0},
       "/hub",
       "weekly.ctl",
       std::nullopt,
       head + "1990-12-31 23:59:59 +0000, hub /hub, control file weekly.ctl"},
      {"west of UTC, half an hour",
       {At(2026, 1, 2, 3, 4, 5), -210},
       "/hub",
       "CRUISE.CTL",
       std::nullopt,
       head + "2026-01-02 03:04:05 -0330, hub /hub, control file CRUISE.CTL"},
      {"east, three quarters",
       {At(2026, 1, 2, 3, 4, 5), 345},
       "/hub",
       "CRUISE.CTL",
       std::nullopt,
       head + "2026-01-02 03:04:05 +0545, hub /hub, control file CRUISE.CTL"},
      {"furthest east",
       {At(2026, 1, 2, 3, 4, 5), 14 * 60},
       "/hub",
       "CRUISE.CTL",
       std::nullopt,
       head + "2026-01-02 03:04:05 +1400, hub /hub, control file CRUISE.CTL"},
      {"furthest west",
       {At(2026, 1, 2, 3, 4, 5), -12 * 60},
       "C:\\HUB",
       "CRUISE.CTL",
       std::nullopt,
       head + "2026-01-02 03:04:05 -1200, hub C:\\HUB, control file CRUISE.CTL"},
      {"control bytes in the hub and the name",
       {At(2026, 1, 2, 3, 4, 5), 0},
       "/h\x1B[2Jub",
       "A\x9B\x07.CTL",
       std::nullopt,
       head + "2026-01-02 03:04:05 +0000, hub /h\\x1B[2Jub, control file A\\x9B\\x07.CTL"},
      {"a blank in the control file's name",
       {At(2026, 1, 2, 3, 4, 5), 0},
       "/hub",
       "MY FILE.CTL",
       std::nullopt,
       head + "2026-01-02 03:04:05 +0000, hub /hub, control file MY FILE.CTL"},
      {"a run that switched user",
       {At(2026, 1, 2, 3, 4, 5), 0},
       "/hub",
       "CRUISE.CTL",
       std::string("ftn"),
       head + "2026-01-02 03:04:05 +0000, hub /hub, control file CRUISE.CTL, as user ftn"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunLogFirstLine(c.now, c.hub, c.control_file, c.user), c.expected) << c.description;
  }
}

// The reasons appear in the order of the vector, joined by "; ". The exit code is handed in
// separately and printed as it is. A count of 1 takes "line", 2 and above take "lines", and 100000
// is printed without digit grouping.
TEST(RunLogTest, LastLineJoinsTheCausesOfTheExitCode) {
  struct Case {
    const char* description;
    int exit_code;
    std::vector<ExitReason> reasons;
    std::string expected;
  } cases[] = {
      {"everything done", 0, {ExitReason(ExitCause::kEverythingDone)}, "quorvane: exit code 0: everything done"},
      {"one line", 1, {LinesNotUnderstood(1)}, "quorvane: exit code 1: 1 control-file line not understood"},
      {"two lines", 1, {LinesNotUnderstood(2)}, "quorvane: exit code 1: 2 control-file lines not understood"},
      {"many lines",
       1,
       {LinesNotUnderstood(100000)},
       "quorvane: exit code 1: 100000 control-file lines not understood"},
      {"no attach, no archive",
       1,
       {ExitReason(ExitCause::kOutboundBusy), ExitReason(ExitCause::kArchiverNotFinished)},
       "quorvane: exit code 1: no attach: the outbound is busy; no archive: the archiver did not finish"},
      {"lines, then no report file",
       1,
       {LinesNotUnderstood(2), ExitReason(ExitCause::kNoReportFile)},
       "quorvane: exit code 1: 2 control-file lines not understood; no report file: processing terminated"},
      {"a stop by an error",
       61,
       {LinesNotUnderstood(1), ExitReason(ExitCause::kStoppedByError, "Disk full")},
       "quorvane: exit code 61: 1 control-file line not understood; stopped: Disk full"},
      {"a stop by a signal",
       143,
       {ExitReason(ExitCause::kStoppedBySignal, "SIGTERM")},
       "quorvane: exit code 143: stopped by SIGTERM"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExitLine(c.exit_code, c.reasons), c.expected) << c.description;
}

// The table is the one list of causes: every cause has one text there, and
// no two causes share one.
TEST(RunLogTest, EveryCauseHasItsOwnText) {
  std::set<ExitCause> causes;
  // Views compare by their characters, not their addresses, so two entries with equal text collide
  // even when stored apart.
  std::set<std::string_view> texts;
  for (const ExitCauseText& entry : kExitCauses) {
    EXPECT_TRUE(causes.insert(entry.cause).second) << entry.text << ": a cause listed twice";
    EXPECT_TRUE(texts.insert(entry.text).second) << entry.text << ": a text listed twice";
  }
  // Relies on the causes counting up from 0 without gaps and on kStoppedBySignal being the last of
  // them. A set holds a repeated cause once, so a duplicate can't make up for a missing one.
  EXPECT_EQ(causes.size(), static_cast<std::size_t>(ExitCause::kStoppedBySignal) + 1) << "a cause without its text";
}

}  // namespace
}  // namespace quorvane
