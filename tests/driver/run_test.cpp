// The run driver: start-up, the control-file name, the stop for want of a
// report file, and the stopped run's report and exit code.
#include "driver/run.h"

#include <gtest/gtest.h>

#include "control/junkyard.h"
#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

class RunDriverTest : public RunFixture {};

TEST_F(RunDriverTest, MissingControlFileStopsBeforeTouchingTheWorkFiles) {
  scratch.Write("MASTER.QVL", "earlier run\r\n");
  EXPECT_EQ(ExecuteRun(), DosErrorExitCode(DosError::kFileNotFound));
  EXPECT_EQ(scratch.Read("MASTER.QVL"), "earlier run\r\n");
  EXPECT_FALSE(scratch.Exists("JUNKYARD.QVL"));
  EXPECT_EQ(ScreenRow(1), "File not found: CRUISE.CTL");
  EXPECT_EQ(errors.str(), "quorvane: File not found: CRUISE.CTL\n");
}

TEST_F(RunDriverTest, NoReportFileStopsWithTheMessageAndExitCodeZero) {
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 1"}));
  scratch.Write("MASTER.QVL", "earlier run\r\n");
  EXPECT_EQ(ExecuteRun(), 0);
  const std::string stop = "You must have at least one .QVL in the control file. Processing terminated.";
  EXPECT_EQ(ScreenRow(1), stop);
  EXPECT_EQ(scratch.Read("MASTER.QVL"), "");
  std::vector<std::string> expected = JunkyardBanner();
  expected.push_back(stop);
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), DosLines(expected));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(errors.str(), "");
}

TEST_F(RunDriverTest, CommandTailNamesTheControlFile) {
  struct Case {
    const char* description;
    const char* tail;
    const char* expected_name;
  } cases[] = {
      {"no tail", "", "CRUISE.CTL"},
      {"one blank and a name", " WEEKLY.CTL", "WEEKLY.CTL"},
      {"leading blanks skipped", "   WEEKLY.CTL", "WEEKLY.CTL"},
      {"two words name one file", " MY FILE.CTL", "MY FILE.CTL"},
  };
  for (const Case& c : cases) {
    quorvane::Run& run = MakeRun(c.tail);
    (void)run.Execute();
    EXPECT_EQ(run.ControlFileName, c.expected_name) << c.description;
  }
}

TEST_F(RunDriverTest, BlankTailGivesBadFileName) {
  EXPECT_EQ(ExecuteRun("   "), DosErrorExitCode(DosError::kBadFileName));
  EXPECT_EQ(ScreenRow(1), "Bad file name");
}

}  // namespace
}  // namespace quorvane::testing
