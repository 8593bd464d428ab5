// qvcmd, the command processor: finding programs on PATH as DOS would,
// running batch files line by line, exit codes, "Bad command or file name",
// and that no line runs anything but the program its first word names.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dos/host_programs.h"
#include "fakes/fakes.h"
#include "qvcmd/command_processor.h"

namespace quorvane::testing {
namespace {

// A work directory with two PATH directories of small programs; each program
// writes its name and arguments to a log.
class CommandProcessorTest : public ::testing::Test {
 protected:
  // The "::" leaves an empty PATH entry between the two directories, which Unix shells read as the
  // current directory. The processor must pass over it, so LOCALPROG, which stands only in work,
  // is never found as a program.
  CommandProcessorTest() : files(scratch.PathOf("work")) {
    scratch.MakeDirectory("work");
    Program("bin1/zip", "zip");
    Program("bin1/arc", "arc");
    Program("bin1/pkzip.exe", "pkzip.exe");
    Program("bin1/fail3", "fail3", 3);
    scratch.Write("bin1/tool", "#!/bin/sh\nexit 0\n");  // not executable
    // Directories normally carry the execute bit, so a search that checked that bit alone would
    // take this one for a program.
    scratch.MakeDirectory("bin1/dirprog");
    Program("bin2/tool", "tool");
    // The same name as in bin1 with another label, so the log would show a search that took the
    // wrong directory.
    Program("bin2/arc", "second arc");
    scratch.Write("bin2/later.bat", DosLines({"ZIP from later"}));
    Program("work/localprog", "localprog");
    path_variable = scratch.PathOf("bin1") + "::" + scratch.PathOf("bin2");
  }

  // Writes a shell script that appends its label and arguments to log.txt and exits with code. The
  // log is named by its full path, so the script's working directory does not matter. "$*" joins
  // the arguments with single blanks, and without arguments the blank after the label remains:
  // FAIL3 alone logs "fail3 ".
  void Program(const std::string& name, const std::string& label, int code = 0) {
    scratch.Write(name, "#!/bin/sh\necho \"" + label + " $*\" >> '" + scratch.PathOf("log.txt") + "'\nexit " +
                            std::to_string(code) + "\n");
    // Without the execute bit the search would pass the script over, as it does bin1/tool.
    chmod(scratch.PathOf(name).c_str(), 0755);
  }

  // Builds a processor that starts real programs in the work directory. A test that wants another
  // PATH must set path_variable before this call. The context points at files and errors and its
  // callbacks use the fixture, so the processor must not outlive the test.
  CommandProcessor Processor() {
    CommandProcessor::Context host;
    host.files = &files;
    host.path_variable = path_variable;
    host.run = [this](const std::string& path, const std::vector<std::string>& arguments) {
      runs.push_back(path);
      // The local variable host does not hide the namespace here: before "::" C++ looks up only
      // namespaces, types and templates.
      return host::RunAndWait(path, arguments, files.host_directory());
    };
    // Clearing the screen goes into the same log as the programs, so a test can check where CLS
    // falls among them.
    host.clear_screen = [this] { log_clear(); };
    host.errors = &errors;
    return CommandProcessor(std::move(host));
  }

  // Rewrites the whole log with one more line. That loses nothing, because each program has been
  // waited for before the next batch line runs.
  void log_clear() {
    const std::string log = scratch.Exists("log.txt") ? scratch.Read("log.txt") : "";
    scratch.Write("log.txt", log + "CLS\n");
  }

  // A log that was never written reads as empty, so a test can compare it with "" when nothing
  // ran.
  std::string Log() const { return scratch.Exists("log.txt") ? scratch.Read("log.txt") : ""; }

