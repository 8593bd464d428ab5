// The terminal renderer: code page 437 glyphs, DOS colours as ANSI colours,
// throttled drawing, handing the terminal to another program, NO_COLOR, and
// the plain-text final screen. The renderer's output is played on a small
// terminal model that accepts only the sequences a renderer may send, so a
// test sees what the operator would see.
#include "screen/terminal.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// Decodes one UTF-8 sequence at text[at]; returns the code point and moves
// at past it, or returns 0xFFFFFFFF for a malformed sequence.
char32_t DecodeUtf8(std::string_view text, std::size_t& at) {
  // The cast to unsigned matters because plain char may be signed: a lead such as 0xE2 would turn
  // negative and match none of the shift tests. The lead is read before the length is checked, so
  // at must be below text.size().
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The lead's high bits give the length: 0xE2 >> 4 is 0xE, so three bytes follow one another. A
  // continuation byte (0x80 to 0xBF) or a lead from 0xF8 up matches nothing and gives 0, which
  // counts as malformed.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) return 0xFFFFFFFF;
  // The mask strips the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. Each
  // continuation byte then adds six bits, so E2 99 AA goes 0x2, 0x99, 0x266A, which is the note
  // glyph.
  char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(at + static_cast<std::size_t>(i));
    if ((next >> 6) != 0x2) return 0xFFFFFFFF;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // at moves only once the whole sequence has decoded. On failure it stays put, so a caller that
  // loops must step over the bad byte itself, as Play does.
  at += static_cast<std::size_t>(length);
  return code_point;
}

// An 80x25 terminal that understands cursor positioning, clearing, colours,
// cursor visibility and line wrap, and fails the test on any other control
// byte or sequence.
class TerminalModel {
 public:
  // A cell holds ANSI codes, not DOS colour numbers, so it compares directly with
  // ExpectedForeground and ExpectedBackground. The defaults are a blank in the terminal's own
  // colours.
  struct Cell {
    char32_t glyph = U' ';
    int foreground = 39;  // ANSI codes; 39 and 49 are the terminal's own colours
    int background = 49;
  };

