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
  EXPECT_EQ(errors.str(), "quorvane: File not found: CRUISE.CTL (in " + scratch.path() + ")\n");
}

// Nothing the control file asks is done: the exit code says so.
TEST_F(RunDriverTest, NoReportFileStopsWithTheMessageAndExitCodeOne) {
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 1"}));
  scratch.Write("MASTER.QVL", "earlier run\r\n");
  EXPECT_EQ(ExecuteRun(), kIncompleteRunExitCode);
  EXPECT_EQ(run->causes(), std::vector<ExitReason>{ExitReason(ExitCause::kNoReportFile)});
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

// Exit code 0 only when the run did all its control file asks; a line of it
// not understood is told on standard error with its number and text, and
// counted among the causes the log's last line gives.
TEST_F(RunDriverTest, ExitCodeCausesAndLinesNotUnderstood) {
  const std::vector<std::string> kHub = {"ZONE 2", "MYNETNODE 250/10", "250-12.QVL"};
  const auto with = [&](std::vector<std::string> lines) {
    lines.insert(lines.begin(), kHub.begin(), kHub.end());
    return lines;
  };
  struct Case {
    const char* description;
    std::vector<std::string> control;
    int exit_code;
    std::vector<ExitReason> causes;
    std::string errors;
  } cases[] = {
      {"everything done", with({}), 0, {ExitReason(ExitCause::kEverythingDone)}, ""},
      {"empty lines, blanks only and comments ask nothing",
       with({"", "   ", "% a comment", "  %another"}),
       0,
       {ExitReason(ExitCause::kEverythingDone)},
       ""},
      {"a missing report file is a normal night",
       with({"250-99.QVL"}),
       0,
       {ExitReason(ExitCause::kEverythingDone)},
       ""},
      {"a keyword misspelt",
       with({"UPLNK 250/1"}),
       kIncompleteRunExitCode,
       {LinesNotUnderstood(1)},
       "quorvane: CRUISE.CTL line 4 not understood: \"UPLNK 250/1\"\n"},
      {"a report file misspelt, a tab, control bytes",
       with({"250-14.QLV", "", "\t", "ZONE\x1B[2J\x9B"}),
       kIncompleteRunExitCode,
       {LinesNotUnderstood(3)},
       "quorvane: CRUISE.CTL line 4 not understood: \"250-14.QLV\"\n"
       "quorvane: CRUISE.CTL line 6 not understood: \"\\x09\"\n"
       "quorvane: CRUISE.CTL line 7 not understood: \"ZONE\\x1B[2J\\x9B\"\n"},
      {"no report file", {"ZONE 2", "250-99.QVL"}, kIncompleteRunExitCode, {ExitReason(ExitCause::kNoReportFile)}, ""},
      {"a line not understood and no report file",
       {"FROB", "ZONE 2"},
       kIncompleteRunExitCode,
       {LinesNotUnderstood(1), ExitReason(ExitCause::kNoReportFile)},
       "quorvane: CRUISE.CTL line 1 not understood: \"FROB\"\n"},
      {"no attach, no archive",
       with({"UPLINK 250/1", "ARCHIVE PACKER A"}),
       kIncompleteRunExitCode,
       {ExitReason(ExitCause::kNoOutboundArea), ExitReason(ExitCause::kArchiverFailed)},
       ""},
      {"a stop after a line not understood",
       with({"FROB", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND NODIR"}),
       DosErrorExitCode(DosError::kPathNotFound),
       {LinesNotUnderstood(1), ExitReason(ExitCause::kStoppedByError, "Path not found")},
       "quorvane: CRUISE.CTL line 4 not understood: \"FROB\"\n"
       "quorvane: Path not found: NODIR\\00FA0001.FLO\n"},
  };
  scratch.Write("250-12.QVL", DosLines({"7 FIDO 250/12"}));
  runner.result = 3;
  for (const Case& c : cases) {
    scratch.Write("CRUISE.CTL", DosLines(c.control));
    errors.str("");
    EXPECT_EQ(ExecuteRun(), c.exit_code) << c.description << ": " << errors.str();
    EXPECT_EQ(run->causes(), c.causes) << c.description;
    EXPECT_EQ(errors.str(), c.errors) << c.description;
  }
}

// The control file's own name, as the command line gave it, begins each
// line; control bytes in it are shown as \xNN too. (Windows takes no control
// character in a file name.)
#ifndef _WIN32
TEST_F(RunDriverTest, LineNotUnderstoodNamesTheControlFile) {
  scratch.Write("NIGHT\x1B.CTL", DosLines({"FROB"}));
  EXPECT_EQ(ExecuteRun(" night\x1B.ctl"), kIncompleteRunExitCode);
  EXPECT_EQ(errors.str(), "quorvane: night\\x1B.ctl line 1 not understood: \"FROB\"\n");
}
#endif  // _WIN32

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
    EXPECT_EQ(ControlFileNameOf(c.tail), c.expected_name) << c.description;
    // No such file is there: the run stops naming the one it looked for.
    errors.str("");
    EXPECT_EQ(ExecuteRun(c.tail), DosErrorExitCode(DosError::kFileNotFound)) << c.description;
    EXPECT_EQ(errors.str(),
              "quorvane: File not found: " + std::string(c.expected_name) + " (in " + scratch.path() + ")\n")
        << c.description;
  }
}

// Moves the clock on once, when the feed box is first drawn: the time the
// feeds took.
class FeedTime : public ScreenObserver {
 public:
  FeedTime(FakeClock& clock, double seconds) : clock_(clock), seconds_(seconds) {}
  void ScreenChanged(const TextScreen& screen) override {
    if (!moved_ && screen.RowText(2).find("Attempting Read") != std::string::npos) {
      clock_.Advance(seconds_);
      moved_ = true;
    }
  }
  void ScreenSettled(const TextScreen&) override {}

 private:
  FakeClock& clock_;
  double seconds_;
  bool moved_ = false;
};

TEST_F(RunDriverTest, StartUpTakesTheTimerAndOpensThreeFiles) {
  // The phase timer is taken at start-up: the feed summary counts from there.
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 1", "250-12.QVL"}));
  scratch.Write("250-12.QVL", DosLines({"7 FIDO 250/12"}));
  clock.Set(MakeDateTime(1990, 3, 7, 14, 5, 0, 25));
  FeedTime feed_time(clock, 12.5);
  screen.SetObserver(&feed_time);
  quorvane::Run& run = MakeRun();
  EXPECT_EQ(run.Execute(), 0) << errors.str();
  screen.SetObserver(nullptr);
  EXPECT_EQ(ScreenRow(3).substr(68), " 12 Sec");
  // Every file is closed at the end, while the run still holds the hub.
  const std::string junkyard = scratch.Read("JUNKYARD.QVL");
  EXPECT_EQ(junkyard.substr(0, DosLines(JunkyardBanner()).size()), DosLines(JunkyardBanner()));
  EXPECT_EQ(junkyard.substr(DosLines(JunkyardBanner()).size()),
            DosLines(SectionHeader("250/12")) + DosLines(ShapeNote(AreaShape::kNumberOnly, "250/12")));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);

  // The control file is open while the work file and the junkyard are
  // created, in that order.
  struct Case {
    const char* control_file;
    const char* other_file;  // the other one of the two
    bool other_created;
  } cases[] = {
      {"MASTER.QVL", "JUNKYARD.QVL", false},
      {"JUNKYARD.QVL", "MASTER.QVL", true},
  };
  for (const Case& c : cases) {
    ScratchDirectory hub;
    files = DosFiles(hub.path());
    hub.Write(c.control_file, DosLines({"ZONE 1"}));
    errors.str("");
    EXPECT_EQ(ExecuteRun(std::string(" ") + c.control_file), DosErrorExitCode(DosError::kFileAlreadyOpen));
    EXPECT_EQ(errors.str(), "quorvane: File already open: " + std::string(c.control_file) + "\n");
    EXPECT_EQ(hub.Read(c.control_file), DosLines({"ZONE 1"})) << c.control_file << " is left as it was";
    EXPECT_EQ(hub.Exists(c.other_file), c.other_created) << c.control_file;
  }
}

