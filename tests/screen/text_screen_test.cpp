// The virtual text screen: the print form's wrap rule, scrolling of rows 1
// to 24, colours, cursor placement and the four text pages.
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// Runs TextScreen through its public calls and reads the result back as row text, single cells,
// cursor position and saved pages. Rows and columns count from 1, and most expectations rest on
// where the cursor stands after a print. Small tables and single scenes cover wrapping, scrolling,
// colours and pages. The last test instead replays prints on BytewiseScreen, a slow model written
// here, and compares its list of states with the one StateObserver collects from the real screen.
// For that to work, both must start from the same page, cursor and colours.
std::string Trimmed(const TextScreen& screen, int row) {
  std::string text = screen.RowText(row);
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the result is empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Fills rows 1 to 24 with their numbers (row 1 holds "R1" ...) and row 25
// with "STATUS", by way of a restored page, since the program never writes
// row 25 itself.
void FillNumberedRows(TextScreen& screen) {
  // A cell holds its character in the low byte and its attribute in the high byte: 0x0720 is a
  // blank (0x20) in attribute 0x07.
  std::vector<std::uint16_t> page(TextScreen::kPageCells, 0x0720);
  auto put = [&](int row, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      // The mask matters where char is signed: a byte above 127 would otherwise be sign-extended
      // and overwrite the attribute bits. Row 25 begins at index 24 * 80 = 1920.
      page[static_cast<std::size_t>((row - 1) * 80) + i] = static_cast<std::uint16_t>(0x0700 | (text[i] & 0xFF));
    }
  };
  for (int row = 1; row <= 24; ++row) put(row, "R" + std::to_string(row));
  put(25, "STATUS");
  // ASSERT_EQ returns from this helper only, which is why the helper must return void; the calling
  // test goes on after a failure.
  ASSERT_EQ(screen.RestoreTextPage(page.data(), 0), 0);
}

TEST(TextScreenTest, PrintWrapsWholeItemsAndRunsOnLongOnes) {
  // A whole item fits when its size is at most 81 minus the cursor column. Ten bytes from column
  // 71 fit (81 - 71 = 10) and leave the cursor at 81, meaning the row is full but no line end has
  // happened yet. From column 72 only 9 cells are free, so the item starts on row 6 and ends with
  // the cursor at column 11.
  struct Case {
    const char* description;
    int start_column;
    std::vector<std::string> items;
    std::vector<std::string> expected_rows;  // rows 5, 6, 7, trailing blanks removed
    int end_row;
    int end_column;
  } cases[] = {
      {"item fits after the cursor", 3, {"abc"}, {"  abc", "", ""}, 5, 6},
      {"items joined with nothing between", 1, {"ab", "cd", "ef"}, {"abcdef", "", ""}, 5, 7},
      {"item that exactly fills the row fits",
       71,
       {"0123456789"},
       {std::string(70, ' ') + "0123456789", "", ""},
       5,
       81},
      {"item one too long starts on the next row", 72, {"0123456789"}, {"", "0123456789", ""}, 6, 11},
      {"second item that does not fit moves down",
       1,
       {std::string(75, 'a'), "bcdefg"},
       {std::string(75, 'a'), "bcdefg", ""},
       6,
       7},
      {"item longer than 80 from column 1 runs on",
       1,
       {std::string(85, 'x')},
       {std::string(80, 'x'), "xxxxx", ""},
       6,
       6},
      {"item longer than 80 from column 5 starts on the next row and runs on",
       5,
       {std::string(90, 'y')},
       {"", std::string(80, 'y'), std::string(10, 'y')},
       7,
       11},
      {"empty item never moves the cursor", 80, {""}, {"", "", ""}, 5, 80},
      {"a row filled to column 80, then one more byte",
       1,
       {std::string(80, 'z'), "!"},
       {std::string(80, 'z'), "!", ""},
       6,
       2},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    // Row 5 is far enough from row 24 that none of the cases scrolls, so rows 5 to 7 show all that
    // was printed.
    screen.Locate(5, c.start_column);
    // Each item goes in a call of its own, so the wrap rule must work from the cursor the previous
    // call left, column 81 included.
    for (const std::string& item : c.items) screen.Print({item});
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Trimmed(screen, 5 + i), c.expected_rows[static_cast<std::size_t>(i)])
          << c.description << ", row " << 5 + i;
    EXPECT_EQ(screen.row(), c.end_row) << c.description;
    EXPECT_EQ(screen.column(), c.end_column) << c.description;
  }
}

