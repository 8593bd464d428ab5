// Running another program as DOS would: the program file named by a DOS
// name, the argument text split at blanks, exit codes and start errors, the
// child in the DOS current directory with our environment, and the terminal
// handed over around it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "dos/host_programs.h"
#include "fakes/fakes.h"
#include "outbound/child_process.h"

namespace quorvane::testing {
namespace {

// Fixture with a scratch directory as the DOS current directory, filled with small shell scripts
// that stand for DOS programs. Most are written under lower-case host names and started by
// upper-case DOS names, so a run that succeeds also shows that the name was found regardless of
// letter case.
class ProgramRunnerTest : public ::testing::Test {
 protected:
  ProgramRunnerTest() : files(scratch.path()), runner(files, &screen) {
    Script("exit0", "exit 0");
    Script("exit7", "exit 7");
    Script("exit255", "exit 255");
    // The shell sends the signal to its own process ($$), so it ends by a signal and has no exit
    // code of its own to report.
    Script("killed", "kill -TERM $$");
    // Each argument on a line of its own, then the directory and a variable
    // of our environment.
    const std::string record = "printf '%s\\n' \"$@\" > '" + scratch.PathOf("args.txt") + "'; pwd > '" +
                               scratch.PathOf("pwd.txt") + "'; printf '%s' \"$QUORVANE_TEST_MARK\" > '" +
                               scratch.PathOf("env.txt") + "'";
    // With no arguments printf still applies its format once and writes an empty line. An args.txt
    // holding just a line end therefore means that the program ran without arguments, while an
    // empty file means that it did not run.
    Script("record", record);
    // The output paths in the body are absolute, so this copy in a subdirectory records into the
    // same three files.
    Script("tools/Record", record);
    scratch.Write("plain.txt", "not a program\n");
    // Being executable but without a #! line, this file gets past the permission check and fails
    // only when the system is asked to execute it. plain.txt fails earlier, having no execute
    // permission.
    scratch.Write("noexec", "no interpreter line\n");
    chmod(scratch.PathOf("noexec").c_str(), 0755);
    scratch.MakeDirectory("subdir");
    setenv("QUORVANE_TEST_MARK", "inherited", 1);
  }

  // Writing a name again replaces the script's body, which the table-driven tests below use to run
  // a new body under one DOS name in each case.
  void Script(const std::string& name, const std::string& body) {
    scratch.Write(name, "#!/bin/sh\n" + body + "\n");
    chmod(scratch.PathOf(name).c_str(), 0755);
  }

  // The order of these members matters: files is built from scratch's path, and runner is given
  // files and the address of screen, so each must be declared before what uses it.
  ScratchDirectory scratch;
  DosFiles files;
  TextScreen screen;
  HostProgramRunner runner;
};

// Exit codes stay in 0 to 255 and a signal gives 128 plus its number, so SIGTERM gives 143. A
// failed start is 0xFF00 plus the DOS error read as a signed 16-bit number: 0xFF02 is 65282, less
// 65536 is -254. Failures are negative and so cannot be taken for an exit code.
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
  // Ties the helper that builds such results to the literal values in the table.
  EXPECT_EQ(StartFailure(kDosFileNotFound), static_cast<std::int16_t>(0xFF02));
}

// Expected text is what the record script wrote, one argument a line. The quotes, the dollar sign
// and the redirection must arrive as plain characters, which shows that no shell reads the
// argument text on its way to the program.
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
    // Emptied before each run, so that the arguments of the case before cannot pass for those of a
    // program that did not start.
    scratch.Write("args.txt", "");
    EXPECT_EQ(runner.RunProgram(c.command_line), 0) << c.description;
    EXPECT_EQ(scratch.Read("args.txt"), c.expected_arguments) << c.description;
  }
}

