// A whole run drawn by the terminal renderer, with every change drawn: the
// bytes of report files (an area name, a sender) reach the screen, and none
// of them may reach the terminal as a control byte or sequence.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "fakes/fakes.h"
#include "screen/terminal.h"

namespace quorvane::testing {
namespace {

// What is wrong with the bytes sent to a terminal, or empty when nothing is:
// text must be UTF-8 without C0, DEL or C1 code points, and every ESC must
// begin one of the sequences the renderer uses (cursor position, clear,
// colours, cursor and wrap modes).
std::string TerminalFault(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x1B) {
      std::size_t end = at + 1;
      if (end >= bytes.size() || bytes[end] != '[') return "lone ESC at " + std::to_string(at);
      ++end;
      if (end < bytes.size() && bytes[end] == '?') ++end;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
      if (end >= bytes.size() || std::string_view("HJmhl").find(bytes[end]) == std::string_view::npos) {
        return "unknown sequence at " + std::to_string(at);
      }
      at = end + 1;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) return "control byte " + std::to_string(byte) + " at " + std::to_string(at);
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > bytes.size())
      return "bad UTF-8 at " + std::to_string(at);
    char32_t code_point = length == 1 ? byte : byte & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      const unsigned char next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
      if ((next >> 6) != 0x2) return "bad UTF-8 at " + std::to_string(at);
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point >= 0x80 && code_point <= 0x9F) return "C1 control at " + std::to_string(at);
    at += static_cast<std::size_t>(length);
  }
  return {};
}

class RunScreenTest : public RunFixture {
 protected:
  // A hub whose one report file has a sender and area names full of the
  // bytes a hostile or broken node might send: ESC sequences, BEL, CSI
  // (0x9B), DEL, a backspace.
  void SeedHostileHub() {
    hostile_file = std::string("250-12\x1B[2J\x07") + ".QVL";
    scratch.Write("CRUISE.CTL", DosLines({"ZONE 1", "MYNETNODE 250/10", hostile_file}));
    // The AREAS.BBS form: a message path, the area name, its nodes.
    scratch.Write(hostile_file, DosLines({
                                    "C:\\MSGS\\ECHO ECHO 250/12 13",
                                    "C:\\MSGS\\T \x1B]0;TITLE\x07 250/12",
                                    "C:\\MSGS\\B B\x9B"
                                    "31m\x7F\x08 250/12",
                                    "C:\\MSGS\\C C\x1B[H\x1B[2J 250/12",
                                }));
  }
  std::string hostile_file;
};

TEST_F(RunScreenTest, ReportFileBytesReachTheTerminalOnlyAsGlyphs) {
  SeedHostileHub();
  std::string output;
  double ticks = 0;
  // Every tick a second later: no draw is held back, so every status line
  // with an area name is sent.
  TerminalRenderer renderer(
      TerminalMode::kColor, [&](std::string_view bytes) { output += bytes; }, [&] { return ticks += 1; });
  screen.SetObserver(&renderer);
  EXPECT_EQ(ExecuteRun(), 0) << errors.str();
  renderer.Finish(screen);
  screen.SetObserver(nullptr);

  EXPECT_EQ(TerminalFault(output), "");
  // The names were drawn, as their glyphs.
  EXPECT_NE(output.find("250/12←[2J•"), std::string::npos) << "the sender in the feed box";
  EXPECT_NE(output.find("←]0;TITLE•'s distribution is being sorted"), std::string::npos);
  EXPECT_NE(output.find("B¢31M⌂◘'s distribution"), std::string::npos) << "upper-cased as every line is";
  EXPECT_NE(output.find("C←[H←[2J's distribution"), std::string::npos);
}

TEST_F(RunScreenTest, FinalScreenTextOfAStoppedRunHoldsOnlyGlyphs) {
  // The control file's name is shown in the stop message; it came from the
  // command line, but the same goes for every name on the screen.
  std::string output;
  TerminalRenderer renderer(
      TerminalMode::kFinalText, [&](std::string_view bytes) { output += bytes; }, [] { return 0.0; });
  screen.SetObserver(&renderer);
  EXPECT_EQ(ExecuteRun(" A\x1B[2J\x07\x9B.CTL"), DosErrorExitCode(DosError::kFileNotFound));
  renderer.Finish(screen);
  screen.SetObserver(nullptr);
  EXPECT_EQ(output, "File not found: A←[2J•¢.CTL\n");
  EXPECT_EQ(errors.str(), "quorvane: File not found: A\\x1B[2J\\x07\\x9B.CTL (in " + scratch.path() + ")\n");
}

// Report files and an ADDINFO file of seeded random bytes, weighted towards
// the bytes that give a report line its structure (blanks, slashes, quotes,
// commas, line ends, Ctrl-Z, NUL, "!", ESC): every run reaches its end,
// writes its reports, and sends the terminal nothing but glyphs
// and the renderer's own sequences; only its random control-file line may
// make its exit code 1. (The fixed clock stands on 7 March 1990, day 66.)
TEST_F(RunScreenTest, RandomReportBytesNeitherStopTheRunNorReachTheTerminal) {
  const std::string structure = std::string(" /\"\",;!#%-:^E1234\t\r\n\r\n\x1A\x1B\x9B\x7F", 24) + std::string(1, '\0');
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const auto bytes = [&](std::size_t length) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) {
        text += random() % 3 == 0 ? static_cast<char>(random() % 256) : structure[random() % structure.size()];
      }
      return text;
    };
    const char* names[] = {"250-12.QVL", "250-13.QVL", "260-5.QVL"};
    for (const char* name : names) scratch.Write(name, bytes(random() % 3000));
    scratch.Write("NEWS.TXT", bytes(random() % 500));
    // The report files are named before the random lines, whose Ctrl-Z
    // would end the control file; each seed's reports are its own.
    scratch.Write("CRUISE.CTL", DosLines({"ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/1", "INCLUDE", "ADDINFO NEWS.TXT",
                                          names[0], names[1], names[2], "EXCLUDE " + bytes(3), bytes(40)}));
    std::remove(scratch.PathOf("250-10.066").c_str());
    std::remove(scratch.PathOf("250-1.QVL").c_str());
    std::string output;
    double ticks = 0;
    TerminalRenderer renderer(
        TerminalMode::kColor, [&](std::string_view sent) { output += sent; }, [&] { return ticks += 1; });
    screen.SetObserver(&renderer);
    const int exit_code = ExecuteRun();
    renderer.Finish(screen);
    screen.SetObserver(nullptr);
    // The random control-file line is all that may keep the run from doing
    // everything.
    const std::vector<ExitReason>& causes = run->causes();
    const bool junk_line = causes.size() == 1 && (causes[0].cause == ExitCause::kLineNotUnderstood ||
                                                  causes[0].cause == ExitCause::kLinesNotUnderstood);
    ASSERT_EQ(exit_code, junk_line ? kIncompleteRunExitCode : kCompleteRunExitCode)
        << "seed " << seed << ": " << ExitLine(exit_code, causes) << "\n"
        << errors.str();
    ASSERT_EQ(TerminalFault(output), "") << "seed " << seed;
    EXPECT_TRUE(scratch.Exists("250-10.066")) << "seed " << seed << ": the master report";
    EXPECT_TRUE(scratch.Exists("250-1.QVL")) << "seed " << seed << ": the uplink report";
  }
}

}  // namespace
}  // namespace quorvane::testing
