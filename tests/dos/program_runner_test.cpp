// Running another program as DOS would: the program file named by a DOS
// name, the argument text split at blanks, exit codes and start errors, the
// child in the DOS current directory with our environment, and the terminal
// handed over around it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dos/host_programs.h"
#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

class ProgramRunnerTest : public ::testing::Test {
 protected:
  ProgramRunnerTest() : files(scratch.path()), runner(files, &screen) {
    Script("exit0", "exit 0");
    Script("exit7", "exit 7");
    Script("exit255", "exit 255");
    Script("killed", "kill -TERM $$");
    // Each argument on a line of its own, then the directory and a variable
    // of our environment.
    const std::string record = "printf '%s\\n' \"$@\" > '" + scratch.PathOf("args.txt") + "'; pwd > '" +
                               scratch.PathOf("pwd.txt") + "'; printf '%s' \"$QUORVANE_TEST_MARK\" > '" +
                               scratch.PathOf("env.txt") + "'";
    Script("record", record);
    Script("tools/Record", record);
    scratch.Write("plain.txt", "not a program\n");
    scratch.Write("noexec", "no interpreter line\n");
    chmod(scratch.PathOf("noexec").c_str(), 0755);
    scratch.MakeDirectory("subdir");
    setenv("QUORVANE_TEST_MARK", "inherited", 1);
  }

  void Script(const std::string& name, const std::string& body) {
    scratch.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod(scratch.PathOf(name).c_str(), 0755);
  }

  ScratchDirectory scratch;
  DosFiles files;
  TextScreen screen;
  HostProgramRunner runner;
};

TEST_F(ProgramRunnerTest, ResultsOfRunsAndOfFailedStarts) {
  struct Case {
    const char* description;
    const char* command_line;
    int expected;
  } cases[] = {
      {"empty command line runs nothing", "", -1},
      {"exit code 0", "EXIT0", 0},
      {"exit code 7", "exit7", 7},
      {"exit code 255", "EXIT255 x", 255},
      {"ended by a signal: 128 plus the signal", "KILLED", 128 + 15},
      {"missing program: 0xFF02", "MISSING.EXE", -254},
      {"missing directory: 0xFF03", "NOSUCH\\EXIT0", -253},
      {"a leading blank names no program (COMSPEC unset)", " /C FLATOUT.BAT", -254},
      {"no PATH search: sh is not in the current directory", "sh -c true", -254},
      {"not executable: 0xFF05", "PLAIN.TXT", -251},
      {"a directory: 0xFF05", "SUBDIR", -251},
      {"no interpreter line: 0xFF0B", "NOEXEC", -245},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runner.RunProgram(c.command_line), c.expected) << c.description;
  }
  EXPECT_EQ(StartFailure(kDosFileNotFound), static_cast<std::int16_t>(0xFF02));
}

TEST_F(ProgramRunnerTest, ArgumentTextSplitAtBlanks) {
  struct Case {
    const char* description;
    std::string command_line;
    std::string expected_arguments;  // one per line
  } cases[] = {
      {"no blank: no arguments", "RECORD", "\n"},
      {"one blank and nothing after it", "RECORD ", "\n"},
      {"runs of blanks separate like one", "RECORD  A   250-12.A45 250-12.045 ", "A\n250-12.A45\n250-12.045\n"},
      {"nothing is interpreted", "RECORD $HOME ;echo `x` 'q' \"r\" >out", "$HOME\n;echo\n`x`\n'q'\n\"r\"\n>out\n"},
      {"a program in a directory, by a DOS name", "TOOLS\\RECORD z", "z\n"},
      {"limits of 79 characters do not apply", "RECORD " + std::string(200, 'w'), std::string(200, 'w') + "\n"},
  };
  for (const Case& c : cases) {
    scratch.Write("args.txt", "");
    EXPECT_EQ(runner.RunProgram(c.command_line), 0) << c.description;
    EXPECT_EQ(scratch.Read("args.txt"), c.expected_arguments) << c.description;
  }
}

TEST_F(ProgramRunnerTest, ChildRunsInTheDosCurrentDirectoryWithOurEnvironment) {
  ASSERT_NE(std::string(QUORVANE_SOURCE_DIR), scratch.path());
  ASSERT_EQ(runner.RunProgram("RECORD"), 0);
  char resolved[4096];
  ASSERT_NE(realpath(scratch.path().c_str(), resolved), nullptr);
  EXPECT_EQ(scratch.Read("pwd.txt"), std::string(resolved) + "\n");
  EXPECT_EQ(scratch.Read("env.txt"), "inherited");
}

class EventObserver : public ScreenObserver {
 public:
  void ScreenChanged(const TextScreen&) override {}
  void ScreenSettled(const TextScreen&) override {}
  void ChildStarting(const TextScreen&) override { events.push_back("starting"); }
  void ChildEnded(const TextScreen&) override { events.push_back("ended"); }
  std::vector<std::string> events;
};

TEST_F(ProgramRunnerTest, TerminalHandedOverOnlyAroundAStartedProgram) {
  EventObserver observer;
  screen.SetObserver(&observer);
  EXPECT_EQ(runner.RunProgram("MISSING"), -254);
  EXPECT_TRUE(observer.events.empty());
  EXPECT_EQ(runner.RunProgram("EXIT7"), 7);
  EXPECT_EQ(observer.events, (std::vector<std::string>{"starting", "ended"}));
  screen.SetObserver(nullptr);
}

}  // namespace
}  // namespace quorvane::testing