// JUNKYARD.QVL is a link to /dev/full, which fails every write with ENOSPC.
// /dev/full is Linux's.
#ifndef _WIN32
TEST_F(RunDriverTest, AFullDiskStopsTheRunWithItsOwnExitCode) {
  ASSERT_EQ(symlink("/dev/full", scratch.PathOf("JUNKYARD.QVL").c_str()), 0) << "needs the Linux device /dev/full";
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 1"}));
  quorvane::Run& run = MakeRun();
  EXPECT_EQ(run.Execute(), DosErrorExitCode(DosError::kDiskFull));
  EXPECT_EQ(errors.str(), "quorvane: Disk full: JUNKYARD.QVL\n");
  // The junkyard is written out when the end closes every file, with the
  // cursor on row 24: the report lands there and the window scrolls.
  EXPECT_EQ(ScreenRow(23), "Disk full: JUNKYARD.QVL");
  // Nothing is left half-done: the work file is closed empty, and no
  // temporary file is there.
  EXPECT_EQ(scratch.Read("MASTER.QVL"), "");
  EXPECT_EQ(host::RealFileSystem().ListDirectory(scratch.path()),
            (std::vector<std::string>{"CRUISE.CTL", "JUNKYARD.QVL", "MASTER.QVL", "QUORVANE.LCK"}));
}
#endif  // _WIN32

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

