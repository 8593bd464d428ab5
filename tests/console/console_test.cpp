// The progress screen's display elements, compared with rows built by hand:
// title lines, box lines, messages, the percentage, the elapsed seconds, the
// boxes placed by the row counters and the saved page.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

// Drives a Console that draws on a TextScreen and takes its time from a FakeClock, then reads back
// the rows, the colour attributes and the cursor. Expected rows are joined from one-byte frame
// characters, so the size of a string is also its width in columns. No screen, clock or console is
// shared between tests, but within a test the calls build on each other: a box is drawn before its
// messages, and the row counters carry over from call to call.
const std::string kTop = "\xC9";        // ╔
const std::string kLine = "\xCD";       // ═
const std::string kTopEnd = "\xBB";     // ╗
const std::string kSide = "\xBA";       // ║
const std::string kBottom = "\xC8";     // ╚
const std::string kBottomEnd = "\xBC";  // ╝

std::string Repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Drops the blanks that pad a row, so expectations need not spell them out. On a blank row
// find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is erased and the row
// compares equal to "". Tests that care about what stands after the text use RowText instead.
std::string Row(const TextScreen& screen, int row) {
  std::string text = screen.RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// One side character, 66 blanks and one more side character make the 68 columns of a frame.
const std::string kSideLine = kSide + std::string(66, ' ') + kSide;
const std::string kBottomLine = kBottom + Repeat(kLine, 66) + kBottomEnd;

TEST(ConsoleTest, TitleLinesHaveTheirWidthsBlanksAndColours) {
  struct Case {
    TitleVariant variant;
    std::string expected;
    // Counted apart from expected, so that a wrong number of blanks in the table shows up as such.
    // For the first case, 3 leading blanks, 51 characters of text and 17 trailing blanks make 71.
    std::size_t width;
    // The low four bits are the foreground and the high four the background: 0x0D is colour 13 on
    // 0.
    std::uint8_t attribute;
  } cases[] = {
      {TitleVariant::kFeedReading, "   Quorvane (Version 1.1c) By Meltharo, Ltd - 1:250/99" + std::string(17, ' '), 71,
       0x09},
      {TitleVariant::kAreaSort, "   Quorvane (Version 1.1c) By Meltharo, Ltd - 1:250/99" + std::string(16, ' '), 70,
       0x0D},
      {TitleVariant::kCombine, " Quorvane (Version 1.1c) By Meltharo, Ltd - 1:250/99" + std::string(17, ' '), 69, 0x04},
      {TitleVariant::kNodeSort, " Quorvane (Version 1.1c) By Meltharo, Ltd - 1:250 / 99" + std::string(14, ' '), 68,
       0x02},
      {TitleVariant::kOutput, " Quorvane (Version 1.1c) By Meltharo, Ltd - 1:250/99" + std::string(18, ' '), 70, 0x0F},
  };
  for (const Case& c : cases) {
    const std::string name = "variant " + std::to_string(static_cast<int>(c.variant));
    EXPECT_EQ(TitleLineText(c.variant), c.expected) << name;
    EXPECT_EQ(c.expected.size(), c.width) << name << " (the expectation itself)";

    TextScreen screen;
    FakeClock clock;
    Console console(screen, clock);
    screen.Locate(1, 1);
    screen.PrintLine({std::string(80, 'x')});  // an older, longer line at row 1
    // The cursor is put far from row 1, so the title can only land there if ShowTitleLine moves to
    // it by itself.
    screen.Locate(12, 40);
    console.ShowTitleLine(c.variant);
    // The title's trailing blanks must cover the older x's, and the x's beyond its width must
    // stay: a title 71 wide leaves 9 of them.
    EXPECT_EQ(screen.RowText(1), c.expected + std::string(80 - c.width, 'x')) << name;
    EXPECT_EQ(screen.At(1, 1).attribute, c.attribute) << name;
    EXPECT_EQ(screen.At(1, static_cast<int>(c.width)).attribute, c.attribute) << name;
    // The first column after the title keeps the 0x07 of the older line, so the colour ends
    // exactly where the text does.
    EXPECT_EQ(screen.At(1, static_cast<int>(c.width) + 1).attribute, 0x07) << name;
    EXPECT_EQ(screen.row(), 2) << name;
    EXPECT_EQ(screen.column(), 1) << name;
  }
}

TEST(ConsoleTest, BoxLinesAreSixtyEightCharacters) {
  struct Case {
    const char* title;
    // The corner, the line character, the two blanks around the title and the end corner take 5
    // columns, so this is 63 less the title's length: 63 - 18 = 45 for "Sorting Areas Sent".
    int line_count;  // "═" after the title's trailing blank
  } cases[] = {
      {"Attempting Read Of Files in specified CTL file", 17},
      {"Sorting Areas Sent", 45},
      {"Combining Like Areas", 43},
      {"Sorting Distribution Nodes", 37},
      {"Creating Output", 48},
      {"Create Outbound File Attach", 36},
      {"Create Archive with Julian Date", 32},
  };
  for (const Case& c : cases) {
    const std::string expected = kTop + kLine + " " + c.title + " " + Repeat(kLine, c.line_count) + kTopEnd;
    EXPECT_EQ(BoxTopLine(c.title), expected) << c.title;
    EXPECT_EQ(BoxTopLine(c.title).size(), 68u) << c.title;
  }
  EXPECT_EQ(BoxSideLine(), kSideLine);
  EXPECT_EQ(BoxSideLine().size(), 68u);
  EXPECT_EQ(BoxBottomLine(), kBottomLine);
  EXPECT_EQ(BoxBottomLine().size(), 68u);
}

// One console shows every phase's title line in turn, some again: each
// keeps its own text and colour.
TEST(ConsoleTest, TitleLinesShownInTurnKeepTheirOwnTextAndColour) {
  TextScreen screen;
  FakeClock clock;
  Console console(screen, clock);
  // The first title comes twice running and again after the others, so a text or colour carried
  // over from the title before would show. The entries of colours below pair with these by index.
  const TitleVariant order[] = {TitleVariant::kFeedReading, TitleVariant::kFeedReading, TitleVariant::kAreaSort,
                                TitleVariant::kCombine,     TitleVariant::kNodeSort,    TitleVariant::kOutput,
                                TitleVariant::kFeedReading, TitleVariant::kNodeSort};
  const std::uint8_t colours[] = {0x09, 0x09, 0x0D, 0x04, 0x02, 0x0F, 0x09, 0x02};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    screen.Locate(1, 1);
    // The row is filled anew on each pass; otherwise the tail of a wider earlier title could stand
    // where x's are expected.
    screen.PrintLine({std::string(80, 'x')});
    console.ShowTitleLine(order[i]);
    const std::string text = TitleLineText(order[i]);
    EXPECT_EQ(screen.RowText(1), text + std::string(80 - text.size(), 'x')) << "title " << i;
    EXPECT_EQ(screen.At(1, 1).attribute, colours[i]) << "title " << i;
  }
}

