// The real quorvane binary and its screen: in a real 80x25 terminal (tmux)
// in colour, without colour (NO_COLOR, TERM=dumb) and after a stopped run;
// into a pipe nobody reads; and with qvcmd found beside it when COMSPEC is
// not set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fakes.h"
#include "outbound/child_process.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

std::string Repeat(const std::string& glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

// The hub of the simplest whole run: one report file with one area, no
// MYNETHUB, ADDINFO, UPLINK or ARCHIVE.
void SeedOneAreaHub(const ScratchDirectory& scratch, const std::string& directory = "") {
  const std::string prefix = directory.empty() ? "" : directory + "/";
  scratch.Write(prefix + "CRUISE.CTL", DosLines({"ZONE 1", "MYNETNODE 250/10", "250-12.QVL"}));
  scratch.Write(prefix + "250-12.QVL", DosLines({"ECHO 250/12 13"}));
}

// What that run leaves on the screen, rows 1 to 18, in UTF-8, built from
// the layout of the title line, the five boxes and their messages. The rows
// with elapsed seconds end at column 68 here; the seconds are checked apart.
struct ExpectedScreen {
  std::vector<std::string> rows;   // rows 1 to 25, trailing blanks removed
  std::vector<std::size_t> white;  // per row: columns from 3 written in bright white
  std::vector<bool> seconds;       // per row: elapsed seconds from column 69
};

ExpectedScreen OneAreaHubScreen() {
  const std::string report = "250-10." + DayOfYearDigits();
  const auto top = [](const std::string& title, int count) { return "╔═ " + title + " " + Repeat("═", count) + "╗"; };
  const std::string bottom = "╚" + Repeat("═", 66) + "╝";
  ExpectedScreen screen;
  screen.rows.resize(25);
  screen.white.resize(25);
  screen.seconds.resize(25);
  const auto side = [&](int row, const std::string& message, bool seconds) {
    screen.rows[static_cast<std::size_t>(row - 1)] = "║ " + message + std::string(65 - message.size(), ' ') + "║";
    screen.white[static_cast<std::size_t>(row - 1)] = message.size();
    screen.seconds[static_cast<std::size_t>(row - 1)] = seconds;
  };
  screen.rows[0] = " Quorvane (Version 1.1c) By Meltharo, Ltd - 1:250/99";
  screen.rows[1] = top("Attempting Read Of Files in specified CTL file", 17);
  side(3, "All Quorvane Files read in successfully", true);
  screen.rows[3] = bottom;
  screen.rows[4] = top("Sorting Areas Sent", 45);
  side(6, "Sorting a total of 1 Areas sent in all QVL files", true);
  side(7, "Processing is now 100% completed", false);
  screen.rows[7] = bottom;
  screen.rows[8] = top("Combining Like Areas", 43);
  side(10, "Combining a total of 1 Areas sorted ", false);
  side(11, "A total of 1 separate areas were found", true);
  screen.rows[11] = bottom;
  screen.rows[12] = top("Sorting Distribution Nodes", 37);
  side(14, " Distribution is now sorted for all Nodes in all areas", true);
  screen.white[13] = 63;  // the status lines before the closing message were 63 wide
  screen.rows[14] = bottom;
  screen.rows[15] = top("Creating Output", 48);
  side(17, "Now Printing " + report + " to disk", true);
  screen.rows[17] = bottom;
  return screen;
}

// Rows of captured text, trailing blanks removed, always 25 of them.
std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(at, end - at);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
    at = end + 1;
  }
  rows.resize(25);
  return rows;
}

// Compares captured rows with the expected ones; a row with elapsed seconds
// must end in " N Sec" right after the frame.
void ExpectRows(const std::vector<std::string>& rows, const ExpectedScreen& expected, const std::string& shown) {
  static const std::regex kSeconds("^ [0-9]+ Sec$");
  for (std::size_t row = 0; row < 25; ++row) {
    if (!expected.seconds[row]) {
      EXPECT_EQ(rows[row], expected.rows[row]) << "row " << row + 1 << ":\n" << shown;
      continue;
    }
    const std::string& got = rows[row];
    const std::string& frame = expected.rows[row];
    EXPECT_EQ(got.substr(0, frame.size()), frame) << "row " << row + 1 << ":\n" << shown;
    const std::string seconds = got.size() > frame.size() ? got.substr(frame.size()) : std::string();
    EXPECT_TRUE(std::regex_match(seconds, kSeconds)) << "row " << row + 1 << ": \"" << seconds << "\"\n" << shown;
  }
}