// The command processor is started so: installed under a directory with a
// blank, it must be found all the same.
TEST_F(ProgramRunnerTest, ProgramNamedWholeWithTheBlanksInItsPath) {
  scratch.Write("Program Files/Quorvane/record", scratch.Read("record"));
  // Only the bytes were copied, so the copy needs its own execute permission.
  chmod(scratch.PathOf("Program Files/Quorvane/record").c_str(), 0755);
  struct Case {
    const char* description;
    std::string program;
    std::string argument_text;
    int expected;
    std::string expected_arguments;
  } cases[] = {
      {"a host path", scratch.PathOf("Program Files/Quorvane/record"), "/C  FLATOUT.BAT", 0, "/C\nFLATOUT.BAT\n"},
      {"a DOS name", "PROGRAM FILES\\QUORVANE\\RECORD", "/C FLATOUT.BAT", 0, "/C\nFLATOUT.BAT\n"},
      {"no argument text", scratch.PathOf("Program Files/Quorvane/record"), "", 0, "\n"},
      {"an empty name names no program", "", "/C FLATOUT.BAT", -254, ""},
  };
  for (const Case& c : cases) {
    scratch.Write("args.txt", "");
    // The program and its arguments are passed apart here, so the blank in the directory name is
    // not a place to split. For the empty name, args.txt must stay empty, which shows that nothing
    // was run.
    EXPECT_EQ(runner.RunFileWithin(c.program, c.argument_text, ProgramRunner::kNoTimeLimit).result, c.expected)
        << c.description;
    EXPECT_EQ(scratch.Read("args.txt"), c.expected_arguments) << c.description;
  }
  // A command line is split at its first blank, as DOS splits it.
  EXPECT_EQ(runner.RunProgram(scratch.PathOf("Program Files/Quorvane/record") + " x"), -254);
}

TEST_F(ProgramRunnerTest, ChildRunsInTheDosCurrentDirectoryWithOurEnvironment) {
  ASSERT_NE(std::string(QUORVANE_SOURCE_DIR), scratch.path());
  ASSERT_EQ(runner.RunProgram("RECORD"), 0);
  char resolved[4096];
  // The scratch path may lead through a symbolic link while the child's pwd prints the resolved
  // directory, so the expected path is resolved too.
  ASSERT_NE(realpath(scratch.path().c_str(), resolved), nullptr);
  EXPECT_EQ(scratch.Read("pwd.txt"), std::string(resolved) + "\n");
  EXPECT_EQ(scratch.Read("env.txt"), "inherited");
}

// Notes the order of the two calls around a child and ignores screen updates, so the list can be
// compared whole.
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
  // The failed start comes first, while the list is still empty: had the terminal been handed over
  // before the program was looked up, an event would show here.
  EXPECT_EQ(runner.RunProgram("MISSING"), -254);
  EXPECT_TRUE(observer.events.empty());
  EXPECT_EQ(runner.RunProgram("EXIT7"), 7);
  EXPECT_EQ(observer.events, (std::vector<std::string>{"starting", "ended"}));
  // The observer is local and goes before the fixture's screen does, so the screen must let go of
  // the pointer first.
  screen.SetObserver(nullptr);
}

// The archiver as the run starts it: nothing to read, a group of its own,
// a time limit, and output passed on only up to a bound.
class SupervisedRunTest : public ProgramRunnerTest {
 protected:
  // Unlike the base fixture's runner, this one hands the child's output to two callbacks, which
  // collect the streams apart. The strings are declared after the runner, which is fine as long as
  // the callbacks are called only during a run.
  SupervisedRunTest()
      : captured(
            files, &screen, [this](std::string_view bytes) { output.append(bytes); },
            [this](std::string_view bytes) { errors.append(bytes); }) {}
  // The first number a script wrote into a file, once it is there.
  long long NumberIn(const std::string& name) {
    // Redirection creates the file before echo fills it, so existence alone is not enough. If the
    // wait fails the test is marked failed, and an empty text gives 0.
    EXPECT_TRUE(WaitUntil([&] { return scratch.Exists(name) && !scratch.Read(name).empty(); }, 10)) << name;
    return std::atoll(scratch.Read(name).c_str());
  }
  HostProgramRunner captured;
  std::string output;
  std::string errors;
};

TEST_F(SupervisedRunTest, ReadsNothingAndRunsInAGroupOfItsOwn) {
  Script("question", "if read answer; then echo \"answered $answer\"; else echo 'end of input'; fi");
  EXPECT_EQ(captured.RunProgramWithin("QUESTION", 10).result, 0);
  EXPECT_EQ(output, "end of input\n") << "standard input is /dev/null, also under a terminal";

  // Field 5 of /proc/PID/stat is the process group.
  Script("group", "set -- $(cut -d')' -f2 /proc/$$/stat); echo \"$3 $$\"");
  output.clear();
  EXPECT_EQ(captured.RunProgramWithin("GROUP", 10).result, 0);
  // Cutting at the closing parenthesis drops the process number and name, so the shell's $3 is
  // field 5, the group. The output is the group, a blank, the shell's own number and a line end.
  const std::size_t blank = output.find(' ');
  ASSERT_NE(blank, std::string::npos) << output;
  // The second length leaves out the blank and the line end: for "812 812\n" it is 8 - 3 - 2 = 3.
  // Equal numbers mean that the child leads its group.
  EXPECT_EQ(output.substr(0, blank), output.substr(blank + 1, output.size() - blank - 2)) << "the group's leader";
  EXPECT_NE(std::atoll(output.c_str()), static_cast<long long>(getpgrp()));
}