TEST(TextScreenTest, LineEndAfterAFullRowMovesDownOnce) {
  TextScreen screen;
  screen.Locate(3, 1);
  // The 80 bytes leave the cursor at column 81 of row 3, and the line end then takes it to row 4.
  // Moving down as soon as column 80 was filled would put it on row 5.
  screen.PrintLine({std::string(80, '=')});
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(Trimmed(screen, 4), "");
}

TEST(TextScreenTest, LineEndOnRow24ScrollsRowsOneTo24AndLeavesRow25) {
  TextScreen screen;
  FillNumberedRows(screen);
  // The attribute is background * 16 + foreground, here 3 * 16 + 15 = 0x3F.
  screen.SetColor({.foreground = 15, .background = 3});
  screen.Locate(24, 1);
  // The text is written on row 24 first and the line end scrolls afterwards: "R1" is lost, "last"
  // moves up to row 23 and row 24 becomes blank, with the cursor still on it.
  screen.PrintLine({"last"});
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(Trimmed(screen, 1), "R2");
  EXPECT_EQ(Trimmed(screen, 22), "R23");
  EXPECT_EQ(Trimmed(screen, 23), "last");
  EXPECT_EQ(Trimmed(screen, 24), "");
  EXPECT_EQ(screen.At(24, 1).attribute, 0x3F) << "the new row is blanked in the colours in force";
  EXPECT_EQ(Trimmed(screen, 25), "STATUS");

  // A run-on past column 80 of row 24 scrolls as well.
  screen.Locate(24, 75);
  // Six cells are left from column 75 on and the item needs ten, so the line end comes before its
  // first byte. The scroll lifts "last" to row 22 and the blank row to 23, and the digits start at
  // column 1 of row 24.
  screen.Print({"0123456789"});
  EXPECT_EQ(Trimmed(screen, 24), "0123456789");
  EXPECT_EQ(Trimmed(screen, 23), "");
  EXPECT_EQ(Trimmed(screen, 25), "STATUS");
}

TEST(TextScreenTest, LocateStaysInsideTheTextWindow) {
  // Each coordinate is clamped on its own, rows to 1 to 24 and columns to 1 to 80. Row -100 with
  // column 1000 therefore becomes row 1, column 80.
  struct Case {
    const char* description;
    int row, column, expected_row, expected_column;
  } cases[] = {
      {"inside", 10, 40, 10, 40},  {"row 25 is outside the window", 25, 1, 24, 1},
      {"row 0", 0, 5, 1, 5},       {"column 0", 3, 0, 3, 1},
      {"column 81", 3, 81, 3, 80}, {"far out", -100, 1000, 1, 80},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.Locate(c.row, c.column);
    EXPECT_EQ(screen.row(), c.expected_row) << c.description;
    EXPECT_EQ(screen.column(), c.expected_column) << c.description;
  }
}