  // Cursor, colours and modes carry over from one call to the next, but a sequence or glyph must
  // be complete within one call: a write that stops in the middle of either fails the test.
  void Play(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const unsigned char byte = static_cast<unsigned char>(bytes[at]);
      if (byte == 0x1B) {
        at = Sequence(bytes, at);
        continue;
      }
      // Line feed and carriage return count as failures too. The row therefore changes only
      // through a positioning sequence, and the renderer has to place each row explicitly.
      if (byte < 0x20 || byte == 0x7F) {
        ADD_FAILURE() << "raw control byte " << int(byte) << " at offset " << at;
        ++at;
        continue;
      }
      const char32_t glyph = DecodeUtf8(bytes, at);
      if (glyph == 0xFFFFFFFF) {
        ADD_FAILURE() << "malformed UTF-8 at offset " << at;
        ++at;
        continue;
      }
      // U+0080 to U+009F are valid UTF-8, yet a terminal may act on them as controls, so they get
      // a check of their own after decoding.
      if (glyph >= 0x80 && glyph <= 0x9F) ADD_FAILURE() << "C1 control U+" << std::hex << unsigned(glyph);
      // With wrap on, a glyph in column 80 could push the cursor to the next row or scroll the
      // screen. The renderer must therefore switch wrap off before its first text.
      EXPECT_FALSE(renderer_output_ && wrap_) << "text written with line wrap on";
      cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
          Cell{glyph, foreground_, background_};
      // The cursor stops at column 80, as on a terminal with wrap off: a further glyph overwrites
      // the last cell instead of starting a new row.
      if (column_ < 80) ++column_;
    }
  }

  // What another program writes: any wrap mode is fine.
  void PlayChild(std::string_view bytes) {
    // This lifts the wrap check alone. Control bytes and sequences the model does not know still
    // fail in a child's output, so a test must keep that text within the same small set.
    renderer_output_ = false;
    Play(bytes);
    renderer_output_ = true;
  }

  const Cell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool wrap() const { return wrap_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int color_sequences() const { return color_sequences_; }
  int clears() const { return clears_; }

 private:
  // Reads one sequence whose ESC stands at the given offset, applies it to the model's state and
  // returns the offset after it. After a failure it still returns an offset further on, so Play
  // cannot loop forever on bad input.
  std::size_t Sequence(std::string_view bytes, std::size_t at) {
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      ADD_FAILURE() << "ESC not followed by [ at offset " << at;
      return at + 1;
    }
    std::size_t end = at + 2;
    bool private_mode = end < bytes.size() && bytes[end] == '?';
    if (private_mode) ++end;
    // The list starts with one zero and each semicolon adds another, so an omitted number reads as
    // 0: "5;70" gives {5, 70}, and a colour sequence without numbers acts as the reset 0.
    std::vector<int> numbers{0};
    bool any_digit = false;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
      if (bytes[end] == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (bytes[end] - '0');
        // Tells a bare H, which means the home position, from one with an explicit number. Without
        // the flag both would leave a 0 in the list.
        any_digit = true;
      }
      ++end;
    }
    if (end >= bytes.size()) {
      ADD_FAILURE() << "unfinished sequence at offset " << at;
      return end;
    }
    const char final_byte = bytes[end];
    // One mode per sequence is accepted. A combined form such as ?25;7l has two numbers and falls
    // through to the failure at the end of the chain.
    if (private_mode && (final_byte == 'h' || final_byte == 'l') && numbers.size() == 1) {
      if (numbers[0] == 25) {
        cursor_visible_ = final_byte == 'h';
      } else if (numbers[0] == 7) {
        wrap_ = final_byte == 'h';
      } else {
        ADD_FAILURE() << "unknown mode " << numbers[0];
      }
    } else if (!private_mode && final_byte == 'H') {
      // A bare H gives row 1, column 1, and a missing second number gives column 1. An explicit 0
      // is kept as it is and fails the range check below.
      row_ = any_digit ? numbers[0] : 1;
      column_ = numbers.size() > 1 ? numbers[1] : 1;
      EXPECT_TRUE(row_ >= 1 && row_ <= 25 && column_ >= 1 && column_ <= 80) << row_ << ";" << column_;
    } else if (!private_mode && final_byte == 'J' && numbers == std::vector<int>{2}) {
      // Clearing fills the cells with the colours in force, as many terminals do for the
      // background, so a clear sent under a leftover colour shows up when ShowsScreen compares
      // colours. The cursor stays where it was.
      for (auto& row : cells_) row.fill(Cell{U' ', foreground_, background_});
      ++clears_;
    } else if (!private_mode && final_byte == 'm') {
      // Counts sequences, not the numbers inside them: \x1b[0;93;46m adds one.
      ++color_sequences_;
      // The numbers apply from left to right, so the 0 must come first: 0;93;46 ends as 93 on 46,
      // while 93;46;0 would end in the terminal's own colours.
      for (int number : numbers) {
        if (number == 0) {
          foreground_ = 39;
          background_ = 49;
        } else if ((number >= 30 && number <= 37) || (number >= 90 && number <= 97)) {
          foreground_ = number;
        } else if (number >= 40 && number <= 47) {
          // Backgrounds stop at 47 because a DOS attribute has three background bits once blink is
          // left out. The bright range 100 to 107 fails as an unexpected colour.
          background_ = number;
        } else {
          ADD_FAILURE() << "unexpected colour " << number;
        }
      }
    } else {
      ADD_FAILURE() << "unexpected sequence ending in '" << final_byte << "' at offset " << at;
    }
    return end + 1;
  }

  std::array<std::array<Cell, 80>, 25> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 39;
  int background_ = 49;
  // The model starts like an ordinary terminal, with cursor and wrap on, so a test that finds them
  // off knows that the renderer sent the sequence.
  bool cursor_visible_ = true;
  bool wrap_ = true;
  bool renderer_output_ = true;
  int color_sequences_ = 0;
  int clears_ = 0;
};