TEST(ConsoleTest, DrawBoxFramesInYellowOnCyanThenMessagesInWhite) {
  TextScreen screen;
  FakeClock clock;
  Console console(screen, clock);
  screen.Locate(3, 1);
  screen.PrintLine({"  an older message that is longer than the frame is wide, it runs out to here"});
  // Two side rows from row 5 on: the top line is at 5, the sides at 6 and 7, and the bottom line
  // at 5 + 2 + 1 = 8.
  console.DrawBox("Sorting Areas Sent", 5, 2);
  EXPECT_EQ(Row(screen, 5), kTop + kLine + " Sorting Areas Sent " + Repeat(kLine, 45) + kTopEnd);
  EXPECT_EQ(Row(screen, 6), kSideLine);
  EXPECT_EQ(Row(screen, 7), kSideLine);
  EXPECT_EQ(Row(screen, 8), kBottomLine);
  EXPECT_EQ(Row(screen, 9), "");
  for (int row = 5; row <= 8; ++row) {
    EXPECT_EQ(screen.At(row, 1).attribute, 0x3E) << "row " << row;
    EXPECT_EQ(screen.At(row, 68).attribute, 0x3E) << "row " << row;
    EXPECT_EQ(screen.At(row, 69).attribute, 0x07) << "row " << row;
  }
  // Drawing leaves the message colour set, 15 on 3, although the frame itself is in 14 on 3.
  EXPECT_EQ(screen.attribute(), 0x3F);

  console.ShowMessage(6, "Sorting a total of 57 Areas sent");
  EXPECT_EQ(Row(screen, 6), kSide + " Sorting a total of 57 Areas sent" + std::string(33, ' ') + kSide);
  EXPECT_EQ(screen.At(6, 3).attribute, 0x3F);
  // Column 2 still has the frame's colour, which shows that the message is printed from column 3
  // and leaves the blank before it alone.
  EXPECT_EQ(screen.At(6, 2).attribute, 0x3E);
  EXPECT_EQ(screen.row(), 7);
  EXPECT_EQ(screen.column(), 1);

  // Drawn again, the box shows only the newest message.
  console.DrawBox("Sorting Areas Sent", 5, 2);
  EXPECT_EQ(Row(screen, 6), kSideLine);
}