// One cell of a pane captured with its colours: the glyph's UTF-8 and the
// ANSI foreground (30-37, 90-97, 39 for the terminal's own) and background
// (40-47, 49).
struct PaneCell {
  std::string glyph;
  int foreground = 39;
  int background = 49;
};

// Decodes capture-pane -e output into rows of cells. Only colour sequences
// are expected in it.
std::vector<std::vector<PaneCell>> DecodeColouredCapture(const std::string& text) {
  std::vector<std::vector<PaneCell>> rows(1);
  int foreground = 39;
  int background = 49;
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte == '\n') {
      rows.emplace_back();
      ++at;
      continue;
    }
    if (byte == 0x1B) {
      std::size_t end = at + 2;
      std::vector<int> numbers{0};
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) {
        if (text[end] == ';') {
          numbers.push_back(0);
        } else {
          numbers.back() = numbers.back() * 10 + (text[end] - '0');
        }
        ++end;
      }
      if (at + 1 >= text.size() || text[at + 1] != '[' || end >= text.size() || text[end] != 'm') {
        ADD_FAILURE() << "unexpected sequence in the capture at " << at;
        return rows;
      }
      for (int number : numbers) {
        if (number == 0) {
          foreground = 39;
          background = 49;
        } else if ((number >= 30 && number <= 37) || (number >= 90 && number <= 97) || number == 39) {
          foreground = number;
        } else if ((number >= 40 && number <= 47) || number == 49) {
          background = number;
        }
      }
      at = end + 1;
      continue;
    }
    std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : 4;
    rows.back().push_back(PaneCell{text.substr(at, length), foreground, background});
    at += length;
  }
  return rows;
}

// A tmux server of this test's own (its own socket), 80x25.
class RealTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux = FindTool("tmux");
    ASSERT_FALSE(tmux.empty()) << "tmux is not installed: this test needs a real terminal (apt-get install tmux)";
    socket = "quorvane-screen-" + std::filesystem::path(scratch.path()).filename().string();
    scratch.MakeDirectory("hub");
  }
  void TearDown() override {
    if (started) Tmux({"kill-server"});
  }
  std::string Tmux(std::vector<std::string> args) {
    std::vector<std::string> argv = {tmux, "-L", socket, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = StartProcess(argv, scratch.path(), scratch.PathOf("tmux.out"));
    WaitForProcess(pid, 20);
    return scratch.Read("tmux.out");
  }
  // Runs the shell command line in the hub directory in a new 80x25 pane and
  // waits for it to end; its exit code. The pane stays open for capturing.
  int RunInPane(const std::string& command_line) {
    const std::string command = "cd '" + scratch.PathOf("hub") + "' && " + command_line + "; echo $? > '" +
                                scratch.PathOf("rc") + "'; exec sleep 120";
    Tmux({"new-session", "-d", "-s", "qv", "-x", "80", "-y", "25", command});
    started = true;
    if (!WaitUntil([&] { return scratch.Exists("rc") && !scratch.Read("rc").empty(); }, 60)) {
      ADD_FAILURE() << "the run did not end within 60 seconds";
      return -1;
    }
    // The last bytes are written before the program ends; tmux may take a
    // moment to show them: wait until the pane stops changing.
    std::string last = Capture(true) + Cursor();
    WaitUntil(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(150));
          std::string now = Capture(true) + Cursor();
          const bool steady = now == last;
          last = now;
          return steady;
        },
        10);
    return std::atoi(scratch.Read("rc").c_str());
  }
  std::string Capture(bool colours) {
    return colours ? Tmux({"capture-pane", "-p", "-e", "-t", "qv"}) : Tmux({"capture-pane", "-p", "-t", "qv"});
  }
  // "1 0 23": cursor shown, column 1, row 24.
  std::string Cursor() { return Tmux({"display-message", "-p", "-t", "qv", "#{cursor_flag} #{cursor_x} #{cursor_y}"}); }

  ScratchDirectory scratch;
  std::string tmux;
  std::string socket;
  bool started = false;
};

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