// The ANSI codes the operator should see for a DOS attribute.
int ExpectedForeground(std::uint8_t attribute) {
  // DOS counts blue as 1 and red as 4, ANSI the other way round, so the codes are not in rising
  // order: DOS 1 (blue) is 34 and DOS 4 (red) is 31. Bit 3 is brightness and selects the 90s.
  static constexpr int kCodes[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  return kCodes[attribute & 0x0F];
}
int ExpectedBackground(std::uint8_t attribute) {
  static constexpr int kCodes[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  // The mask drops bit 7, the blink bit: 0xB4 >> 4 is 0xB, & 7 leaves 3, which is 46, the same
  // background as for 0x34.
  return kCodes[(attribute >> 4) & 0x07];
}

// Whether the model shows exactly the virtual screen (colours too, if asked).
::testing::AssertionResult ShowsScreen(const TerminalModel& model, const TextScreen& screen, bool colors) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen.At(row, column);
      const TerminalModel::Cell& shown = model.At(row, column);
      // The expected glyph comes from Cp437CodePoint, so this comparison is worth as much as that
      // table; the Cp437Test cases check it separately.
      if (shown.glyph != Cp437CodePoint(cell.ch)) {
        return ::testing::AssertionFailure() << "glyph at " << row << "," << column;
      }
      // Blank cells are compared as well, the foreground included although it cannot be seen on a
      // blank. A renderer that skipped colours on blanks would fail here.
      if (colors && (shown.foreground != ExpectedForeground(cell.attribute) ||
                     shown.background != ExpectedBackground(cell.attribute))) {
        return ::testing::AssertionFailure()
               << "colour at " << row << "," << column << ": " << shown.foreground << " on " << shown.background;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// A renderer writing into a model, with a clock the test moves.
struct RendererRig {
  // Both callbacks capture this, so a rig must stay where it was constructed; a copy or a move
  // would leave them pointing at the old object.
  explicit RendererRig(TerminalMode mode, std::string_view line_end = "\n")
      : renderer(
            mode,
            [this, mode](std::string_view bytes) {
              ++writes;
              output += bytes;
              // The final text contains bare line ends and form feeds, which the model rejects, so
              // in that mode the bytes are collected in output alone.
              if (mode != TerminalMode::kFinalText) model.Play(bytes);
            },
            [this] { return now; }, line_end) {
    screen.SetObserver(&renderer);
  }
  // The order of the members matters. The renderer still writes when it is destroyed, and its
  // callbacks use the model, output, writes and now, so these must be declared before it to
  // outlive it.
  TerminalModel model;
  std::string output;
  // Counts calls of the write callback, not bytes. The throttle tests rely on one draw being one
  // call.
  int writes = 0;
  double now = 1000.0;
  TextScreen screen;
  TerminalRenderer renderer;
};

TEST(Cp437Test, KnownGlyphs) {
  struct Case {
    int byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x07, "•"}, {0x08, "◘"},      {0x0A, "◙"}, {0x0D, "♪"},
      {0x1A, "→"}, {0x1B, "←"}, {0x1F, "▼"}, {0x20, " "}, {0x41, "A"},      {0x7E, "~"}, {0x7F, "⌂"},
      {0x80, "Ç"}, {0x9B, "¢"}, {0x9E, "₧"}, {0xB0, "░"}, {0xB3, "│"},      {0xBA, "║"}, {0xBB, "╗"},
      {0xBC, "╝"}, {0xC4, "─"}, {0xC8, "╚"}, {0xC9, "╔"}, {0xCD, "═"},      {0xDB, "█"}, {0xE1, "ß"},
      {0xE6, "µ"}, {0xF8, "°"}, {0xFB, "√"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(c.byte)), c.utf8) << "byte " << c.byte;
  }
  // The blanks after \xCD and before \xBB are part of the text, and the first also ends the hex
  // escape, which would otherwise take in any hex digits that follow.
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD Sorting \xBB\x0D"), "╔═ Sorting ╗♪");
}

TEST(Cp437Test, EveryByteIsOnePrintableCodePoint) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = Cp437Glyph(static_cast<std::uint8_t>(byte));
    std::size_t at = 0;
    const char32_t code_point = DecodeUtf8(glyph, at);
    // A malformed glyph is caught here too, because DecodeUtf8 leaves at on 0 when it fails.
    EXPECT_EQ(at, glyph.size()) << "byte " << byte << " is one code point";
    EXPECT_EQ(code_point, Cp437CodePoint(static_cast<std::uint8_t>(byte))) << "byte " << byte;
    EXPECT_GE(code_point, 0x20u) << "byte " << byte;
    EXPECT_NE(code_point, 0x7Fu) << "byte " << byte;
    EXPECT_FALSE(code_point >= 0x80 && code_point <= 0x9F) << "byte " << byte;
    if (byte >= 0x20 && byte <= 0x7E) {
      EXPECT_EQ(code_point, static_cast<char32_t>(byte)) << "ASCII " << byte;
    }
    // Byte 0 is left out because it is drawn as a blank and so shares its glyph with 0x20. Byte
    // 255 stays distinct as the no-break space U+00A0.
    if (byte != 0) {
      EXPECT_TRUE(seen.insert(code_point).second) << "byte " << byte << " shares its glyph";
    }
  }
}

