// The run driver: start-up, the control-file name, the stop for want of a
// report file, and the stopped run's report and exit code.
#include "driver/run.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST_F(RunDriverTest, StartUpCreatesTablesTakesTheTimerAndOpensThreeFiles) {
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 1"}));
  clock.Set(MakeDateTime(1990, 3, 7, 14, 5, 0, 25));
  quorvane::Run& run = MakeRun();
  run.StartUp();
  EXPECT_FLOAT_EQ(run.console.phase_timer(), 50700.25f);
  EXPECT_EQ(run.control_file.host_path(), scratch.PathOf("CRUISE.CTL"));
  EXPECT_EQ(run.work_file.host_path(), scratch.PathOf("MASTER.QVL"));
  EXPECT_EQ(run.junkyard.host_path(), scratch.PathOf("JUNKYARD.QVL"));
  run.EndRun();
  EXPECT_EQ(run.open_files.size(), 0u);
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), DosLines(JunkyardBanner()));
}

// JUNKYARD.QVL is a link to /dev/full, which fails every write with ENOSPC.
TEST_F(RunDriverTest, AFullDiskStopsTheRunWithItsOwnExitCode) {
  ASSERT_EQ(symlink("/dev/full", scratch.PathOf("JUNKYARD.QVL").c_str()), 0) << "needs the Linux device /dev/full";
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 1"}));
  quorvane::Run& run = MakeRun();
  EXPECT_EQ(run.Execute(), DosErrorExitCode(DosError::kDiskFull));
  EXPECT_EQ(errors.str(), "quorvane: Disk full: JUNKYARD.QVL\n");
  // The junkyard is written out when the end closes every file, with the
  // cursor on row 24: the report lands there and the window scrolls.
  EXPECT_EQ(ScreenRow(23), "Disk full: JUNKYARD.QVL");
  EXPECT_EQ(run.open_files.size(), 0u);
}

// The run's own work files exist from start-up on, so the control file can
// name them as report files; read while being written, the junkyard would
// grow with every line it tows from itself.
TEST_F(RunDriverTest, TheRunsOwnWorkFilesAreNotReadAsReportFiles) {
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 1", "JUNKYARD.QVL", "250-12.QVL", "master.qvl"}));
  scratch.Write("250-12.QVL", DosLines({"C:\\MSGS\\ECHO ECHO 1:150/1 2"}));
  EXPECT_EQ(ExecuteRun(), 0);
  EXPECT_EQ(errors.str(), "");
  const std::string junkyard = scratch.Read("JUNKYARD.QVL");
  for (const char* sender : {"JUNKYARD", "MASTER"}) {
    std::vector<std::string> section = SectionHeader(sender);
    section.push_back(UnreadableFileLine("File already open"));
    EXPECT_NE(junkyard.find(DosLines(section)), std::string::npos) << sender;
  }
  const std::string master = scratch.Read("MASTER.QVL");
  EXPECT_EQ(master.rfind("\"ECHO 150/1 150/2", 0), 0u) << master;
  EXPECT_EQ(master.find("\r\n"), master.size() - 2) << "the one area of the one real report file: " << master;
}

TEST_F(RunDriverTest, BlankTailGivesBadFileName) {
  EXPECT_EQ(ExecuteRun("   "), DosErrorExitCode(DosError::kBadFileName));
  EXPECT_EQ(ScreenRow(1), "Bad file name");
}

}  // namespace
}  // namespace quorvane::testing