// A report file whose line names an area and no node (250-13.QVL: a path
// and the area) stands between the area's other lines once they are sorted;
// it adds nothing, and the area still comes out as one row of both reports.
TEST_F(RunDriverTest, AnAreaLineWithoutNodesDoesNotSplitItsArea) {
  scratch.Write("CRUISE.CTL",
                DosLines({"ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/10", "250-12.QVL", "250-13.QVL", "260-5.QVL"}));
  scratch.Write("250-12.QVL", DosLines({"C:\\MSGS\\ECHO ECHO 1:250/12 100"}));
  scratch.Write("250-13.QVL", DosLines({"C:/MSGS/ECHO ECHO"}));
  scratch.Write("260-5.QVL", DosLines({"7 ECHO 260/5 6"}));
  EXPECT_EQ(ExecuteRun(), 0) << errors.str();
  EXPECT_EQ(errors.str(), "");
  // One row, in the uplink report as in the work file the reports were
  // written from.
  EXPECT_EQ(scratch.Read("250-10.QVL"),
            DosLines({"This is a consolidated file passed on from 250-10!", "Hub:250-10 ECHO 1:250/100 12 260/5 6 "}));
  const std::string master = scratch.Read("MASTER.QVL");
  EXPECT_EQ(master.rfind("\"ECHO 250/100 250/12 260/5 260/6", 0), 0u) << master;
  EXPECT_EQ(master.find("\r\n"), master.size() - 2) << master;
  // The line that names no node is no area record.
  const auto box_text = [this](int row, const std::string& message) {
    return ScreenRow(row).substr(0, 2 + message.size()) == "\xBA " + message;
  };
  EXPECT_TRUE(box_text(6, "Sorting a total of 2 Areas sent in all QVL files")) << ScreenRow(6);
  EXPECT_TRUE(box_text(11, "A total of 1 separate areas were found")) << ScreenRow(11);
  // The line is still read as an area line: 250-13's section notes its form
  // and tows nothing.
  const std::string junkyard = scratch.Read("JUNKYARD.QVL");
  EXPECT_NE(junkyard.find(DosLines(SectionHeader("250/13")) + DosLines(ShapeNote(AreaShape::kPathFirst, "250/13")) +
                          DosLines(SectionHeader("260/5"))),
            std::string::npos)
      << junkyard;
}

TEST_F(RunDriverTest, BlankTailGivesBadFileName) {
  EXPECT_EQ(ExecuteRun("   "), DosErrorExitCode(DosError::kBadFileName));
  EXPECT_EQ(ScreenRow(1), "Bad file name");
}

#ifndef _WIN32  // two names told apart by letter case alone
// A mailer that starts writing 250-13.qvl beside last month's 250-13.QVL:
// the run reads the file it always found, and says on standard error that
// the other stands beside it, with both files' dates; the junkyard and the
// reports are those of the one file.
TEST_F(RunDriverTest, TwoSpellingsOfAReportFileAreNamed) {
  scratch.Write("CRUISE.CTL", DosLines({"MYNETNODE 250/10", "250-13.QVL"}));
  scratch.Write("250-13.QVL", DosLines({"ECHO 250/13 14"}));
  scratch.SetModified("250-13.QVL", MakeDateTime(2026, 12, 1, 3, 0, 12));
  EXPECT_EQ(ExecuteRun(), 0);
  EXPECT_EQ(errors.str(), "") << "one spelling: nothing to say";
  const std::string junkyard = scratch.Read("JUNKYARD.QVL");

  scratch.Write("250-13.qvl", DosLines({"FISHING 250/13 15"}));
  scratch.SetModified("250-13.qvl", MakeDateTime(2027, 1, 4, 2, 10, 0));
  errors.str("");
  EXPECT_EQ(ExecuteRun(), 0);
  EXPECT_EQ(errors.str(),
            "quorvane: two spellings of one report file: read 250-13.QVL (2026-12-01 03:00), not 250-13.qvl "
            "(2027-01-04 02:10)\n");
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), junkyard) << "the junkyard does not change";
}
#endif  // _WIN32

}  // namespace
}  // namespace quorvane::testing