// At the limit the group gets SIGTERM, and a program that cleans up is
// waited for, also when it is not the program the run started; what does
// not end within the grace is killed.
TEST_F(SupervisedRunTest, StoppedWithWhatItStartedAtTheTimeLimit) {
  // Starts a background process that would outlast the test and records its number. The shell's
  // wait is interrupted by a trapped signal, so a trap in the bodies below runs at once and not
  // after 60 seconds.
  const std::string sleeper = "sleep 60 & echo $! > '" + scratch.PathOf("sleeper.pid") + "'; ";
  const std::string temporary = "'" + scratch.PathOf("zi12345") + "'";
  // In the third case the started program exits with 4 at once, while its subshell still needs a
  // second to print "late"; that text arrives only if the whole group is waited for. In the last,
  // an ignored SIGTERM is inherited by the sleeper too, so only SIGKILL ends them, giving 137.
  struct Case {
    const char* description;
    std::string body;
    int result;
    std::string output;
  } cases[] = {
      {"ended by SIGTERM", sleeper + "wait", 128 + SIGTERM, ""},
      {"removes its temporary file on SIGTERM",
       ": > " + temporary + "; trap 'rm -f " + temporary + "; echo cleaned; exit 3' TERM; " + sleeper + "wait", 3,
       "cleaned\n"},
      {"a program it started cleans up after it ended",
       "(trap 'sleep 1; rm -f " + temporary + "; echo late; exit' TERM; : > " + temporary +
           "; while :; do sleep 1; done) & trap 'exit 4' TERM; " + sleeper + "wait",
       4, "late\n"},
      {"ignores SIGTERM: killed after the grace", "trap '' TERM; " + sleeper + "while :; do wait; done", 128 + SIGKILL,
       ""},
  };
  for (const Case& c : cases) {
    Script("hang", c.body);
    scratch.Write("sleeper.pid", "");
    output.clear();
    const ProgramOutcome outcome = captured.RunProgramWithin("HANG", 1);
    // The outcome tells the two things apart: finished is false because the limit was reached,
    // while result still says how the program ended, be it by its own exit code or by the signal.
    EXPECT_FALSE(outcome.finished) << c.description;
    EXPECT_EQ(outcome.result, c.result) << c.description;
    EXPECT_EQ(output, c.output) << c.description;
    EXPECT_FALSE(scratch.Exists("zi12345")) << c.description << ": the temporary file was left";
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(NumberIn("sleeper.pid")); }, 10))
        << c.description << ": the whole group was stopped";
  }
}

TEST_F(SupervisedRunTest, WhatItLeavesRunningGoesWhenItEnds) {
  // The sleeper keeps the output pipe open; the run must not wait for it.
  Script("leave", "sleep 60 & echo $! > '" + scratch.PathOf("sleeper.pid") + "'; echo done");
  const ProgramOutcome outcome = captured.RunProgramWithin("LEAVE", 30);
  // The limit is shorter than the sleeper's life, so a run that waited for the pipe to close would
  // be stopped at the limit and come back unfinished.
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(output, "done\n");
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(NumberIn("sleeper.pid")); }, 10));
}