// A message starts at column 3 of an 80-column row, so 78 characters fit. One of 73 characters
// ends at column 75 and overwrites the right frame at column 68; one of 79 does not fit and goes
// to the next row whole, without being split.
TEST(ConsoleTest, LongMessagesRunPastTheFrameOrStartOnTheNextRow) {
  struct Case {
    const char* description;
    std::string message;
    std::string row3;
    std::string row4;
  } cases[] = {
      {"runs past the right frame", "Reading " + std::string(65, 'N'), kSide + " Reading " + std::string(65, 'N'),
       kBottomLine},
      {"exactly fills row 3", std::string(78, 'M'), kSide + " " + std::string(78, 'M'), kBottomLine},
      {"too long for row 3: from column 1 of row 4, over the bottom line", std::string(79, 'L'), kSideLine,
       std::string(79, 'L')},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    FakeClock clock;
    Console console(screen, clock);
    console.DrawBox("Attempting Read Of Files in specified CTL file", 2, 1);
    console.ShowMessage(3, c.message);
    EXPECT_EQ(Row(screen, 3), c.row3) << c.description;
    EXPECT_EQ(Row(screen, 4), c.row4) << c.description;
  }
}

TEST(ConsoleTest, PercentageAtColumnThree) {
  struct Case {
    long long percent;
    const char* expected;
  } cases[] = {
      {0, "  Processing is now 0% completed"},
      {57, "  Processing is now 57% completed"},
      {100, "  Processing is now 100% completed"},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    FakeClock clock;
    Console console(screen, clock);
    // 15 on 3 gives 3 * 16 + 15 = 0x3F, and the percentage is expected in this colour, already set
    // when it is shown.
    screen.SetColor({.foreground = 15, .background = 3});
    console.ShowPercentage(7, Percent{c.percent});
    EXPECT_EQ(Row(screen, 7), c.expected) << c.percent;
    EXPECT_EQ(screen.At(7, 3).attribute, 0x3F) << c.percent;
    // The first two characters of expected are the blank columns 1 and 2, which are not part of
    // the text itself.
    EXPECT_EQ(PercentageText(c.percent), std::string(c.expected).substr(2)) << c.percent;
    EXPECT_EQ(screen.row(), 8);
  }
}

TEST(ConsoleTest, ElapsedSecondsAtColumn69AndTheTimerTakenAnew) {
  struct Case {
    const char* description;
    DosDateTime timer_at;
    DosDateTime now;
    std::string expected;  // from column 69
    float new_timer;       // the second reading: one step of 0.05 s after the first
  } cases[] = {
      {"twelve seconds", MakeDateTime(1990, 3, 7, 10, 0, 0), MakeDateTime(1990, 3, 7, 10, 0, 12, 40), " 12 Sec",
       36012.45f},
      {"rounded down", MakeDateTime(1990, 3, 7, 10, 0, 0, 50), MakeDateTime(1990, 3, 7, 10, 0, 4, 20), " 3 Sec",
       36004.25f},
      {"under a second", MakeDateTime(1990, 3, 7, 10, 0, 0), MakeDateTime(1990, 3, 7, 10, 0, 0, 99), " 0 Sec",
       36001.04f},
      // A run started just before midnight shows the seconds it took, not a
      // negative count.
      {"across midnight", MakeDateTime(1990, 3, 7, 23, 59, 59, 50), MakeDateTime(1990, 3, 8, 0, 0, 1), " 1 Sec", 1.05f},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    FakeClock clock(c.timer_at);
    Console console(screen, clock);
    console.StartTimer();
    EXPECT_FLOAT_EQ(console.phase_timer(), SecondsSinceMidnight(c.timer_at)) << c.description;
    clock.Set(c.now);
    // With a step of 5 hundredths the two readings differ, so a timer set from the first one would
    // be 0.05 too low and fail the check below.
    clock.SetStep(5);
    screen.SetColor({.foreground = 15, .background = 3});
    console.ShowElapsedSeconds(11);
    EXPECT_EQ(Row(screen, 11), std::string(68, ' ') + c.expected) << c.description;
    // Unlike the percentage, the seconds do not take the 15 on 3 set just above: they appear in 15
    // on 0.
    EXPECT_EQ(screen.At(11, 69).attribute, 0x0F) << c.description;
    EXPECT_FLOAT_EQ(console.phase_timer(), c.new_timer) << c.description;
    EXPECT_EQ(screen.row(), 12) << c.description;
  }
}