TEST(TerminalColorTest, DosColoursBecomeTheirAnsiColours) {
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      const auto attribute = static_cast<std::uint8_t>(background << 4 | foreground);
      // The leading 0 resets whatever was set before, so each sequence stands alone and does not
      // depend on the colours of the cell drawn before it.
      EXPECT_EQ(ColorSequence(attribute), "\x1b[0;" + std::to_string(ExpectedForeground(attribute)) + ";" +
                                              std::to_string(ExpectedBackground(attribute)) + "m")
          << foreground << " on " << background;
    }
  }
  EXPECT_EQ(ColorSequence(0x3E), "\x1b[0;93;46m") << "yellow on cyan, the box frame";
  EXPECT_EQ(ColorSequence(0x09), "\x1b[0;94;40m") << "light blue on black, the feed title";
  EXPECT_EQ(ColorSequence(0xB4), "\x1b[0;31;46m") << "blink bit ignored";
}

TEST(TerminalModeTest, ChosenFromOutputNoColorAndTerm) {
  struct Case {
    const char* description;
    bool tty;
    std::optional<std::string> no_color;
    std::optional<std::string> term;
    TerminalMode expected;
  } cases[] = {
      {"terminal", true, std::nullopt, "xterm-256color", TerminalMode::kColor},
      {"terminal without TERM", true, std::nullopt, std::nullopt, TerminalMode::kColor},
      {"NO_COLOR=1", true, "1", "xterm", TerminalMode::kMonochrome},
      {"empty NO_COLOR does not count", true, "", "xterm", TerminalMode::kColor},
      {"TERM=dumb cannot move the cursor", true, std::nullopt, "dumb", TerminalMode::kFinalText},
      {"file or pipe", false, std::nullopt, "xterm", TerminalMode::kFinalText},
      {"file or pipe with NO_COLOR", false, "1", "xterm", TerminalMode::kFinalText},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseTerminalMode(c.tty, c.no_color, c.term), c.expected) << c.description;
  }
}