TEST_F(SupervisedRunTest, OutputBeyondTheBoundIsCountedAndLeftOut) {
  struct Case {
    const char* description;
    std::string body;
    std::size_t total;  // bytes written on both streams
  } cases[] = {
      {"within the bound", "head -c 65536 /dev/zero | tr '\\0' y", 65536},
      {"standard output", "head -c 200000 /dev/zero | tr '\\0' y", 200000},
      {"both streams share it", "head -c 50000 /dev/zero | tr '\\0' y; head -c 50000 /dev/zero | tr '\\0' e >&2",
       100000},
  };
  for (const Case& c : cases) {
    Script("chatty", c.body);
    output.clear();
    errors.clear();
    EXPECT_EQ(captured.RunProgramWithin("CHATTY", 30).result, 0) << c.description;
    std::string passed = output;
    if (c.total > kChildOutputLimit) {
      // The passed bytes hold no line end, so the note brings one in front to stand on a line of
      // its own. It goes to standard output, also when both streams used up the bound.
      const std::string note = "\n" + LeftOutLine(c.total - kChildOutputLimit);
      ASSERT_GE(output.size(), note.size()) << c.description;
      EXPECT_EQ(output.substr(output.size() - note.size()), note) << c.description << ": on a line of its own";
      passed = output.substr(0, output.size() - note.size());
    }
    // Only the sum is fixed: how the bound is divided between the two streams may depend on how
    // their pipes are read.
    EXPECT_EQ(passed.size() + errors.size(), std::min(c.total, kChildOutputLimit)) << c.description;
    EXPECT_EQ(passed.find_first_not_of('y'), std::string::npos) << c.description;
    EXPECT_EQ(errors.find_first_not_of('e'), std::string::npos) << c.description;
  }
  EXPECT_EQ(LeftOutLine(134464), "quorvane: 134464 more bytes of the program's output were left out\n");
}

// What the program prints reaches the terminal and the log as everything
// the run shows does: no control byte and no byte that is not UTF-8 raw,
// line ends kept, whichever stream and however its pipe cuts it.
TEST_F(SupervisedRunTest, OutputIsShownWithoutControlBytes) {
  // The octal escapes are turned into bytes by the child's printf: \233 is 0x9B and \302\233 is
  // the same control character in UTF-8. The latter is well formed and is still shown as escapes.
  // A CR counts as a line end only with an LF after it.
  struct Case {
    const char* description;
    std::string body;
    std::string output;
    std::string errors;
  } cases[] = {
      {"CSI by ESC and in its C1 forms", "printf 'a\\033[2J\\233b\\302\\2332J\\r\\n'",
       "a\\x1B[2J\\x9Bb\\xC2\\x9B2J\r\n", ""},
      {"BEL and a lone CR on standard error", "printf 'ding\\007\\r50%%\\n' >&2", "", "ding\\x07\\x0D50%\n"},
      {"valid UTF-8 passes", "printf 'Z\\303\\274rich \\342\\202\\254\\n'", "Z\xC3\xBCrich \xE2\x82\xAC\n", ""},
      {"bytes that are no UTF-8", "printf 'R\\216SUM \\377\\n'", "R\\x8ESUM \\xFF\n", ""},
      {"a sequence cut between two writes", "printf '\\342\\202'; sleep 1; printf '\\254\\n'", "\xE2\x82\xAC\n", ""},
      {"a CR LF cut between two writes", "printf 'a\\r'; sleep 1; printf '\\nb'", "a\r\nb", ""},
      {"a sequence the program never ends", "printf 'x\\342\\202'", "x\\xE2\\x82", ""},
      {"each stream on its own: no sequence joins across them", "printf '\\342'; printf '\\202\\254' >&2", "\\xE2",
       "\\x82\\xAC"},
  };
  for (const Case& c : cases) {
    Script("printer", c.body);
    output.clear();
    errors.clear();
    // The sleeps in the cut cases make the halves arrive apart, so an unfinished sequence or a CR
    // has to be held until more comes. What is still held when the program ends is shown as
    // escapes and not lost.
    EXPECT_EQ(captured.RunProgramWithin("PRINTER", 30).result, 0) << c.description;
    EXPECT_EQ(output, c.output) << c.description;
    EXPECT_EQ(errors, c.errors) << c.description;
  }
}

TEST_F(SupervisedRunTest, TheBoundCountsTheProgramsBytesNotTheirShownForm) {
  Script("escapes", "head -c 70000 /dev/zero | tr '\\0' '\\033'");
  EXPECT_EQ(captured.RunProgramWithin("ESCAPES", 30).result, 0);
  std::string expected;
  // One ESC byte is shown as four characters, so the text is four times as long as the bound.
  // Counting the shown form would pass on only a quarter of these bytes.
  for (std::size_t k = 0; k < kChildOutputLimit; ++k) expected += "\\x1B";
  expected += "\n" + LeftOutLine(70000 - kChildOutputLimit);
  EXPECT_EQ(output, expected);
}

TEST_F(SupervisedRunTest, NoLimitWaitsForTheEnd) {
  Script("slow", "sleep 1; echo slept");
  // With no limit the run ends only with the program, and it counts as finished.
  const ProgramOutcome outcome = captured.RunProgramWithin("SLOW", ProgramRunner::kNoTimeLimit);
  EXPECT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(output, "slept\n");
}

}  // namespace
}  // namespace quorvane::testing
