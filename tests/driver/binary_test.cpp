// The real quorvane binary run in a scratch directory as an operator would
// run it: which control file it reads, what a stopped run leaves behind, its
// exit codes, and the first and last lines of a scheduled run's log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "control/junkyard.h"
#include "dos/dos_files.h"
#include "driver/quorvane_binary.h"
#include "driver/usage.h"
#include "fakes/fakes.h"
#include "outbound/child_process.h"
#include "util/dos_error.h"
#include "util/product.h"

namespace quorvane::testing {
namespace {

// Expected on the screen and as the line straight after the junkyard banner, when the control file
// names no report file. Such a stop still exits with 0.
const char kStop[] = "You must have at least one .QVL in the control file. Processing terminated.";

TEST(BinaryTest, NoControlFileStopsWithFileNotFound) {
  ScratchDirectory hub;
  hub.Write("MASTER.QVL", "\"ECHO 150/1\"\r\n");
  hub.Write("JUNKYARD.QVL", "earlier junk\r\n");
  const BinaryOutcome outcome = RunQuorvane(hub.path(), {});
  EXPECT_NE(outcome.exit_code, 0);
  EXPECT_EQ(outcome.exit_code, DosErrorExitCode(DosError::kFileNotFound));
  EXPECT_EQ(outcome.err, "quorvane: File not found: CRUISE.CTL (in " + hub.path() + ")\n") << "looked where";
  EXPECT_NE(outcome.out.find("File not found: CRUISE.CTL"), std::string::npos) << "shown on the screen too";
  EXPECT_EQ(outcome.out.find("(in "), std::string::npos) << "the screen shows the error as it always has";
  EXPECT_EQ(hub.Read("MASTER.QVL"), "\"ECHO 150/1\"\r\n") << "untouched";
  EXPECT_EQ(hub.Read("JUNKYARD.QVL"), "earlier junk\r\n") << "untouched";
  EXPECT_EQ(host::RealFileSystem().ListDirectory(hub.path()), (std::vector<std::string>{"JUNKYARD.QVL", "MASTER.QVL"}));
}

TEST(BinaryTest, CommandTailNamesTheControlFile) {
  ScratchDirectory hub;
  // CRUISE.CTL names a report file that exists; if it were read the run
  // would go on to read the feed instead of stopping.
  hub.Write("CRUISE.CTL", DosLines({"ZONE 1", "250-12.QVL"}));
  hub.Write("250-12.QVL", DosLines({"C:\\MSGS\\ECHO ECHO 1:150/1 2"}));
  hub.Write("weekly.ctl", DosLines({"ZONE 1"}));
  hub.Write("MY FILE.CTL", DosLines({"ZONE 1"}));
  hub.Write("Sub/Night.Ctl", DosLines({"ZONE 1"}));
  struct Case {
    const char* description;
    std::vector<std::string> arguments;
  } cases[] = {
      {"a name in another letter case", {"WEEKLY.CTL"}},
      {"two words name one file", {"MY", "FILE.CTL"}},
      {"a path with a backslash", {"SUB\\NIGHT.CTL"}},
  };
  std::vector<std::string> banner_and_stop = JunkyardBanner();
  banner_and_stop.push_back(kStop);
  for (const Case& c : cases) {
    hub.Write("MASTER.QVL", "earlier run\r\n");
    const BinaryOutcome outcome = RunQuorvane(hub.path(), c.arguments);
    EXPECT_EQ(outcome.exit_code, kIncompleteRunExitCode) << c.description << ": no report file";
    EXPECT_EQ(outcome.err, "") << c.description;
    EXPECT_NE(outcome.out.find(kStop), std::string::npos) << c.description;
    EXPECT_EQ(hub.Read("MASTER.QVL"), "") << c.description << ": replaced and left empty";
    EXPECT_EQ(hub.Read("JUNKYARD.QVL"), DosLines(banner_and_stop)) << c.description;
  }
  EXPECT_EQ(hub.Read("CRUISE.CTL"), DosLines({"ZONE 1", "250-12.QVL"}));
}

TEST(BinaryTest, StoppedRunsHaveOneExitCodePerError) {
  ScratchDirectory hub;
  hub.MakeDirectory("Outbound");
  struct Case {
    const char* description;
    std::vector<std::string> arguments;
    DosError error;
    std::string message;
    // Standard error adds where the name was looked for: " (in " or
    // " (from " and the hub's path; nothing when empty.
    std::string looked = "";
  } cases[] = {
      {"missing control file", {"WEEKLY.CTL"}, DosError::kFileNotFound, "File not found: WEEKLY.CTL", "in"},
      {"missing directory",
       {"NODIR\\WEEKLY.CTL"},
       DosError::kPathNotFound,
       "Path not found: NODIR\\WEEKLY.CTL",
       "from"},
      {"another drive", {"D:\\WEEKLY.CTL"}, DosError::kPathNotFound, "Path not found: D:\\WEEKLY.CTL"},
      {"blanks only", {"   "}, DosError::kBadFileName, "Bad file name"},
      {"a wildcard", {"*.CTL"}, DosError::kBadFileName, "Bad file name: *.CTL"},
      {"a directory", {"OUTBOUND"}, DosError::kAccessError, "Path/File access error: OUTBOUND"},
      {"a device that never ends", {"C:\\DEV\\ZERO"}, DosError::kAccessError, "Path/File access error: C:\\DEV\\ZERO"},
      {"control bytes are not sent to the terminal",
       {"A\x1B[2J\x9B.CTL"},
       DosError::kFileNotFound,
       "File not found: A\\x1B[2J\\x9B.CTL",
       "in"},
      {"bytes of no UTF-8 character are not sent either",
       {"A\xE9\xC3.CTL"},
       DosError::kFileNotFound,
       "File not found: A\\xE9\\xC3.CTL",
       "in"},
      {"nor a C1 control written in UTF-8",
       {"A\xC2\x9B"
        "2J.CTL"},
       DosError::kFileNotFound,
       "File not found: A\\xC2\\x9B2J.CTL",
       "in"},
      {"a UTF-8 name is shown as it is",
       {"CAF\xC3\x89.CTL"},
       DosError::kFileNotFound,
       "File not found: CAF\xC3\x89.CTL",
       "in"},
  };
  for (const Case& c : cases) {
    const BinaryOutcome outcome = RunQuorvane(hub.path(), c.arguments);
    EXPECT_EQ(outcome.exit_code, DosErrorExitCode(c.error)) << c.description;
    EXPECT_NE(outcome.exit_code, 0) << c.description;
    const std::string looked = c.looked.empty() ? "" : " (" + c.looked + " " + hub.path() + ")";
    EXPECT_EQ(outcome.err, "quorvane: " + c.message + looked + "\n") << c.description;
    EXPECT_EQ(host::RealFileSystem().ListDirectory(hub.path()), std::vector<std::string>{"Outbound"})
        << c.description << ": no MASTER.QVL or JUNKYARD.QVL";
  }
}

TEST(BinaryTest, HelpAndVersionAnswerAndTouchNoFile) {
  ScratchDirectory hub;
  // Files that a run would read or replace; a file named like the option
  // does not turn the option into a control file either.
  hub.Write("CRUISE.CTL", DosLines({"ZONE 1", "250-12.QVL"}));
  hub.Write("250-12.QVL", DosLines({"C:\\MSGS\\ECHO ECHO 1:150/1 2"}));
  hub.Write("--help", DosLines({"ZONE 1"}));
  const std::vector<std::string> before = host::RealFileSystem().ListDirectory(hub.path());
  struct Case {
    const char* argument;
    std::string answer;
  } cases[] = {
      {"--help", UsageText()},      {"-h", UsageText()},   {"/?", UsageText()},
      {"--version", VersionText()}, {"-V", VersionText()},
  };
  for (const Case& c : cases) {
    const BinaryOutcome outcome = RunQuorvane(hub.path(), {c.argument});
    EXPECT_EQ(outcome.exit_code, 0) << c.argument;
    EXPECT_EQ(outcome.out, c.answer) << c.argument;
    EXPECT_EQ(outcome.err, "") << c.argument;
    EXPECT_EQ(host::RealFileSystem().ListDirectory(hub.path()), before) << c.argument << ": no file made";
    EXPECT_EQ(hub.Read("CRUISE.CTL"), DosLines({"ZONE 1", "250-12.QVL"})) << c.argument;
  }
  // The release, which tells builds apart, not the product's version alone.
  EXPECT_EQ(VersionText(), std::string("quorvane ") + kRelease + "\n");
}

TEST(BinaryTest, AnOptionWithAPathOrMoreWordsIsAControlFile) {
  ScratchDirectory hub;
  hub.Write("--help", DosLines({"ZONE 1"}));
  std::vector<std::string> banner_and_stop = JunkyardBanner();
  banner_and_stop.push_back(kStop);
  const BinaryOutcome read = RunQuorvane(hub.path(), {"./--help"});
  EXPECT_EQ(read.exit_code, kIncompleteRunExitCode) << "no report file";
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(hub.Read("JUNKYARD.QVL"), DosLines(banner_and_stop)) << "./--help was read as the control file";

  const BinaryOutcome two_words = RunQuorvane(hub.path(), {"--help", "x"});
  EXPECT_EQ(two_words.exit_code, DosErrorExitCode(DosError::kFileNotFound));
  EXPECT_EQ(two_words.err, "quorvane: File not found: --help x (in " + hub.path() + ")\n");
}

// Only regular files are read: a FIFO as the control file would wait for a
// writer for ever, and one among the report files would stall the night.
TEST(BinaryTest, FifoIsNeverWaitedFor) {
  ScratchDirectory hub;
  ASSERT_EQ(mkfifo(hub.PathOf("PIPE.CTL").c_str(), 0644), 0);
  const BinaryOutcome stopped = RunQuorvane(hub.path(), {"PIPE.CTL"});
  EXPECT_EQ(stopped.exit_code, DosErrorExitCode(DosError::kAccessError));
  EXPECT_EQ(stopped.err, "quorvane: Path/File access error: PIPE.CTL\n");
  EXPECT_EQ(host::RealFileSystem().ListDirectory(hub.path()), std::vector<std::string>{"PIPE.CTL"})
      << "no MASTER.QVL or JUNKYARD.QVL";

  // The control file names 250-12.QVL: the regular file in small letters is
  // what the search finds, the FIFO in capitals what the exact name opens.
  hub.Write("CRUISE.CTL", DosLines({"MYNETNODE 250/10", "250-12.QVL", "250-13.QVL"}));
  hub.Write("250-12.qvl", DosLines({"1 ECHO 250/12"}));
  ASSERT_EQ(mkfifo(hub.PathOf("250-12.QVL").c_str(), 0644), 0);
  hub.Write("250-13.QVL", DosLines({"1 ECHO 250/13"}));
  const BinaryOutcome read = RunQuorvane(hub.path(), {});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  const std::string junkyard = hub.Read("JUNKYARD.QVL");
  const std::size_t section = junkyard.find("Lines towed to the junkyard from 250/12's file\r\n");
  const std::size_t unreadable = junkyard.find("\r\n[* This file could not be read: Path/File access error *]\r\n");
  const std::size_t next_section = junkyard.find("Lines towed to the junkyard from 250/13's file\r\n");
  EXPECT_TRUE(section < unreadable && unreadable < next_section) << "in the sender's own section: " << junkyard;
  EXPECT_NE(read.out.find("Missing files. Please Check the file JUNKYARD.QVL when done"), std::string::npos);
  EXPECT_NE(hub.Read("MASTER.QVL").find("250/13"), std::string::npos) << "the other report file is read";
}

// Runs quorvane in cwd as cron does with ">> quorvane.log 2>&1": standard
// output and standard error into one file, outside cwd. The exit code; the
// log in log.
int RunIntoOneLog(const std::string& cwd, const std::vector<std::string>& arguments, std::string& log,
                  const std::vector<std::string>& environment = {}) {
  ScratchDirectory logs;
  std::vector<std::string> argv = {QUORVANE_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const int code = WaitForProcess(StartProcess(argv, cwd, logs.PathOf("quorvane.log"), environment), 60);
  log = logs.Read("quorvane.log");
  return code;
}

// The log of a run off a terminal begins with a line that names the run and
// ends, after every line on standard error, with one that gives the exit
// code and its causes, whatever the run's end.
TEST(BinaryTest, ScheduledRunsLogBeginsAndEndsWithItsOwnLines) {
  ScratchDirectory hub;
  hub.Write("250-12.QVL", DosLines({"ECHO 250/12 13"}));
  struct Case {
    const char* description;
    std::vector<std::string> arguments;
    std::vector<std::string> control;
    std::string control_file_shown;
    int exit_code;
    std::string errors;  // standard error's lines, just before the last line
    std::string last_line;
  } cases[] = {
      {"everything done",
       {},
       {"ZONE 1", "MYNETNODE 250/10", "250-12.QVL"},
       "CRUISE.CTL",
       0,
       "",
       "quorvane: exit code 0: everything done"},
      {"no report file",
       {},
       {"ZONE 1", "250-99.QVL"},
       "CRUISE.CTL",
       1,
       "",
       "quorvane: exit code 1: no report file: processing terminated"},
      {"a keyword misspelt",
       {},
       {"ZONE 1", "UPLNK 250/1", "MYNETNODE 250/10", "250-12.QVL"},
       "CRUISE.CTL",
       1,
       "quorvane: CRUISE.CTL line 2 not understood: \"UPLNK 250/1\"\n",
       "quorvane: exit code 1: 1 control-file line not understood"},
      {"two lines not understood and no attach",
       {"night.ctl"},
       {"ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "250-12.QLV", "FROB", "250-12.QVL"},
       "night.ctl",
       1,
       "quorvane: night.ctl line 5 not understood: \"250-12.QLV\"\n"
       "quorvane: night.ctl line 6 not understood: \"FROB\"\n",
       "quorvane: exit code 1: 2 control-file lines not understood; no attach: no outbound area"},
      {"stopped by an error",
       {"WEEKLY.CTL"},
       {},
       "WEEKLY.CTL",
       53,
       "quorvane: File not found: WEEKLY.CTL (in HUB)\n",
       "quorvane: exit code 53: stopped: File not found"},
      {"control bytes in the control file's name",
       {"A\x1B[2J\x9B.CTL"},
       {},
       "A\\x1B[2J\\x9B.CTL",
       53,
       "quorvane: File not found: A\\x1B[2J\\x9B.CTL (in HUB)\n",
       "quorvane: exit code 53: stopped: File not found"},
  };
  for (const Case& c : cases) {
    const std::string control_file = c.arguments.empty() ? "CRUISE.CTL" : c.arguments[0];
    std::remove(hub.PathOf(control_file).c_str());
    if (!c.control.empty()) hub.Write(control_file, DosLines(c.control));
    std::string log;
    EXPECT_EQ(RunIntoOneLog(hub.path(), c.arguments, log), c.exit_code) << c.description << ":\n" << log;
    const RunLog parts = SplitRunLog(log);
    EXPECT_EQ(FirstLogLineFault(parts.first_line, hub.path(), c.control_file_shown), "") << c.description;
    EXPECT_EQ(parts.last_line, c.last_line) << c.description;
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), c.last_line.size() + 1)), c.last_line + "\n")
        << c.description << ": the log's last line, ended by a line feed";
    const std::string& middle = parts.middle;
    // HUB in an expected line stands for the hub's path.
    std::string errors = c.errors;
    if (const std::size_t at = errors.find("(in HUB)"); at != std::string::npos) {
      errors.replace(at + 4, 3, hub.path());
    }
    EXPECT_EQ(middle.substr(middle.size() - std::min(middle.size(), errors.size())), errors) << c.description << ":\n"
                                                                                             << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << c.description << ": no control byte reaches the log";
  }
}