TEST(TerminalRendererTest, DrawsEveryByteAsItsGlyphInItsColours) {
  RendererRig rig(TerminalMode::kColor);
  rig.screen.Clear();
  // The bytes run on from row 1, column 1, so byte 13 lands in column 14 and byte 80 starts row 2.
  // Colours follow the byte value: 13 gives foreground 13 on background 0.
  for (int byte = 0; byte < 256; ++byte) {
    rig.screen.SetColor({.foreground = byte % 16, .background = (byte / 16) % 8});
    rig.screen.Print({std::string(1, static_cast<char>(byte))});
  }
  // The clock does not move in this test, so everything after the first draw is held back by the
  // throttle until this call.
  rig.screen.Settle();
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, true));
  EXPECT_FALSE(rig.model.cursor_visible()) << "cursor hidden while the run draws";
  EXPECT_EQ(rig.model.At(1, 14).glyph, U'♪');
  EXPECT_EQ(rig.model.At(1, 14).foreground, 95) << "13 is light magenta";
  EXPECT_EQ(rig.model.At(1, 14).background, 40);
}

TEST(TerminalRendererTest, DrawsOnlyWhatChangedAndKeepsUp) {
  RendererRig rig(TerminalMode::kColor);
  rig.screen.Clear();
  ASSERT_EQ(rig.writes, 1);
  // A second is well past the throttle, so the Print below is drawn at once and its bytes can be
  // examined on their own.
  rig.now += 1;
  rig.screen.SetColor({.foreground = 14, .background = 3});
  rig.screen.Locate(5, 70);
  rig.screen.Print({"abc"});
  ASSERT_EQ(rig.writes, 2);
  // Taking everything from the last positioning sequence to the end shows that nothing follows the
  // three letters, neither padding nor a second move.
  const std::string last = rig.output.substr(rig.output.rfind("\x1b[5;70H"));
  EXPECT_EQ(last, "\x1b[5;70H\x1b[0;93;46mabc") << "three cells, nothing else";
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, true));

  // Scrolling moves every row: all must arrive.
  rig.screen.SetColor({.foreground = 7, .background = 0});
  // Thirty lines starting at row 5 run past the bottom of the screen, so the later ones scroll it.
  for (int i = 0; i < 30; ++i) {
    rig.now += 1;
    rig.screen.PrintLine({"line " + std::to_string(i)});
  }
  rig.screen.Settle();
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, true));
  EXPECT_EQ(rig.model.clears(), 1) << "a diff never clears";
}

// The feed phase draws the same title and box again for every report file:
// rows the terminal already shows send nothing, a row whose colours alone
// changed is sent again in colour and not at all without it.
TEST(TerminalRendererTest, UnchangedRowsSendNothingAndColoursAloneAreARowChange) {
  for (const TerminalMode mode : {TerminalMode::kColor, TerminalMode::kMonochrome}) {
    const bool color = mode == TerminalMode::kColor;
    RendererRig rig(mode);
    rig.screen.Clear();
    rig.screen.SetColor({.foreground = 14, .background = 3});
    rig.screen.Locate(2, 1);
    rig.screen.PrintLine({"\xC9\xCD Attempting Read \xBB"});
    rig.screen.Settle();
    const std::size_t drawn = rig.output.size();

    // Moving the clock rules out the throttle as the reason for silence: if nothing is sent now,
    // it is because the rows were found equal.
    rig.now += 1;
    rig.screen.Locate(2, 1);
    rig.screen.PrintLine({"\xC9\xCD Attempting Read \xBB"});
    rig.screen.Settle();
    EXPECT_EQ(rig.output.size(), drawn) << "the same row again, color " << color;

    rig.now += 1;
    rig.screen.SetColor({.foreground = 15, .background = 3});
    rig.screen.Locate(2, 1);
    rig.screen.PrintLine({"\xC9\xCD Attempting Read \xBB"});
    rig.screen.Settle();
    // Both sides are booleans: output must have grown in colour mode and must not have grown in
    // monochrome.
    EXPECT_EQ(rig.output.size() > drawn, color) << "colours alone changed, color " << color;
    EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, color)) << "color " << color;
    if (color) {
      EXPECT_EQ(rig.model.At(2, 1).foreground, 97) << "white now";
    }

    // A change on the last row after unchanged ones: the rows skipped must
    // not put it in the wrong place.
    rig.now += 1;
    rig.screen.Locate(24, 78);
    rig.screen.Print({"end"});
    rig.screen.Settle();
    EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, color)) << "color " << color;
  }
}