TEST(TextScreenTest, ColoursStayInForceUntilTheNextOne) {
  TextScreen screen;
  EXPECT_EQ(screen.At(1, 1).attribute, 0x07) << "light grey on black at start-up";
  screen.Locate(2, 1);
  screen.Print({"ab"});
  // Only cells written from here on take the new colours: "ab" in columns 1 and 2 keeps 0x07,
  // while "cd" and "ef" in columns 3 to 6 get 3 * 16 + 14 = 0x3E.
  screen.SetColor({.foreground = 14, .background = 3});
  screen.Print({"cd"});
  screen.PrintLine({"ef"});
  screen.SetColor({.foreground = 9, .background = 0});
  screen.Print({"g"});
  EXPECT_EQ(screen.At(2, 1).attribute, 0x07);
  EXPECT_EQ(screen.At(2, 3).attribute, 0x3E);
  EXPECT_EQ(screen.At(2, 6).attribute, 0x3E);
  EXPECT_EQ(screen.At(3, 1).attribute, 0x09);
  EXPECT_EQ(screen.At(3, 1).ch, 'g');
  // Background 11 is 1011 in binary; its low three bits give 3, hence 0x3F and not 0xBF.
  screen.SetColor({.foreground = 15, .background = 11});
  EXPECT_EQ(screen.attribute(), 0x3F) << "a background above 7 loses its blink bit";

  screen.SetColor({.foreground = 2, .background = 4});
  // Unlike a scroll, clearing reaches row 25 too, and it sends the cursor home to row 1, column 1.
  screen.Clear();
  EXPECT_EQ(screen.At(25, 80).attribute, 0x42) << "clearing blanks in the colours in force";
  EXPECT_EQ(screen.At(25, 80).ch, ' ');
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreenTest, EveryByteIsKeptInItsCell) {
  TextScreen screen;
  std::string all;
  // Puts 0x1B first and then 3, 6, 9 up to 237, so the row mixes control bytes such as tab with
  // text and bytes above 127.
  for (int byte = 0; byte < 80; ++byte) all.push_back(static_cast<char>(byte == 0 ? 0x1B : byte * 3));
  screen.Locate(1, 1);
  screen.Print({all});
  for (int column = 1; column <= 80; ++column) {
    // The cast to an unsigned byte keeps values above 127 from comparing as negative numbers where
    // char is signed.
    EXPECT_EQ(screen.At(1, column).ch, static_cast<std::uint8_t>(all[static_cast<std::size_t>(column - 1)]))
        << "column " << column;
  }
  EXPECT_EQ(screen.row(), 1) << "control bytes do not move the cursor";
}

TEST(TextScreenTest, PagesSaveAndRestore) {
  TextScreen screen;
  screen.SetColor({.foreground = 14, .background = 3});
  screen.Locate(7, 10);
  screen.PrintLine({"framed"});
  // The filler 0xABCD differs from what the screen holds, so a cell the save left out would show.
  std::vector<std::uint16_t> saved(TextScreen::kPageCells, 0xABCD);
  ASSERT_EQ(screen.SaveTextPage(saved.data(), 0), 0);
  // Row 7, column 10 is index 6 * 80 + 9 = 489.
  EXPECT_EQ(saved[6 * 80 + 9], 0x3E00 | 'f') << "character byte low, attribute high";
  EXPECT_EQ(saved[0], 0x0720);

  // Clearing and printing change the shown page, so the text found on row 7 afterwards can only
  // come from the restore.
  screen.Clear();
  screen.PrintLine({"the archiver's noise"});
  ASSERT_EQ(screen.RestoreTextPage(saved.data(), 0), 0);
  EXPECT_EQ(Trimmed(screen, 7), "         framed");
  EXPECT_EQ(Trimmed(screen, 1), "");
  EXPECT_EQ(screen.At(7, 10).attribute, 0x3E);

  // Pages 1 to 3 are memory of their own, never shown.
  std::vector<std::uint16_t> other(TextScreen::kPageCells, 0x1E41);
  ASSERT_EQ(screen.RestoreTextPage(other.data(), 3), 0);
  EXPECT_EQ(Trimmed(screen, 7), "         framed");
  std::vector<std::uint16_t> back(TextScreen::kPageCells, 0);
  ASSERT_EQ(screen.SaveTextPage(back.data(), 3), 0);
  EXPECT_EQ(back, other);
  ASSERT_EQ(screen.SaveTextPage(back.data(), 1), 0);
  EXPECT_EQ(back[0], 0x0720) << "an untouched page holds blanks";

  // The page numbers are 0 to 3. A refused save must leave the caller's buffer as it was, and a
  // refused restore must leave the shown page alone.
  for (int page : {-1, 4, 100}) {
    std::vector<std::uint16_t> buffer(TextScreen::kPageCells, 0x5555);
    EXPECT_EQ(screen.SaveTextPage(buffer.data(), page), -1) << "save page " << page;
    EXPECT_EQ(buffer, std::vector<std::uint16_t>(TextScreen::kPageCells, 0x5555)) << "save page " << page;
    EXPECT_EQ(screen.RestoreTextPage(buffer.data(), page), -1) << "restore page " << page;
    EXPECT_EQ(Trimmed(screen, 7), "         framed") << "restore page " << page;
  }
}