TEST_F(RealTerminalTest, WholeRunInColour) {
  SeedOneAreaHub(scratch, "hub");
  ASSERT_EQ(RunInPane("env -u NO_COLOR TERM=screen " + Quoted(QUORVANE_BINARY)), 0);
  const std::string plain = Capture(false);
  const ExpectedScreen expected = OneAreaHubScreen();
  const std::vector<std::string> rows = SplitRows(plain);
  ExpectRows(rows, expected, plain);
  EXPECT_EQ(Cursor(), "1 0 23\n") << "cursor shown again, on row 24, column 1";

  // Colours, cell by cell, wherever tmux reports a cell.
  const auto cells = DecodeColouredCapture(Capture(true));
  const auto expected_colours = [&](int row, int column) -> std::pair<int, int> {
    const std::size_t r = static_cast<std::size_t>(row - 1);
    if (row == 1) {
      if (column <= 70) return {97, 40};  // the output phase's title in bright white
      if (column == 71) return {94, 40};  // the last blank of the wider feed-reading title, light blue
      return {37, 40};
    }
    if (row <= 18 && column <= 68) {
      if (column >= 3 && static_cast<std::size_t>(column) < 3 + expected.white[r])
        return {97, 46};  // message, white on cyan
      return {93, 46};    // frame, yellow on cyan
    }
    // " 0 Sec", in bright white on black, as wide as the value shown.
    const std::size_t seconds_width = expected.seconds[r] ? rows[r].size() - expected.rows[r].size() : 0;
    if (column >= 69 && static_cast<std::size_t>(column) < 69 + seconds_width) return {97, 40};
    return {37, 40};  // the start-up colours of the cleared screen
  };
  ASSERT_GE(cells.size(), 18u);
  for (int row = 1; row <= 18; ++row) {
    const auto& line = cells[static_cast<std::size_t>(row - 1)];
    ASSERT_GE(line.size(), 68u) << "row " << row;
    for (int column = 1; column <= static_cast<int>(line.size()) && column <= 80; ++column) {
      const PaneCell& cell = line[static_cast<std::size_t>(column - 1)];
      const auto [foreground, background] = expected_colours(row, column);
      EXPECT_EQ(cell.foreground, foreground) << "row " << row << ", column " << column;
      EXPECT_EQ(cell.background, background) << "row " << row << ", column " << column;
    }
  }
}