TEST(TerminalRendererTest, ThrottlesToTwentyDrawsASecondAndDrawsWhenSettled) {
  RendererRig rig(TerminalMode::kColor);
  rig.screen.Clear();
  EXPECT_EQ(rig.writes, 1) << "the first change is drawn at once";
  for (int i = 0; i < 1000; ++i) rig.screen.PrintLine({"status " + std::to_string(i)});
  EXPECT_EQ(rig.writes, 1) << "no time has passed";
  // The limit is 0.05 seconds. 0.049 falls just short of it, and the 0.002 added below makes
  // 0.051, just past it.
  rig.now += 0.049;
  rig.screen.PrintLine({"still too soon"});
  EXPECT_EQ(rig.writes, 1);
  rig.now += 0.002;
  rig.screen.PrintLine({"now"});
  EXPECT_EQ(rig.writes, 2);
  rig.screen.PrintLine({"pending"});
  EXPECT_EQ(rig.writes, 2);
  rig.screen.Settle();
  EXPECT_EQ(rig.writes, 3) << "a settled screen is drawn at once";
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, true));
  rig.screen.Settle();
  EXPECT_EQ(rig.writes, 3) << "nothing new to draw";

  // A long run of status lines over one second: at most one draw per
  // twentieth of a second.
  const int before = rig.writes;
  // 20,000 steps of 0.00005 make one second, or twenty intervals. The bounds of 19 and 21 leave
  // room for rounding in the summed clock and for draws that fall a step late.
  for (int i = 0; i < 20000; ++i) {
    rig.now += 0.00005;
    rig.screen.PrintLine({"area " + std::to_string(i)});
  }
  EXPECT_LE(rig.writes - before, 21);
  EXPECT_GE(rig.writes - before, 19);
  rig.screen.Settle();
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, true));
}

TEST(TerminalRendererTest, HandsTheTerminalToAChildAndRepaintsAfter) {
  RendererRig rig(TerminalMode::kColor);
  rig.screen.Clear();
  rig.screen.SetColor({.foreground = 15, .background = 3});
  rig.screen.Locate(20, 3);
  rig.screen.PrintLine({"Loading ZIP to compress 250-12.045"});  // within the throttle: not drawn yet
  rig.renderer.ChildStarting(rig.screen);
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, true)) << "the newest message is shown before the child runs";
  EXPECT_TRUE(rig.model.cursor_visible());
  EXPECT_TRUE(rig.model.wrap());
  EXPECT_EQ(rig.model.foreground(), 39) << "colours reset for the child";
  EXPECT_EQ(rig.model.background(), 49);
  // PrintLine on row 20 left the screen's cursor at the start of row 21. The child has to begin
  // there, or it would write over the message.
  EXPECT_EQ(rig.model.row(), 21);
  EXPECT_EQ(rig.model.column(), 1);
  EXPECT_FALSE(rig.renderer.terminal_taken());

  // The child scribbles over the terminal.
  rig.model.PlayChild("\x1b[H\x1b[2Jadding: 250-12.045 (deflated 80%)");
  // The renderer cannot see what the child wrote, so its knowledge of the terminal no longer
  // holds. Sending differences alone would leave the child's text in rows that the virtual screen
  // did not change.
  rig.renderer.ChildEnded(rig.screen);
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, true)) << "whole screen drawn again";
  EXPECT_FALSE(rig.model.cursor_visible());
  EXPECT_TRUE(rig.renderer.terminal_taken());
}

