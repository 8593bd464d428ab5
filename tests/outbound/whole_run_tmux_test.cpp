// The sample hub's whole run in a real 80x25 terminal (tmux): the screen the
// operator finds in the morning shows the boxes as they were before the
// archiver ran, with the final message in the archive box.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "fakes/fakes.h"
#include "outbound/child_process.h"

namespace quorvane::testing {
namespace {

std::string Repeat(const std::string& glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

// A frame side line holding a message from column 3, in UTF-8.
std::string Side(const std::string& message) {
  return "\u2551 " + message + std::string(65 - message.size(), ' ') + "\u2551";
}

std::string DayOfYearDigits() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", local.tm_yday + 1);
  return digits;
}

class WholeRunTmuxTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!tmux.empty()) {
      // The tmux server of this test only, by its PID.
      std::string pid_text = Tmux({"display-message", "-p", "-t", "qv", "#{pid}"});
      long pid = std::atol(pid_text.c_str());
      if (pid > 0) StopProcess(static_cast<pid_t>(pid));
    }
  }
  // Runs a tmux client command on this test's own server; its output.
  std::string Tmux(std::vector<std::string> args) {
    std::vector<std::string> argv = {tmux, "-L", socket, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = StartProcess(argv, scratch.path(), scratch.PathOf("tmux.out"));
    WaitForProcess(pid, 20);
    return scratch.Read("tmux.out");
  }
  ScratchDirectory scratch;
  std::string tmux;
  std::string socket;
};

TEST_F(WholeRunTmuxTest, FinalScreenShowsTheBoxesWithTheArchiveMessage) {
  tmux = FindTool("tmux");
  ASSERT_FALSE(tmux.empty()) << "tmux is not installed: this test needs a real terminal (apt-get install tmux)";
  ASSERT_FALSE(FindTool("zip").empty()) << "zip is not installed: the sample hub archives with zip";
  std::filesystem::copy(std::string(QUORVANE_SOURCE_DIR) + "/examples/hub", scratch.PathOf("hub"),
                        std::filesystem::copy_options::recursive);
  socket = "quorvane-" + std::filesystem::path(scratch.path()).filename().string();
  const std::string hub = scratch.PathOf("hub");
  const std::string command = "cd '" + hub + "' && COMSPEC='" + QVCMD_BINARY + "' '" + QUORVANE_BINARY +
                              "'; echo $? > '" + scratch.PathOf("rc") + "'; exec sleep 120";
  Tmux({"new-session", "-d", "-s", "qv", "-x", "80", "-y", "25", command});
  ASSERT_TRUE(WaitUntil([&] { return scratch.Exists("rc"); }, 60)) << "the run did not end within 60 seconds";
  EXPECT_EQ(scratch.Read("rc"), "0\n");
  // The last redraw is written before the program exits; tmux may take a
  // moment to show it.
  std::string captured;
  WaitUntil(
      [&] {
        captured = Tmux({"capture-pane", "-p", "-t", "qv"});
        return captured.find(" archived ") != std::string::npos;
      },
      5);

  std::vector<std::string> rows;
  std::size_t at = 0;
  while (at < captured.size()) {
    std::size_t end = captured.find('\n', at);
    if (end == std::string::npos) end = captured.size();
    std::string row = captured.substr(at, end - at);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
    at = end + 1;
  }
  rows.resize(25);

  const std::string day = DayOfYearDigits();
  const std::string report = "250-10." + day;
  const std::string archive = "250-10.A" + day.substr(1);
  const std::string bottom = "\u255A" + Repeat("\u2550", 66) + "\u255D";
  std::vector<std::string> expected(25);
  expected[0] = "\u2554\u2550 Create Outbound File Attach " + Repeat("\u2550", 36) + "\u2557";
  expected[1] = Side("Creating OUTBOUND\\00FA0001.CLO flow file to 250/1");
  expected[2] = bottom;
  expected[3] = "\u2554\u2550 Create Archive with Julian Date " + Repeat("\u2550", 32) + "\u2557";
  expected[4] = Side(report + " was archived into " + archive);
  expected[5] = bottom;
  for (int row = 0; row < 25; ++row) EXPECT_EQ(rows[row], expected[row]) << "row " << row + 1 << ":\n" << captured;

  EXPECT_TRUE(scratch.Exists("hub/" + archive));
  EXPECT_FALSE(scratch.Exists("hub/FLATOUT.BAT"));
}

}  // namespace
}  // namespace quorvane::testing