TEST(ConsoleTest, BoxesPlacedByTheRowCounters) {
  TextScreen screen;
  FakeClock clock;
  Console console(screen, clock);
  // A reference to the console's own counters, so each check below sees what the latest call made
  // of them. After a box is opened or extended, box_row is the row its bottom line was drawn on
  // and message_row the one above.
  const BoxRows& rows = console.boxes();

  // The outbound phase's box on a cleared screen.
  console.OpenBox("Create Outbound File Attach");
  EXPECT_EQ(rows.box_row, 3);
  EXPECT_EQ(rows.message_row, 2);
  EXPECT_EQ(Row(screen, 1), kTop + kLine + " Create Outbound File Attach " + Repeat(kLine, 36) + kTopEnd);
  EXPECT_EQ(Row(screen, 2), kSideLine);
  EXPECT_EQ(Row(screen, 3), kBottomLine);
  EXPECT_EQ(screen.attribute(), 0x3F);

  // The output box, extended twice: the first extension's side line covers
  // the bottom line, the second leaves the first bottom line above it.
  screen.Clear();
  console.DrawBox("Creating Output", 16, 1);
  // DrawBox put the side line on row 17 and the bottom line on row 18. Starting from 17, an
  // extension puts its message on row 18 and its bottom line on row 19; the next one, starting
  // from 19, uses rows 20 and 21.
  console.boxes().box_row = 17;
  console.ExtendBox("Creating HUB.QVL");
  EXPECT_EQ(rows.box_row, 19);
  EXPECT_EQ(rows.message_row, 18);
  console.ExtendBox("Adding ADDINFO.TXT");
  EXPECT_EQ(rows.box_row, 21);
  EXPECT_EQ(rows.message_row, 20);
  EXPECT_EQ(Row(screen, 17), kSideLine);
  EXPECT_EQ(Row(screen, 18), kSide + " Creating HUB.QVL" + std::string(49, ' ') + kSide);
  EXPECT_EQ(Row(screen, 19), kBottomLine);
  EXPECT_EQ(Row(screen, 20), kSide + " Adding ADDINFO.TXT" + std::string(47, ' ') + kSide);
  EXPECT_EQ(Row(screen, 21), kBottomLine);
  EXPECT_EQ(screen.At(20, 3).attribute, 0x3F);

  // The row is redrawn as well as printed on: "done" laid over the old message alone would leave
  // "doneng ADDINFO.TXT". The counters stay as they were.
  console.RewriteMessageRow("done");
  EXPECT_EQ(rows.box_row, 21);
  EXPECT_EQ(rows.message_row, 20);
  EXPECT_EQ(Row(screen, 20), kSide + " done" + std::string(61, ' ') + kSide);
  EXPECT_EQ(Row(screen, 21), kBottomLine);

  // The archive box after that reaches row 24, whose line end scrolls the
  // window: everything moves up one row and row 24 is left blank.
  console.OpenBox("Create Archive with Julian Date");
  // The counters keep the rows used for drawing, 24 and 23, while the scroll has moved the bottom
  // line to row 23 and the message row to 22.
  EXPECT_EQ(rows.box_row, 24);
  EXPECT_EQ(rows.message_row, 23);
  EXPECT_EQ(Row(screen, 15), kTop + kLine + " Creating Output " + Repeat(kLine, 48) + kTopEnd);
  EXPECT_EQ(Row(screen, 20), kBottomLine);
  EXPECT_EQ(Row(screen, 21), kTop + kLine + " Create Archive with Julian Date " + Repeat(kLine, 32) + kTopEnd);
  EXPECT_EQ(Row(screen, 22), kSideLine);
  EXPECT_EQ(Row(screen, 23), kBottomLine);
  EXPECT_EQ(Row(screen, 24), "");
}

TEST(ConsoleTest, SavedPageComesBackWhole) {
  TextScreen screen;
  FakeClock clock;
  Console console(screen, clock);
  console.DrawBox("Create Archive with Julian Date", 4, 1);
  console.ShowMessage(5, "Loading PACKER");
  const std::vector<std::string> before = {Row(screen, 4), Row(screen, 5), Row(screen, 6)};
  const std::optional<TextPage> page = console.SaveTextPage();
  // An assertion that ends the test, since the lines below dereference page.
  ASSERT_TRUE(page.has_value());
  // Cells run row by row from index 0, so row 5, column 1 is at (5 - 1) * kColumns. The low byte
  // is the character and the high byte its attribute, here 0x3EBA.
  EXPECT_EQ((*page)[4 * TextScreen::kColumns] & 0xFF, 0xBA) << "row 5, column 1: the side frame";
  EXPECT_EQ((*page)[4 * TextScreen::kColumns] >> 8, 0x3E) << "in 14 on 3";

  screen.SetColor({.foreground = 7, .background = 0});
  screen.Clear();
  screen.Print({"PACKER 1.0 scribbling over the screen"});
  EXPECT_TRUE(console.RestoreTextPage(*page));
  EXPECT_EQ((std::vector<std::string>{Row(screen, 4), Row(screen, 5), Row(screen, 6)}), before);
  // Restoring also brings back the rows that were blank when the page was saved, so the text
  // printed on row 1 is gone.
  EXPECT_EQ(Row(screen, 1), "");
  EXPECT_EQ(screen.At(5, 1).attribute, 0x3E);
}

}  // namespace
}  // namespace quorvane::testing