TEST(TerminalRendererTest, FinishGivesTheTerminalBackAtTheScreensCursor) {
  RendererRig rig(TerminalMode::kColor);
  rig.screen.Clear();
  rig.screen.SetColor({.foreground = 15, .background = 0});
  rig.screen.PrintLine({"done"});
  rig.screen.Locate(24, 1);
  // The line printed above is still held back by the throttle, so Finish has to draw it before it
  // gives the terminal back.
  rig.renderer.Finish(rig.screen);
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, true));
  EXPECT_TRUE(rig.model.cursor_visible());
  EXPECT_TRUE(rig.model.wrap());
  EXPECT_EQ(rig.model.foreground(), 39);
  EXPECT_EQ(rig.model.row(), 24);
  EXPECT_EQ(rig.model.column(), 1);
  const int writes = rig.writes;
  rig.renderer.Finish(rig.screen);
  // The screen still has the renderer as its observer, so this change is reported to it and must
  // be ignored.
  rig.screen.PrintLine({"after the end"});
  EXPECT_EQ(rig.writes, writes) << "nothing after Finish";
}

TEST(TerminalRendererTest, UnfinishedRunStillGivesTheTerminalBack) {
  for (TerminalMode mode : {TerminalMode::kColor, TerminalMode::kMonochrome}) {
    const bool color = mode == TerminalMode::kColor;
    TerminalModel model;
    {
      // The inner block ends the renderer's life without Finish, so its destructor has to restore
      // the terminal. The model lives outside the block and can be examined afterwards.
      TextScreen screen;
      TerminalRenderer renderer(
          mode, [&](std::string_view bytes) { model.Play(bytes); }, [] { return 0.0; });
      screen.SetObserver(&renderer);
      screen.SetColor({.foreground = 4, .background = 0});
      screen.PrintLine({"interrupted"});
      EXPECT_FALSE(model.cursor_visible()) << color;
      // Locals are destroyed in reverse order, the renderer before the screen, so the screen lets
      // go of its observer while that pointer is still valid.
      screen.SetObserver(nullptr);
    }
    EXPECT_TRUE(model.cursor_visible()) << color;
    EXPECT_TRUE(model.wrap()) << color;
    EXPECT_EQ(model.foreground(), 39) << color;
    EXPECT_EQ(model.color_sequences() == 0, !color) << "a colour reset only where colours were set";
  }
}

TEST(TerminalRendererTest, NoColorDrawsWithoutColourSequences) {
  RendererRig rig(TerminalMode::kMonochrome);
  rig.screen.Clear();
  rig.screen.SetColor({.foreground = 14, .background = 3});
  rig.screen.Locate(2, 1);
  rig.screen.PrintLine({"\xC9\xCD Sorting Areas Sent \xBB"});
  rig.screen.Settle();
  // The handover, the repaint and the end each have a chance to send a colour or a reset, so all
  // three are run before the count is checked.
  rig.renderer.ChildStarting(rig.screen);
  rig.renderer.ChildEnded(rig.screen);
  rig.renderer.Finish(rig.screen);
  EXPECT_TRUE(ShowsScreen(rig.model, rig.screen, false));
  EXPECT_EQ(rig.model.color_sequences(), 0);
  EXPECT_EQ(rig.output.find('m'), std::string::npos) << "no SGR sequence, and no text with an m either";
  EXPECT_TRUE(rig.model.cursor_visible());
}

TEST(TerminalRendererTest, OutputThatIsNoTerminalGetsTheFinalScreenOnce) {
  RendererRig rig(TerminalMode::kFinalText);
  rig.screen.Clear();
  rig.screen.SetColor({.foreground = 14, .background = 3});
  rig.screen.Locate(2, 1);
  rig.screen.PrintLine({"\xC9\xCD Box \xBB"});
  rig.screen.Settle();
  rig.renderer.ChildStarting(rig.screen);
  rig.renderer.ChildEnded(rig.screen);
  EXPECT_EQ(rig.writes, 0) << "nothing while the run goes on";
  rig.renderer.Finish(rig.screen);
  rig.renderer.Finish(rig.screen);
  EXPECT_EQ(rig.writes, 1);
  // The box stands on row 2, so empty row 1 gives the first line end, and the empty rows below the
  // box give nothing.
  EXPECT_EQ(rig.output, "\n╔═ Box ╗\n");
}

