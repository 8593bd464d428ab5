// The real quorvane binary run in a scratch directory as an operator would
// run it: which control file it reads, what a stopped run leaves behind, and
// its exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "control/junkyard.h"
#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "driver/usage.h"
#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs quorvane with the arguments in cwd; stdout and stderr are caught in
// files outside cwd, so the run's directory holds only what it made itself.
Outcome RunQuorvane(const std::string& cwd, const std::vector<std::string>& arguments) {
  ScratchDirectory streams;
  const std::string out_path = streams.PathOf("stdout");
  const std::string err_path = streams.PathOf("stderr");
  std::vector<const char*> argv = {QUORVANE_BINARY};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    alarm(60);  // a hung run is killed and fails the test
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    execv(QUORVANE_BINARY, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return outcome;
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = streams.Read("stdout");
  outcome.err = streams.Read("stderr");
  return outcome;
}

const char kStop[] = "You must have at least one .QVL in the control file. Processing terminated.";

TEST(BinaryTest, NoControlFileStopsWithFileNotFound) {
  ScratchDirectory hub;
  hub.Write("MASTER.QVL", "\"ECHO 150/1\"\r\n");
  hub.Write("JUNKYARD.QVL", "earlier junk\r\n");
  const Outcome outcome = RunQuorvane(hub.path(), {});
  EXPECT_NE(outcome.exit_code, 0);
  EXPECT_EQ(outcome.exit_code, DosErrorExitCode(DosError::kFileNotFound));
  EXPECT_EQ(outcome.err, "quorvane: File not found: CRUISE.CTL\n");
  EXPECT_NE(outcome.out.find("File not found: CRUISE.CTL"), std::string::npos) << "shown on the screen too";
  EXPECT_EQ(hub.Read("MASTER.QVL"), "\"ECHO 150/1\"\r\n") << "untouched";
  EXPECT_EQ(hub.Read("JUNKYARD.QVL"), "earlier junk\r\n") << "untouched";
  EXPECT_EQ(host::ListDirectory(hub.path()), (std::vector<std::string>{"JUNKYARD.QVL", "MASTER.QVL"}));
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
    const Outcome outcome = RunQuorvane(hub.path(), c.arguments);
    EXPECT_EQ(outcome.exit_code, 0) << c.description;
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
  } cases[] = {
      {"missing control file", {"WEEKLY.CTL"}, DosError::kFileNotFound, "File not found: WEEKLY.CTL"},
      {"missing directory", {"NODIR\\WEEKLY.CTL"}, DosError::kPathNotFound, "Path not found: NODIR\\WEEKLY.CTL"},
      {"another drive", {"D:\\WEEKLY.CTL"}, DosError::kPathNotFound, "Path not found: D:\\WEEKLY.CTL"},
      {"blanks only", {"   "}, DosError::kBadFileName, "Bad file name"},
      {"a wildcard", {"*.CTL"}, DosError::kBadFileName, "Bad file name: *.CTL"},
      {"a directory", {"OUTBOUND"}, DosError::kAccessError, "Path/File access error: OUTBOUND"},
      {"control bytes are not sent to the terminal",
       {"A\x1B[2J\x9B.CTL"},
       DosError::kFileNotFound,
       "File not found: A\\x1B[2J\\x9B.CTL"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunQuorvane(hub.path(), c.arguments);
    EXPECT_EQ(outcome.exit_code, DosErrorExitCode(c.error)) << c.description;
    EXPECT_NE(outcome.exit_code, 0) << c.description;
    EXPECT_EQ(outcome.err, "quorvane: " + c.message + "\n") << c.description;
    EXPECT_EQ(host::ListDirectory(hub.path()), std::vector<std::string>{"Outbound"})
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
  const std::vector<std::string> before = host::ListDirectory(hub.path());
  struct Case {
    const char* argument;
    std::string answer;
  } cases[] = {
      {"--help", UsageText()},      {"-h", UsageText()},   {"/?", UsageText()},
      {"--version", VersionText()}, {"-V", VersionText()},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunQuorvane(hub.path(), {c.argument});
    EXPECT_EQ(outcome.exit_code, 0) << c.argument;
    EXPECT_EQ(outcome.out, c.answer) << c.argument;
    EXPECT_EQ(outcome.err, "") << c.argument;
    EXPECT_EQ(host::ListDirectory(hub.path()), before) << c.argument << ": no file made";
    EXPECT_EQ(hub.Read("CRUISE.CTL"), DosLines({"ZONE 1", "250-12.QVL"})) << c.argument;
  }
  EXPECT_EQ(VersionText(), "Quorvane Version 1.1c\n");
}

TEST(BinaryTest, AnOptionWithAPathOrMoreWordsIsAControlFile) {
  ScratchDirectory hub;
  hub.Write("--help", DosLines({"ZONE 1"}));
  std::vector<std::string> banner_and_stop = JunkyardBanner();
  banner_and_stop.push_back(kStop);
  const Outcome read = RunQuorvane(hub.path(), {"./--help"});
  EXPECT_EQ(read.exit_code, 0);
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(hub.Read("JUNKYARD.QVL"), DosLines(banner_and_stop)) << "./--help was read as the control file";

  const Outcome two_words = RunQuorvane(hub.path(), {"--help", "x"});
  EXPECT_EQ(two_words.exit_code, DosErrorExitCode(DosError::kFileNotFound));
  EXPECT_EQ(two_words.err, "quorvane: File not found: --help x\n");
}

}  // namespace
}  // namespace quorvane::testing