  // Must be declared before files: members are initialised in declaration order, and files is
  // built from a path inside scratch.
  ScratchDirectory scratch;
  DosFiles files;
  std::string path_variable;
  std::ostringstream errors;
  // Host paths in the order they were started, noted before each program runs. Only processors
  // made by Processor() fill it.
  std::vector<std::string> runs;
};

TEST_F(CommandProcessorTest, FindsProgramsOnPathAsDosWould) {
  struct Case {
    const char* description;
    const char* word;
    // True looks the word up as qvcmd /C does, where a batch file in the current directory counts;
    // false looks it up as a word on a batch line.
    bool current_directory_batch;
    const char* expected;  // relative to the scratch directory; nullptr: not found
    bool batch;
  } cases[] = {
      {"lower case on disk", "ZIP", false, "bin1/zip", false},
      {"as on disk", "zip", false, "bin1/zip", false},
      {".EXE dropped", "ZIP.EXE", false, "bin1/zip", false},
      {".COM dropped, any case", "Zip.Com", false, "bin1/zip", false},
      {".BAT dropped", "ZIP.BAT", false, "bin1/zip", false},
      {".EXE added", "PKZIP", false, "bin1/pkzip.exe", false},
      {".EXE as given", "PKZIP.EXE", false, "bin1/pkzip.exe", false},
      {"first directory wins", "ARC", false, "bin1/arc", false},
      {"not executable: the next directory", "TOOL", false, "bin2/tool", false},
      {".BAT added: a batch file", "LATER", false, "bin2/later.bat", true},
      {"another extension stands for itself", "ZIP.TXT", false, nullptr, false},
      {"unknown program", "NOPE", false, nullptr, false},
      {"a directory is no program", "DIRPROG", false, nullptr, false},
      {"never a program from the current directory", "LOCALPROG", false, nullptr, false},
      {"not even for qvcmd /C", "LOCALPROG", true, nullptr, false},
      {"a DOS path names the file itself", "..\\BIN1\\ZIP", false, "bin1/zip", false},
      {"a DOS path with .EXE dropped", "..\\BIN1\\ZIP.EXE", false, "bin1/zip", false},
      {"a DOS path to nothing", "..\\BIN1\\NOPE", false, nullptr, false},
      {"empty word", "", false, nullptr, false},
  };
  CommandProcessor processor = Processor();
  for (const Case& c : cases) {
    std::optional<FoundCommand> found = processor.FindCommand(c.word, c.current_directory_batch);
    if (c.expected == nullptr) {
      EXPECT_FALSE(found.has_value()) << c.description << ": found " << (found ? found->path : "");
      continue;
    }
    // ASSERT ends the whole test here, because found is dereferenced below.
    ASSERT_TRUE(found.has_value()) << c.description;
    char expected_path[4096];
    char found_path[4096];
    // Both paths are resolved before they are compared, since a word such as ..\BIN1\ZIP may be
    // found under a path that still holds "..". realpath also fails for a missing file, so this
    // checks that the expected file exists.
    ASSERT_NE(realpath(scratch.PathOf(c.expected).c_str(), expected_path), nullptr) << c.description;
    ASSERT_NE(realpath(found->path.c_str(), found_path), nullptr) << c.description;
    EXPECT_STREQ(found_path, expected_path) << c.description;
    EXPECT_EQ(found->batch, c.batch) << c.description;
  }
}

TEST_F(CommandProcessorTest, RelativePathEntriesAreNeverSearched) {
  // A relative entry is taken from wherever the command processor runs, the
  // hub directory for the archive step, where a node's files arrive. This
  // one leads to bin1 from the directory the test runs in.
  const std::string relative = std::filesystem::relative(scratch.PathOf("bin1")).string();
  // These two checks keep the test meaningful: the entry must be a usable relative path that
  // really leads to bin1, or ZIP would be missed for another reason.
  ASSERT_FALSE(relative.empty());
  ASSERT_NE(relative[0], '/');
  // ZIP exists only in bin1, behind the relative entry, so it must not be found. TOOL is
  // executable only in bin2, so finding it shows that the search goes on past the entries it
  // refuses.
  path_variable = ".:" + relative + ":" + scratch.PathOf("bin2");
  CommandProcessor processor = Processor();
  EXPECT_FALSE(processor.FindCommand("ZIP", false).has_value()) << "found through " << relative;
  const std::optional<FoundCommand> tool = processor.FindCommand("TOOL", false);
  ASSERT_TRUE(tool.has_value()) << "the absolute entry is searched";
  EXPECT_EQ(tool->path, scratch.PathOf("bin2") + "/tool");
}

// The file is only looked up, never run, so its content does not matter. The same three spellings
// must fail when they come from a batch line, even though PATH has an empty entry.
TEST_F(CommandProcessorTest, BatchFileFindsTheBatchFileInTheCurrentDirectory) {
  scratch.Write("work/FLATOUT.BAT", DosLines({"x"}));
  CommandProcessor processor = Processor();
  for (const char* word : {"FLATOUT.BAT", "flatout.bat", "FLATOUT"}) {
    std::optional<FoundCommand> found = processor.FindCommand(word, true);
    ASSERT_TRUE(found.has_value()) << word;
    EXPECT_TRUE(found->batch) << word;
    EXPECT_FALSE(processor.FindCommand(word, false).has_value()) << word << " from a batch line";
  }
}

TEST_F(CommandProcessorTest, RunsBatchFilesLineByLine) {
  struct Case {
    const char* description;
    std::string batch;  // FLATOUT.BAT
    std::vector<std::string> arguments;
    // One line per program started, in order, with CLS among them. In the hand-over case "ZIP
    // never" is missing because control does not come back to the first batch file after LATER.
    std::string expected_log;
    // The code of the last command that counted: FAIL3 then ZIP gives 0, FAIL3 then REM stays 3,
    // and ZIP then the unknown NOPE gives 127.
    int expected_code;
    std::string expected_errors;
  } cases[] = {
      {"the archive step's batch file",
       "CLS\r\n ZIP 250-12.A45 250-12.045\r\n",
       {"/C", "FLATOUT.BAT"},
       "CLS\nzip 250-12.A45 250-12.045\n",
       0,
       ""},
      {"switch and name in lower case", "ZIP a\r\n", {"/c", "flatout.bat"}, "zip a\n", 0, ""},
      {"switch joined to the name", "ZIP a\r\n", {"/CFLATOUT.BAT"}, "zip a\n", 0, ""},
      {"name without .BAT", "ZIP a\r\n", {"/C", "FLATOUT"}, "zip a\n", 0, ""},
      {"lone CR and lone LF end lines", "ZIP 1\rZIP 2\nZIP 3", {"/C", "FLATOUT.BAT"}, "zip 1\nzip 2\nzip 3\n", 0, ""},
      {"Ctrl-Z ends the file", "ZIP 1\r\nZIP 2\x1a\r\nZIP 3\r\n", {"/C", "FLATOUT.BAT"}, "zip 1\nzip 2\n", 0, ""},
      {"blank lines, REM, labels and @ passed over",
       "\r\n   \r\nREM ZIP no\r\nrem\r\n:LABEL\r\n@ZIP yes\r\n @ ARC too\r\n@\r\n",
       {"/C", "FLATOUT.BAT"},
       "zip yes\narc too\n",
       0,
       ""},
      {"tabs separate words", "ZIP\ta\t b\r\n", {"/C", "FLATOUT.BAT"}, "zip a b\n", 0, ""},
      {"exit code of the last command", "ZIP\r\nFAIL3 x\r\n", {"/C", "FLATOUT.BAT"}, "zip \nfail3 x\n", 3, ""},
      {"a later command's code replaces it", "FAIL3\r\nZIP\r\n", {"/C", "FLATOUT.BAT"}, "fail3 \nzip \n", 0, ""},
      {"a remark is no command", "FAIL3\r\nREM done\r\n", {"/C", "FLATOUT.BAT"}, "fail3 \n", 3, ""},
      {"CLS is a command", "FAIL3\r\nCLS\r\n", {"/C", "FLATOUT.BAT"}, "fail3 \nCLS\n", 0, ""},
      {"bad command, and the batch file goes on",
       "NOPE a\r\nZIP b\r\n",
       {"/C", "FLATOUT.BAT"},
       "zip b\n",
       0,
       "Bad command or file name: NOPE\n"},
      {"bad command last", "ZIP\r\nNOPE\r\n", {"/C", "FLATOUT.BAT"}, "zip \n", 127, "Bad command or file name: NOPE\n"},
      {"missing batch file", "", {"/C", "MISSING.BAT"}, "", 127, "Bad command or file name: MISSING.BAT\n"},
      {"a command named as written, its control bytes shown",
       "N\x1b[2JO\r\n",
       {"/C", "FLATOUT.BAT"},
       "",
       127,
       "Bad command or file name: N\\x1B[2JO\n"},
      {"a batch file naming another hands over to it",
       "ZIP first\r\nLATER\r\nZIP never\r\n",
       {"/C", "FLATOUT.BAT"},
       "zip first\nzip from later\n",
       0,
       ""},
      {"a program named directly", "", {"/C", "ZIP", "x", "y"}, "zip x y\n", 0, ""},
      {"empty file", "", {"/C", "FLATOUT.BAT"}, "", 0, ""},
      {"no /C", "", {"FLATOUT.BAT"}, "", 2, "qvcmd: usage: qvcmd /C FILE.BAT\n"},
  };
  for (const Case& c : cases) {
    // FLATOUT.BAT is written for every case, even those whose arguments name something else.
    scratch.Write("work/FLATOUT.BAT", c.batch);
    // The programs append to the log and the error stream is shared, so both are emptied or a case
    // would see the output of the one before.
    scratch.Write("log.txt", "");
    errors.str("");
    // A new processor for each case, so that no exit code or other state carries over.
    CommandProcessor processor = Processor();
    EXPECT_EQ(processor.Main(c.arguments), c.expected_code) << c.description;
    EXPECT_EQ(Log(), c.expected_log) << c.description;
    EXPECT_EQ(errors.str(), c.expected_errors) << c.description;
  }
}

// Each pass through loop.bat runs ZIP once and then hands over to LOOP again, so runs gets one
// entry per pass: the first pass plus kMaxBatchChain hand-overs. The chain ends with code 1 and a
// message, not with the code of the last ZIP.
TEST_F(CommandProcessorTest, BatchFilesHandingOverForEverAreStopped) {
  scratch.Write("bin2/loop.bat", DosLines({"ZIP round", "LOOP"}));
  CommandProcessor processor = Processor();
  EXPECT_EQ(processor.Main({"/C", "LOOP"}), 1);
  EXPECT_NE(errors.str().find("stopped"), std::string::npos) << errors.str();
  EXPECT_EQ(runs.size(), static_cast<std::size_t>(kMaxBatchChain) + 1);
}

// The run callback here only records what it is given and starts nothing, so a line holding "rm
// -rf /" does no harm even if the processor gets it wrong. No case may use CLS, as this context
// sets no clear_screen.
TEST_F(CommandProcessorTest, OnlyTheFirstWordsProgramEverRuns) {
  struct Case {
    const char* description;
    const char* line;
    std::vector<std::string> expected_arguments;  // empty: nothing may run
  } cases[] = {
      {"shell syntax is only arguments",
       "ZIP a;rm -rf / && echo `id` $(id) | cat > x",
       {"a;rm", "-rf", "/", "&&", "echo", "`id`", "$(id)", "|", "cat", ">", "x"}},
      {"variables are not expanded", "ZIP %COMSPEC% $PATH", {"%COMSPEC%", "$PATH"}},
      {"quotes are kept", "ZIP \"a b\" 'c'", {"\"a", "b\"", "'c'"}},
      {"a separator inside the first word", "ZIP;ARC x", {}},
      {"a substitution as the first word", "$(ZIP) x", {}},
      {"a shell keyword", "exec ZIP", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> started;
    CommandProcessor::Context host;
    host.files = &files;
    host.path_variable = path_variable;
    host.run = [&](const std::string& path, const std::vector<std::string>& arguments) {
      started.push_back(arguments);
      // The first argument repeats the program's path, as argv[0] does, so the words of the line
      // begin at the second.
      EXPECT_EQ(path, arguments.front()) << c.description;
      return host::ChildResult{};
    };
    host.errors = &errors;
    CommandProcessor processor(std::move(host));
    // The line goes straight to RunLine, with no batch file and no /C in between.
    processor.RunLine(c.line);
    if (c.expected_arguments.empty()) {
      // "ZIP;ARC", "$(ZIP)" and "exec" are each looked up whole as a program name, and neither
      // PATH directory has such a program.
      EXPECT_TRUE(started.empty()) << c.description;
      continue;
    }
    ASSERT_EQ(started.size(), 1u) << c.description;
    EXPECT_EQ(started[0].front(), scratch.PathOf("bin1") + "/zip") << c.description;
    // Words are split at blanks only, with quotes kept as ordinary characters: "a b" in double
    // quotes arrives as two arguments, each holding one quote mark.
    EXPECT_EQ(std::vector<std::string>(started[0].begin() + 1, started[0].end()), c.expected_arguments)
        << c.description;
  }
}

// Candidates come in the order they are to be tried, and the flag marks a batch file. A name
// without an extension gets .COM, .EXE and .BAT after itself; one of these three extensions is
// also tried dropped; any other extension, as in A.045, leaves the name alone. The dots of "..\"
// do not count as an extension.
TEST(CommandCandidatesTest, ExtensionsDroppedOrAdded) {
  using Candidates = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(CommandCandidates("ZIP"),
            (Candidates{{"ZIP", false}, {"ZIP.COM", false}, {"ZIP.EXE", false}, {"ZIP.BAT", true}}));
  EXPECT_EQ(CommandCandidates("zip.exe"), (Candidates{{"zip.exe", false}, {"zip", false}}));
  EXPECT_EQ(CommandCandidates("GO.BAT"), (Candidates{{"GO.BAT", true}, {"GO", false}}));
  EXPECT_EQ(CommandCandidates("A.045"), (Candidates{{"A.045", false}}));
  EXPECT_EQ(CommandCandidates("..\\BIN\\ZIP"), (Candidates{{"..\\BIN\\ZIP", false},
                                                           {"..\\BIN\\ZIP.COM", false},
                                                           {"..\\BIN\\ZIP.EXE", false},
                                                           {"..\\BIN\\ZIP.BAT", true}}));
}

// Where a host tool lives; the tests that need one fail when it is missing.
std::string ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "";
  std::size_t at = 0;
  // "<=" lets the loop end cleanly for an unset PATH as well: the empty text gives one empty
  // entry, which is skipped, and then at is 1. For "/a:/b" the entries start at 0 and 3.
  while (at <= directories.size()) {
    std::size_t end = directories.find(':', at);
    if (end == std::string::npos) end = directories.size();
    const std::string candidate = directories.substr(at, end - at) + "/" + name;
    // An empty entry is skipped, as it would turn into "/" plus the name, a file in the root
    // directory.
    if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

// The command goes through the shell, so callers quote the paths in it. The bytes are kept as they
// come, CR LF included; the exit status is not passed on, and a pipe that cannot be opened gives
// empty output.
std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

TEST(QvcmdBinaryTest, RunsTheArchiveStepsBatchFileWithTheRealZip) {
  ASSERT_FALSE(ToolOnPath("zip").empty()) << "zip is needed for this test (apt-get install zip)";
  ASSERT_FALSE(ToolOnPath("unzip").empty()) << "unzip is needed for this test (apt-get install unzip)";
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  scratch.Write("250-12.045", DosLines({"The master report"}));
  scratch.Write("FLATOUT.BAT", DosLines({"CLS", " ZIP 250-12.A45 250-12.045"}));
  TextScreen screen;
  HostProgramRunner runner(files, &screen);
  EXPECT_EQ(runner.RunProgram(std::string(QVCMD_BINARY) + " /C FLATOUT.BAT"), 0);
  ASSERT_TRUE(scratch.Exists("250-12.A45"));
  // unzip -p writes the member's bytes unchanged, so the comparison covers the CR LF line ends
  // too.
  EXPECT_EQ(CommandOutput("unzip -p '" + scratch.PathOf("250-12.A45") + "' 250-12.045"),
            DosLines({"The master report"}));

  // qvcmd's own exit code must come through the runner: 127 for an unknown program inside the
  // batch file, and 127 for a batch file that does not exist.
  scratch.Write("FLATOUT.BAT", DosLines({"CLS", " NOSUCHARCHIVER A 250-12.A46 250-12.045"}));
  EXPECT_EQ(runner.RunProgram(std::string(QVCMD_BINARY) + " /C FLATOUT.BAT"), 127);
  EXPECT_EQ(runner.RunProgram(std::string(QVCMD_BINARY) + " /C NOSUCH.BAT"), 127);
}

// Stopped as the run stops the archiver, qvcmd gives the program it runs
// the grace to clean up before it ends the group, itself with it.
TEST(QvcmdBinaryTest, StoppedAfterTheProgramItRunsHasCleanedUp) {
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  const std::string temporary = "'" + scratch.PathOf("zi4711") + "'";
  // The script makes its temporary file, then loops until TERM arrives. A shell runs a trap only
  // once its current command has ended, hence the short sleeps. The trap itself takes a second
  // before it removes the file, so a kill without grace would leave the file behind.
  scratch.Write("bin/packer", "#!/bin/sh\n: > " + temporary + "; trap 'sleep 1; rm -f " + temporary +
                                  "; echo cleaned; exit 1' TERM\nwhile :; do sleep 1; done\n");
  chmod(scratch.PathOf("bin/packer").c_str(), 0755);
  scratch.Write("FLATOUT.BAT", DosLines({"CLS", " " + scratch.PathOf("bin/packer") + " A 250-12.A45 250-12.045"}));
  TextScreen screen;
  std::string output;
  // Both callbacks add to the same text, so it does not matter through which one "cleaned"
  // arrives.
  HostProgramRunner runner(
      files, &screen, [&](std::string_view bytes) { output += bytes; },
      [&](std::string_view bytes) { output += bytes; });
  // The script never ends by itself, so the two seconds are sure to run out and the runner has to
  // stop it.
  const ProgramOutcome outcome = runner.RunProgramWithin(std::string(QVCMD_BINARY) + " /C FLATOUT.BAT", 2);
  EXPECT_FALSE(outcome.finished);
  EXPECT_FALSE(scratch.Exists("zi4711")) << "the program had its grace: " << output;
  // The missing file alone would prove little, since it is also missing if the script never
  // started. This line is printed only after the trap has removed it.
  EXPECT_NE(output.find("cleaned\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace quorvane::testing