TEST(TerminalRendererTest, OutputThatIsNoTerminalKeepsEveryClearedPage) {
  // Every line in the host's log line end: LF, or CR LF on Windows, the
  // page breaks' and the empty rows' included.
  for (const std::string line_end : {"\n", "\r\n"}) {
    RendererRig rig(TerminalMode::kFinalText, line_end);
    rig.screen.Clear();
    EXPECT_EQ(rig.writes, 0) << "a blank page leaves nothing in the log";
    rig.screen.Locate(1, 1);
    rig.screen.PrintLine({"Feeds read"});
    rig.screen.Locate(3, 1);
    rig.screen.PrintLine({"\xC8\xCD\xBC"});
    // Clear would lose the page, so its text has to be written out before the cells are wiped. In
    // this mode that is the one moment before Finish at which anything is sent.
    rig.screen.Clear();
    rig.screen.PrintLine({"Attach"});
    rig.screen.Clear();
    rig.screen.PrintLine({"Archive"});
    rig.renderer.Finish(rig.screen);
    const std::string& e = line_end;
    // Row 2 is empty and gives the second line end. The form feed stands on a line of its own
    // between two pages, with none before the first or after the last.
    EXPECT_EQ(rig.output, "Feeds read" + e + e + "╚═╝" + e + "\f" + e + "Attach" + e + "\f" + e + "Archive" + e);
  }

  RendererRig drawn(TerminalMode::kColor);
  drawn.screen.PrintLine({"Feeds read"});
  drawn.screen.Clear();
  drawn.renderer.Finish(drawn.screen);
  EXPECT_EQ(drawn.output.find('\f'), std::string::npos) << "a drawn screen has no page breaks";
}

TEST(FinalScreenTextTest, RowsTrimmedAndTrailingEmptyRowsDropped) {
  struct Case {
    const char* description;
    std::vector<std::pair<int, std::string>> writes;  // row (1 to 24), bytes from column 1
    const char* expected;
  } cases[] = {
      {"blank screen prints nothing", {}, ""},
      {"one row", {{1, "Sorting"}}, "Sorting\n"},
      {"trailing blanks and NULs removed, inner blanks kept",
       {{3, "a  b   "}, {4, std::string("c\0\0", 3)}},
       "\n\na  b\nc\n"},
      {"empty rows between rows kept",
       {{1, "top"}, {24, "bottom"}},
       "top\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nbottom\n"},
      {"control bytes and box lines as glyphs", {{1, "\x01\x0D\x1B\x7F"}, {2, "\xC8\xCD\xCD\xBC"}}, "☺♪←⌂\n╚══╝\n"},
      {"a full row", {{1, std::string(80, 'x')}}, nullptr},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    for (const auto& [row, bytes] : c.writes) {
      screen.Locate(row, 1);
      screen.Print({bytes});
    }
    // A null expected text marks the full-row case, whose 80 letters are built here instead of
    // being spelled out in the table.
    const std::string expected = c.expected != nullptr ? c.expected : std::string(80, 'x') + "\n";
    EXPECT_EQ(FinalScreenText(screen), expected) << c.description;
  }

  // Row 25 counts too (only a restored page reaches it).
  TextScreen screen;
  // Each cell is 16 bits with the attribute in the high byte and the character in the low one:
  // 0x0720 is a blank in light grey on black.
  std::vector<std::uint16_t> page(TextScreen::kPageCells, 0x0720);
  // Index 24 * 80 = 1920 is row 25, column 1. The 24 empty rows above it account for the 24 line
  // ends expected before the z.
  page[24 * 80] = 0x0700 | 'z';
  screen.RestoreTextPage(page.data(), 0);
  EXPECT_EQ(FinalScreenText(screen), std::string(24, '\n') + "z\n");
}

}  // namespace
}  // namespace quorvane