// Keeps the name of each callback in the order of arrival, so a test can check both what was
// reported and that nothing else was.
class RecordingObserver : public ScreenObserver {
 public:
  void ScreenChanged(const TextScreen&) override { events.push_back("changed"); }
  void ScreenSettled(const TextScreen&) override { events.push_back("settled"); }
  void ChildStarting(const TextScreen&) override { events.push_back("child starting"); }
  void ChildEnded(const TextScreen&) override { events.push_back("child ended"); }
  std::vector<std::string> events;
};

TEST(TextScreenTest, ObserverHearsOfChangesAndSettling) {
  TextScreen screen;
  RecordingObserver observer;
  screen.SetObserver(&observer);
  screen.Locate(2, 2);
  screen.SetColor({.foreground = 1, .background = 2});
  EXPECT_TRUE(observer.events.empty()) << "moving the cursor or changing colours shows nothing";
  screen.Print({"x"});
  EXPECT_EQ(observer.events, std::vector<std::string>{"changed"});
  screen.Settle();
  EXPECT_EQ(observer.events.back(), "settled");
  std::vector<std::uint16_t> page(TextScreen::kPageCells, 0x0720);
  // Emptied so that only the two restores below are judged.
  observer.events.clear();
  screen.RestoreTextPage(page.data(), 2);
  EXPECT_TRUE(observer.events.empty()) << "a page that is not shown";
  screen.RestoreTextPage(page.data(), 0);
  EXPECT_EQ(observer.events, std::vector<std::string>{"changed"});
}

// A page and its cursor as one string, to compare whole states.
std::string StateOf(const std::array<Cell, TextScreen::kPageCells>& cells, int row, int column) {
  std::string state;
  for (const Cell& cell : cells) {
    // The attribute goes in beside the character, so a cell with the right byte in the wrong
    // colour makes the states differ.
    state.push_back(static_cast<char>(cell.ch));
    state.push_back(static_cast<char>(cell.attribute));
  }
  // With the cursor in the string, a step that moves only the cursor is a state of its own.
  return state + "@" + std::to_string(row) + "," + std::to_string(column);
}

// The print rule taken one byte at a time, the way it reads: the whole
// page and the cursor after every step the observer is told of.
class BytewiseScreen {
 public:
  // Copies page, cursor and attribute, so the model starts where the real screen stands and then
  // goes its own way.
  explicit BytewiseScreen(const TextScreen& start)
      : cells_(start.Cells()), row_(start.row()), column_(start.column()), attribute_(start.attribute()) {}

