// The archive's name, FLATOUT.BAT's lines and the messages.
#include "outbound/archive.h"

#include <gtest/gtest.h>

#include "util/dates.h"
#include "util/strings.h"

namespace quorvane {
namespace {

// Pins the text the archive step produces, by comparing results with literal strings; no archiver
// is started. The expected names keep everything through the first dot, then put "A" before the
// report's last two characters: "250-12.045" gives "250-12.A45", and "X.1" gives "X.A.1" because
// its last two characters include the dot. Later tests feed real dates through the same naming,
// then check the batch file, its command line and the messages.
TEST(ArchiveNameTest, DayOfYearBecomesTheExtension) {
  struct Case {
    const char* description;
    const char* report;
    const char* expected;
  } cases[] = {
      {"day 45", "250-12.045", "250-12.A45"},
      {"no dot", "REPORT", "ART"},
      {"only the first dot is kept", "A.B.CDE", "A.ADE"},
      {"short name", "X.1", "X.A.1"},
      {"empty", "", "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveName(c.report), c.expected) << c.description;
}

// Only the last two digits of the day survive: 10 April 1990 is day 31 + 28 + 31 + 10 = 100 and
// ends in A00.
TEST(ArchiveNameTest, JulianDatesGiveTheirExtensions) {
  struct Case {
    const char* description;
    int year;
    int month;
    int day;
    const char* expected;
  } cases[] = {
      {"1 January", 1990, 1, 1, "250-12.A01"},
      {"day 100", 1990, 4, 10, "250-12.A00"},
      {"last day of an ordinary year", 1990, 12, 31, "250-12.A65"},
      {"last day of a leap year", 2024, 12, 31, "250-12.A66"},
      {"2000 is divisible by 400: a leap year", 2000, 12, 31, "250-12.A66"},
      {"2100 is divisible by 100 only: 1 March is day 60", 2100, 3, 1, "250-12.A60"},
      {"day 100 of 2100", 2100, 4, 10, "250-12.A00"},
      {"last day of 2100", 2100, 12, 31, "250-12.A65"},
  };
  for (const Case& c : cases) {
    DosDateTime date;
    date.year = c.year;
    date.month = c.month;
    date.day = c.day;
    // The last three characters of the "J" format serve as the report's extension, so date
    // formatting and archive naming are tested together.
    std::string report = "250-12." + RightPart(FormatToday("J", date), 3);
    EXPECT_EQ(ArchiveName(report), c.expected) << c.description;
  }
}

// The setting's leading blank is dropped from the archiver's name but kept in the batch line,
// where the archive comes before the report. An empty interpreter still leaves the blank before
// /C.
TEST(ArchiveBatchTest, TwoLinesWithTheSettingsLeadingBlank) {
  EXPECT_EQ(ArchiverName(" PACKER A"), "PACKER");
  EXPECT_EQ(BatchFileLines(" PACKER A", "250-12.A45", "250-12.045"),
            (std::vector<std::string>{"CLS", " PACKER A 250-12.A45 250-12.045"}));
  EXPECT_EQ(BatchCommandLine("C:\\COMMAND.COM"), "C:\\COMMAND.COM /C FLATOUT.BAT");
  EXPECT_EQ(BatchCommandLine(""), " /C FLATOUT.BAT");
}

TEST(ArchiveBatchTest, Messages) {
  EXPECT_EQ(LoadingMessage("PACKER", "250-12.045"), "Loading PACKER to compress 250-12.045");
  EXPECT_EQ(ArchivedMessage("250-12.045", "250-12.A45"), "250-12.045 was archived into 250-12.A45");
  EXPECT_EQ(NotArchivedMessage("250-12.045", 12), "250-12.045 was NOT archived (archiver result 12)");
  EXPECT_EQ(NotArchivedMessage("250-12.045", -254), "250-12.045 was NOT archived (archiver result -254)");
}

}  // namespace
}  // namespace quorvane
