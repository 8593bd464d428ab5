// The 80x25 colour text screen of the PC, held in memory.
#include "screen/text_screen.h"

#include <algorithm>

namespace quorvane {

TextScreen::TextScreen() { Clear(); }

void TextScreen::Clear() {
  if (observer_ != nullptr) observer_->ScreenClearing(*this);
  Cell blank{' ', attribute()};
  pages_[0].fill(blank);
  row_ = 1;
  column_ = 1;
  Changed();
}

void TextScreen::Locate(int row, int column) {
  row_ = std::clamp(row, 1, kWindowBottom);
  column_ = std::clamp(column, 1, kColumns);
}

void TextScreen::SetColor(TextColors colors) {
  foreground_ = colors.foreground & 0x0F;
  background_ = colors.background & 0x07;
}

void TextScreen::LineEnd() {
  if (row_ >= kWindowBottom) {
    auto& page = pages_[0];
    std::copy(page.begin() + kColumns, page.begin() + kWindowBottom * kColumns, page.begin());
    Cell blank{' ', attribute()};
    std::fill(page.begin() + (kWindowBottom - 1) * kColumns, page.begin() + kWindowBottom * kColumns, blank);
    row_ = kWindowBottom;
  } else {
    ++row_;
  }
  column_ = 1;
  Changed();
}

void TextScreen::PrintItem(std::string_view item) {
  const int left = kColumns - column_ + 1;
  if (static_cast<long long>(item.size()) > left && column_ != 1) LineEnd();
  const std::uint8_t colors = attribute();
  // A row's worth of cells at a time. A row filled to column 80 moves on
  // only when another byte comes, so the cursor can stand in column 81.
  while (!item.empty()) {
    if (column_ > kColumns) LineEnd();
    const std::size_t run = std::min(item.size(), static_cast<std::size_t>(kColumns - column_ + 1));
    Cell* cells = &CellAt(0, row_, column_);
    for (std::size_t i = 0; i < run; ++i) cells[i] = Cell{static_cast<std::uint8_t>(item[i]), colors};
    column_ += static_cast<int>(run);
    item.remove_prefix(run);
  }
}

void TextScreen::Print(std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) PrintItem(item);
  Changed();
}

void TextScreen::PrintLine(std::initializer_list<std::string_view> items) {
  Print(items);
  LineEnd();
}

const Cell& TextScreen::At(int row, int column) const {
  return pages_[0][(std::clamp(row, 1, kRows) - 1) * kColumns + (std::clamp(column, 1, kColumns) - 1)];
}

std::string TextScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= kColumns; ++column) text.push_back(static_cast<char>(At(row, column).ch));
  return text;
}

int TextScreen::SaveTextPage(std::uint16_t* buffer, int page) const {
  if (page < 0 || page >= kPages) return -1;
  const auto& cells = pages_[page];
  for (int i = 0; i < kPageCells; ++i) {
    buffer[i] = static_cast<std::uint16_t>(cells[i].ch | (cells[i].attribute << 8));
  }
  return 0;
}

int TextScreen::RestoreTextPage(const std::uint16_t* buffer, int page) {
  if (page < 0 || page >= kPages) return -1;
  auto& cells = pages_[page];
  for (int i = 0; i < kPageCells; ++i) {
    cells[i] = Cell{static_cast<std::uint8_t>(buffer[i] & 0xFF), static_cast<std::uint8_t>(buffer[i] >> 8)};
  }
  if (page == 0) Changed();
  return 0;
}

void TextScreen::Changed() {
  if (observer_ != nullptr) observer_->ScreenChanged(*this);
}

void TextScreen::Settle() {
  if (observer_ != nullptr) observer_->ScreenSettled(*this);
}

}  // namespace quorvane