// The first line's time is the local time of the run's start with its
// offset from UTC, as the zone gives it.
TEST(BinaryTest, LogsFirstLineGivesTheLocalTimeWithItsOffset) {
  ScratchDirectory hub;
  hub.Write("CRUISE.CTL", DosLines({"ZONE 1"}));
  struct Case {
    const char* zone;
    const char* offset;
    int offset_minutes;
  } cases[] = {
      {"UTC0", "+0000", 0},       {"<+0530>-5:30", "+0530", 330},  {"<-0330>3:30", "-0330", -210},
      {"<-10>10", "-1000", -600}, {"<+1345>-13:45", "+1345", 825},
  };
  for (const Case& c : cases) {
    const std::time_t before = std::time(nullptr);
    std::string log;
    RunIntoOneLog(hub.path(), {}, log, {std::string("TZ=") + c.zone});
    const std::time_t after = std::time(nullptr);
    const std::string first_line = SplitRunLog(log).first_line;
    ASSERT_EQ(FirstLogLineFault(first_line, hub.path(), "CRUISE.CTL"), "") << c.zone;
    const std::string time = first_line.substr(first_line.find(": ") + 2, 25);
    EXPECT_EQ(time.substr(20), c.offset) << c.zone;
    std::tm local{};
    ASSERT_EQ(std::sscanf(time.c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
                          &local.tm_hour, &local.tm_min, &local.tm_sec),
              6);
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    const std::time_t utc = timegm(&local) - c.offset_minutes * 60;
    EXPECT_TRUE(before <= utc && utc <= after) << c.zone << ": " << time;
  }
}

}  // namespace
}  // namespace quorvane::testing
