// The 80x25 colour text screen of the PC, held in memory: cells of a code
// page 437 byte and a colour attribute, four text pages, the cursor, the
// current colours and the text window of rows 1 to 24.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvane {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attribute = 0x07;  // foreground in bits 0-3, background in 4-6
};

class TextScreen;

// Something that shows the screen somewhere (a terminal). It is told of every
// change and decides itself how often to draw.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void ScreenChanged(const TextScreen& screen) = 0;
  // A phase has ended, or the run is over: draw now.
  virtual void ScreenSettled(const TextScreen& screen) = 0;
  // Another program is about to use the terminal: leave it clean, with the
  // cursor where the screen's cursor is.
  virtual void ChildStarting(const TextScreen& /*screen*/) {}
  // The other program has finished and may have written anywhere.
  virtual void ChildEnded(const TextScreen& /*screen*/) {}
  // The page is about to be blanked: what it shows now is gone afterwards.
  virtual void ScreenClearing(const TextScreen& /*screen*/) {}
};

// A pair of screen colours, named at each use so that the two cannot change
// places unseen.
struct TextColors {
  int foreground = 7;
  int background = 0;
};

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int kPages = 4;
  static constexpr int kWindowBottom = 24;
  static constexpr int kPageCells = kRows * kColumns;

  TextScreen();

  // Blanks every row in the current colours; the cursor goes to row 1, column 1.
  void Clear();
  // Rows 1 to 24 (the text window), columns 1 to 80; values outside are
  // brought inside, so that nothing is ever written on row 25.
  void Locate(int row, int column);
  // Foreground 0 to 15 on background 0 to 7 (a higher background loses bit 3).
  void SetColor(TextColors colors);

  // Print form on the screen: the items one after the other; an item that
  // does not fit the columns left on the row starts on the next row unless
  // the cursor is in column 1; an item longer than 80 columns runs on.
  void Print(std::initializer_list<std::string_view> items);
  // The same, then a line end.
  void PrintLine(std::initializer_list<std::string_view> items);
  // Moves to column 1 of the next row; on row 24 (or 25) rows 1 to 24 scroll
  // up by one and row 25 stays as it is.
  void LineEnd();

  int row() const { return row_; }
  // 81 right after a character was written in column 80.
  int column() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t attribute() const { return static_cast<std::uint8_t>((background_ << 4) | foreground_); }

  // Page 0 is the one shown.
  const Cell& At(int row, int column) const;
  // The 80 bytes of a row of page 0.
  std::string RowText(int row) const;
  // Every cell of page 0, row by row.
  const std::array<Cell, kPageCells>& Cells() const { return pages_[0]; }

  // Copies page 0 to 3 into buffer (kPageCells cells, character byte low,
  // attribute high) or back; -1, touching nothing, for any other page.
  int SaveTextPage(std::uint16_t* buffer, int page) const;
  int RestoreTextPage(const std::uint16_t* buffer, int page);

  void SetObserver(ScreenObserver* observer) { observer_ = observer; }
  ScreenObserver* observer() const { return observer_; }
  // Tells the observer to draw now.
  void Settle();

 private:
  // One print item: the wrap rule, then its bytes as cells.
  void PrintItem(std::string_view item);
  void Changed();
  Cell& CellAt(int page, int row, int column) { return pages_[page][(row - 1) * kColumns + (column - 1)]; }

  std::array<std::array<Cell, kPageCells>, kPages> pages_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace quorvane