TEST_F(RealTerminalTest, WithoutColour) {
  struct Case {
    const char* description;
    const char* environment;
    const char* cursor;
  } cases[] = {
      {"NO_COLOR", "NO_COLOR=1 TERM=screen", "1 0 23\n"},
      // A dumb terminal gets the final screen as plain text, like a log.
      {"TERM=dumb", "-u NO_COLOR TERM=dumb", "1 0 18\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    std::filesystem::remove_all(scratch.PathOf("hub"));
    std::filesystem::remove(scratch.PathOf("rc"));
    SeedOneAreaHub(scratch, "hub");
    ASSERT_EQ(RunInPane(std::string("env ") + c.environment + " " + Quoted(QUORVANE_BINARY)), 0);
    const std::string plain = Capture(false);
    ExpectRows(SplitRows(plain), OneAreaHubScreen(), plain);
    const std::string coloured = Capture(true);
    EXPECT_EQ(coloured.find('\x1b'), std::string::npos) << "no colour reached the terminal";
    EXPECT_EQ(Cursor(), c.cursor);
    Tmux({"kill-server"});
    started = false;
  }
}

TEST_F(RealTerminalTest, StoppedRunGivesTheTerminalBack) {
  // The control file's name, with an ESC sequence, a BEL and a CSI byte in
  // it, is shown on the screen and reported on standard error.
  const int code =
      RunInPane("env -u NO_COLOR TERM=screen " + Quoted(QUORVANE_BINARY) + " \"$(printf 'A\\033[2J\\007\\233.CTL')\"");
  EXPECT_EQ(code, DosErrorExitCode(DosError::kFileNotFound));
  const std::vector<std::string> rows = SplitRows(Capture(false));
  EXPECT_EQ(rows[0], "File not found: A←[2J•¢.CTL") << "the screen, in glyphs";
  // Standard error below it, with where the name was looked for; a line
  // longer than the screen goes on in the next row.
  const std::string error_line = "quorvane: File not found: A\\x1B[2J\\x07\\x9B.CTL (in " + scratch.PathOf("hub") + ")";
  std::size_t row = 1;
  for (std::size_t at = 0; at < error_line.size(); at += 80, ++row) {
    EXPECT_EQ(rows[row], error_line.substr(at, 80)) << "standard error, row " << row + 1;
  }
  const std::size_t below = row;
  for (; row < 25; ++row) EXPECT_EQ(rows[row], "") << "row " << row + 1;
  EXPECT_EQ(Cursor(), "1 0 " + std::to_string(below) + "\n") << "cursor shown again, below the report";
}

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs quorvane in cwd without COMSPEC in its environment, standard output
// and standard error into files, or into pipes whose reader has gone.
Outcome RunQuorvane(const std::string& cwd, const std::vector<std::string>& arguments, bool closed_pipes) {
  ScratchDirectory streams;
  const std::string out_path = streams.PathOf("stdout");
  const std::string err_path = streams.PathOf("stderr");
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  if (closed_pipes && (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)) return {};
  std::vector<const char*> argv = {QUORVANE_BINARY};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    signal(SIGPIPE, SIG_DFL);
    unsetenv("COMSPEC");
    int out = -1;
    int err = -1;
    if (closed_pipes) {
      close(out_pipe[0]);
      close(err_pipe[0]);
      out = out_pipe[1];
      err = err_pipe[1];
    } else {
      out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    if (out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    execv(QUORVANE_BINARY, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  if (closed_pipes) {
    // Nobody reads: the child's first write meets a broken pipe.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
  }
  Outcome outcome;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return outcome;
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!closed_pipes) {
    outcome.out = streams.Read("stdout");
    outcome.err = streams.Read("stderr");
  }
  return outcome;
}

TEST(ScreenBinaryTest, OutputNobodyReadsKeepsTheExitCode) {
  ScratchDirectory stopped;
  EXPECT_EQ(RunQuorvane(stopped.path(), {}, true).exit_code, DosErrorExitCode(DosError::kFileNotFound))
      << "not ended by SIGPIPE (141)";
  ScratchDirectory hub;
  SeedOneAreaHub(hub);
  EXPECT_EQ(RunQuorvane(hub.path(), {}, true).exit_code, 0);
  EXPECT_TRUE(hub.Exists("250-10." + DayOfYearDigits())) << "the run went on to its end";
}

TEST(ScreenBinaryTest, LogGetsTheFinalScreenOnceAsPlainText) {
  ScratchDirectory hub;
  SeedOneAreaHub(hub);
  const Outcome outcome = RunQuorvane(hub.path(), {}, false);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << "no sequence in a log";
  // The run's own first and last lines around the final screen.
  const RunLog log = SplitRunLog(outcome.out);
  EXPECT_EQ(FirstLogLineFault(log.first_line, hub.path(), "CRUISE.CTL"), "");
  EXPECT_EQ(log.last_line, "quorvane: exit code 0: everything done");
  const ExpectedScreen expected = OneAreaHubScreen();
  ExpectRows(SplitRows(log.middle), expected, outcome.out);
  EXPECT_EQ(outcome.out.back(), '\n');
  EXPECT_EQ(outcome.out.find("\n\n"), std::string::npos) << "no empty rows at the end:\n" << outcome.out;
}

TEST(ScreenBinaryTest, LogKeepsEveryPageWithAPageBreakBetween) {
  ScratchDirectory hub;
  SeedOneAreaHub(hub);
  hub.Write("CRUISE.CTL",
            DosLines({"ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND OUT", "250-12.QVL"}));
  hub.MakeDirectory("OUT");
  const Outcome outcome = RunQuorvane(hub.path(), {}, false);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  const RunLog log = SplitRunLog(outcome.out);
  EXPECT_EQ(FirstLogLineFault(log.first_line, hub.path(), "CRUISE.CTL"), "") << "before the first page";
  EXPECT_EQ(log.last_line, "quorvane: exit code 0: everything done") << "after the last page";
  const std::string& pages = log.middle;
  const std::size_t page_break = pages.find("\f\n");
  ASSERT_NE(page_break, std::string::npos) << outcome.out;
  EXPECT_EQ(pages.find('\f', page_break + 1), std::string::npos) << "two pages:\n" << outcome.out;

  // The page the outbound step cleared: every phase up to the output box
  // with the uplink report's line.
  ExpectedScreen first = OneAreaHubScreen();
  const std::string uplink_message = "Also creating 250-10.QVL on disk for pass up";
  first.rows[17] = "║ " + uplink_message + std::string(65 - uplink_message.size(), ' ') + "║";
  first.seconds[17] = false;
  first.rows[18] = "╚" + Repeat("═", 66) + "╝";
  const std::string first_page = pages.substr(0, page_break);
  ExpectRows(SplitRows(first_page), first, first_page);

  const std::string flow_message = "Creating OUT\\00FA0001.FLO flow file to 250/1";
  EXPECT_EQ(pages.substr(page_break + 2), "╔═ Create Outbound File Attach " + Repeat("═", 36) + "╗\n" + "║ " +
                                              flow_message + std::string(65 - flow_message.size(), ' ') + "║\n" + "╚" +
                                              Repeat("═", 66) + "╝\n");
}

// The sample hub's whole run: the screen the operator finds in the morning
// shows the boxes as they were before the archiver ran, with the final
// message in the archive box.
TEST_F(RealTerminalTest, SampleHubEndsWithTheAttachAndArchiveBoxes) {
  ASSERT_FALSE(FindTool("zip").empty())
      << "zip is not installed: the sample hub archives with zip (apt-get install zip)";
  std::filesystem::copy(std::string(QUORVANE_SOURCE_DIR) + "/examples/hub", scratch.PathOf("hub"),
                        std::filesystem::copy_options::recursive);
  ASSERT_EQ(RunInPane("COMSPEC=" + Quoted(QVCMD_BINARY) + " " + Quoted(QUORVANE_BINARY)), 0);
  const std::string captured = Capture(false);
  const std::vector<std::string> rows = SplitRows(captured);

  const std::string day = DayOfYearDigits();
  const std::string report = "250-10." + day;
  const std::string archive = "250-10.A" + day.substr(1);
  const auto side = [](const std::string& message) {
    return "║ " + message + std::string(65 - message.size(), ' ') + "║";
  };
  const std::string bottom = "╚" + Repeat("═", 66) + "╝";
  std::vector<std::string> expected(25);
  expected[0] = "╔═ Create Outbound File Attach " + Repeat("═", 36) + "╗";
  expected[1] = side("Creating OUTBOUND\\00FA0001.CLO flow file to 250/1");
  expected[2] = bottom;
  expected[3] = "╔═ Create Archive with Julian Date " + Repeat("═", 32) + "╗";
  expected[4] = side(report + " was archived into " + archive);
  expected[5] = bottom;
  for (std::size_t row = 0; row < 25; ++row)
    EXPECT_EQ(rows[row], expected[row]) << "row " << row + 1 << ":\n" << captured;
  EXPECT_EQ(Cursor(), "1 0 23\n") << "cursor shown again on row 24, column 1";
  EXPECT_TRUE(scratch.Exists("hub/" + archive));
  EXPECT_FALSE(scratch.Exists("hub/FLATOUT.BAT"));
}

TEST(ScreenBinaryTest, QvcmdBesideQuorvaneIsTheCommandProcessorWithoutComspec) {
  ASSERT_EQ(std::filesystem::path(QVCMD_BINARY).parent_path(), std::filesystem::path(QUORVANE_BINARY).parent_path())
      << "qvcmd is built beside quorvane";
  ASSERT_FALSE(FindTool("zip").empty()) << "zip is not installed: this test archives with it (apt-get install zip)";
  ScratchDirectory hub;
  hub.Write("CRUISE.CTL", DosLines({"ZONE 1", "MYNETNODE 250/10", "ARCHIVE ZIP", "250-12.QVL"}));
  hub.Write("250-12.QVL", DosLines({"ECHO 250/12 13"}));
  const Outcome outcome = RunQuorvane(hub.path(), {}, false);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  const std::string day = DayOfYearDigits();
  EXPECT_TRUE(hub.Exists("250-10.A" + day.substr(1))) << outcome.out;
  EXPECT_FALSE(hub.Exists("FLATOUT.BAT"));
}

}  // namespace
}  // namespace quorvane::testing