  void Print(const std::vector<std::string>& items) {
    for (const std::string& item : items) {
      // An item too long for the rest of the row moves down whole, except from column 1, where
      // moving would gain no room. An empty item passes even at column 81, since 0 is not above 81
      // - 81.
      if (static_cast<int>(item.size()) > 81 - column_ && column_ != 1) LineEnd();
      for (char ch : item) {
        // The wrap waits for the next byte, so column_ may rest at 81. With 85 bytes from column
        // 1, 80 fill the row, then comes a line end and 5 more leave column_ at 6.
        if (column_ > 80) LineEnd();
        cells_[static_cast<std::size_t>((row_ - 1) * 80 + column_ - 1)] =
            Cell{static_cast<std::uint8_t>(ch), attribute_};
        ++column_;
      }
    }
    // One notice closes the whole call, however many items it had and even when they are all
    // empty; line ends on the way add their own.
    Notify();
  }
  void LineEnd() {
    if (row_ >= 24) {
      // Copying upwards in index order reads each cell before it is overwritten, as the source
      // lies 80 cells ahead. The last source is index 1919, so row 25 is not touched.
      for (std::size_t i = 0; i < 23 * 80; ++i) cells_[i] = cells_[i + 80];
      for (std::size_t i = 23 * 80; i < 24 * 80; ++i) cells_[i] = Cell{' ', attribute_};
    } else {
      ++row_;
    }
    column_ = 1;
    // Told after the cursor has moved, so the recorded state already stands at column 1.
    Notify();
  }

  std::vector<std::string> states;

 private:
  void Notify() { states.push_back(StateOf(cells_, row_, column_)); }

  std::array<Cell, TextScreen::kPageCells> cells_;
  int row_;
  int column_;
  std::uint8_t attribute_;
};

// Every state the screen is in when it tells its observer, with its cursor.
class StateObserver : public ScreenObserver {
 public:
  void ScreenChanged(const TextScreen& screen) override {
    // The state is copied during the call, because the screen goes on changing after it returns.
    states.push_back(StateOf(screen.Cells(), screen.row(), screen.column()));
  }
  void ScreenSettled(const TextScreen&) override {}
  std::vector<std::string> states;
};

// Cells are written a row's worth at a time; what the observer sees at each
// change, the wrapping and the scrolling must be those of one byte at a time,
// wherever the cursor stands and however long the items are.
TEST(TextScreenTest, PrintShowsWhatOneByteAtATimeWouldAtEveryChange) {
  // From row 1 these items never reach the bottom, from row 23 the first line end moves down and
  // the next scrolls, and from row 24 the first one scrolls.
  const int rows[] = {1, 23, 24};
  const int columns[] = {1, 2, 40, 79, 80, 81};
  // Sizes lie on and beside one and two full rows, where an error by one in the row-wise writing
  // would show.
  const std::size_t sizes[] = {0, 1, 2, 79, 80, 81, 159, 160, 161, 250};
  for (int row : rows) {
    for (int column : columns) {
      for (std::size_t first : sizes) {
        for (std::size_t second : {std::size_t{0}, std::size_t{3}, std::size_t{90}}) {
          TextScreen screen;
          FillNumberedRows(screen);
          screen.SetColor({.foreground = 14, .background = 3});
          // Column 81 is reached only by filling a row to its end.
          screen.Locate(row, column == 81 ? 1 : column);
          if (column == 81) screen.Print({std::string(80, '-')});
          // Taken after the filler row and before the observer is set, so neither list of states
          // contains the setup.
          BytewiseScreen expected(screen);
          StateObserver observer;
          screen.SetObserver(&observer);
          std::string a(first, 'a');
          // The letters repeat after 26 bytes, which does not divide 80, so neighbouring full rows
          // differ and a misplaced piece is noticed.
          for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>('a' + i % 26);
          const std::vector<std::string> items = {a, std::string(second, '#')};
          // Both items go in one call. On row 24, column 40, sizes 81 and 3 give three states: a
          // line end before the first item, one after its 80th byte, and the closing notice.
          screen.Print({items[0], items[1]});
          expected.Print(items);
          const std::string name = "row " + std::to_string(row) + " column " + std::to_string(column) + ", items of " +
                                   std::to_string(first) + " and " + std::to_string(second);
          EXPECT_EQ(observer.states.size(), expected.states.size()) << name;
          // Comparing inside EXPECT_TRUE keeps whole pages out of the failure message; the name
          // tells which case it was.
          EXPECT_TRUE(observer.states == expected.states) << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvane
