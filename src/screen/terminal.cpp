// Showing the virtual text screen on a terminal or as plain text.
#include "screen/terminal.h"

#include <algorithm>
#include <cstring>

#include "host/terminal_io.h"
#include "util/cp437.h"

namespace quorvane {
namespace {

std::string EncodeUtf8(char32_t code_point) {
  std::string out;
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
  return out;
}

struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (int byte = 0; byte < 256; ++byte)
      utf8[static_cast<std::size_t>(byte)] = EncodeUtf8(Cp437CodePoint(static_cast<std::uint8_t>(byte)));
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

std::string CursorTo(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// Blanks at the end of a row: a blank cell or a NUL, which shows as one.
bool ShowsBlank(std::uint8_t byte) { return byte == ' ' || byte == 0; }

// Whether a row of the screen holds what shown holds, cell for cell.
bool SameRow(const TextScreen& screen, const std::array<Cell, TextScreen::kPageCells>& shown, int row) {
  static_assert(sizeof(Cell) == 2, "a cell is its character and its attribute, nothing between");
  const std::size_t first = static_cast<std::size_t>(row - 1) * TextScreen::kColumns;
  return std::memcmp(&screen.Cells()[first], &shown[first], TextScreen::kColumns * sizeof(Cell)) == 0;
}

}  // namespace

std::string_view Cp437Glyph(std::uint8_t byte) { return Glyphs().utf8[byte]; }

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) out += Cp437Glyph(static_cast<std::uint8_t>(ch));
  return out;
}

int AnsiColorOf(int dos_color) {
  // DOS bits: 1 blue, 2 green, 4 red; ANSI bits: 1 red, 2 green, 4 blue.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[dos_color & 7];
}

std::string ColorSequence(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const int foreground_code = (foreground >= 8 ? 90 : 30) + AnsiColorOf(foreground);
  const int background_code = 40 + AnsiColorOf(background);
  return "\x1b[0;" + std::to_string(foreground_code) + ";" + std::to_string(background_code) + "m";
}

TerminalMode ChooseTerminalMode(bool output_is_terminal, const std::optional<std::string>& no_color,
                                const std::optional<std::string>& term) {
  if (!output_is_terminal) return TerminalMode::kFinalText;
  if (term && *term == "dumb") return TerminalMode::kFinalText;
  if (no_color && !no_color->empty()) return TerminalMode::kMonochrome;
  return TerminalMode::kColor;
}

std::string FinalScreenText(const TextScreen& screen, std::string_view line_end) {
  std::string text;
  std::string pending_rows;  // empty rows kept back until a row with text follows
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    int last = TextScreen::kColumns;
    while (last >= 1 && ShowsBlank(screen.At(row, last).ch)) --last;
    if (last == 0) {
      pending_rows += line_end;
      continue;
    }
    text += pending_rows;
    pending_rows.clear();
    for (int column = 1; column <= last; ++column) text += Cp437Glyph(screen.At(row, column).ch);
    text += line_end;
  }
  return text;
}

TerminalRenderer::TerminalRenderer(TerminalMode mode, Sink sink, Ticks ticks, std::string_view line_end)
    : mode_(mode), sink_(std::move(sink)), ticks_(std::move(ticks)), line_end_(line_end) {}

TerminalRenderer::~TerminalRenderer() {
  // Below the text window, where nothing of the run stands.
  if (taken_) sink_(std::string(RestoreSequence()) + host::kCursorBelowWindow);
}

std::string_view TerminalRenderer::RestoreSequence() const {
  return host::TerminalRestore(mode_ == TerminalMode::kColor);
}

void TerminalRenderer::ScreenChanged(const TextScreen& screen) {
  if (!Drawn() || finished_) return;
  pending_ = true;
  const double now = ticks_();
  if (last_draw_ && now - *last_draw_ < kMinimumInterval && now >= *last_draw_) return;
  Draw(screen);
}

void TerminalRenderer::ScreenSettled(const TextScreen& screen) {
  if (!Drawn() || finished_) return;
  if (pending_ || !shown_valid_) Draw(screen);
}

void TerminalRenderer::ChildStarting(const TextScreen& screen) {
  if (!Drawn() || finished_) return;
  if (pending_ || !shown_valid_) Draw(screen);
  ReleaseTerminal(screen);
}

void TerminalRenderer::ChildEnded(const TextScreen& screen) {
  if (!Drawn() || finished_) return;
  shown_valid_ = false;
  Draw(screen);
}

void TerminalRenderer::ScreenClearing(const TextScreen& screen) {
  if (Drawn() || finished_) return;
  std::string text = FinalScreenText(screen, line_end_);
  if (text.empty()) return;
  text += kPageBreak;
  text += line_end_;
  sink_(text);
}

void TerminalRenderer::Finish(const TextScreen& screen) {
  if (finished_) return;
  if (Drawn()) {
    if (pending_ || !shown_valid_) Draw(screen);
    ReleaseTerminal(screen);
  } else {
    std::string text = FinalScreenText(screen, line_end_);
    if (!text.empty()) sink_(text);
  }
  finished_ = true;
}

void TerminalRenderer::ReleaseTerminal(const TextScreen& screen) {
  std::string out;
  // The cursor goes where the screen's cursor is, so that whatever comes
  // next (the other program, the shell's prompt) starts there, as on DOS.
  out += CursorTo(screen.row(), std::min(screen.column(), TextScreen::kColumns));
  out += RestoreSequence();
  sink_(out);
  taken_ = false;
}

void TerminalRenderer::Draw(const TextScreen& screen) {
  const bool color = mode_ == TerminalMode::kColor;
  std::string out;
  out.reserve(shown_valid_ ? 256 : 16384);
  if (!taken_) {
    out += "\x1b[?25l\x1b[?7l";  // cursor hidden, no line wrap at column 80
    taken_ = true;
  }
  if (!shown_valid_) {
    if (color) out += "\x1b[0m";
    out += "\x1b[H\x1b[2J";
  }
  std::optional<std::uint8_t> current_attribute;
  int at_row = 0;
  int at_column = 0;  // where the terminal's cursor stands after our output
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    // Most draws change a row or two: a row the terminal shows as it is
    // costs one comparison.
    if (shown_valid_ && SameRow(screen, shown_, row)) continue;
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const std::size_t index =
          static_cast<std::size_t>(row - 1) * TextScreen::kColumns + static_cast<std::size_t>(column - 1);
      const Cell& cell = screen.Cells()[index];
      Cell& shown = shown_[index];
      const bool same = color ? (cell.ch == shown.ch && cell.attribute == shown.attribute) : cell.ch == shown.ch;
      // After a clear without colour the terminal holds blanks, nothing to send.
      const bool blank_after_clear = !color && !shown_valid_ && ShowsBlank(cell.ch);
      if ((shown_valid_ && same) || blank_after_clear) {
        shown = cell;
        continue;
      }
      if (row != at_row || column != at_column) out += CursorTo(row, column);
      if (color && current_attribute != cell.attribute) {
        out += ColorSequence(cell.attribute);
        current_attribute = cell.attribute;
      }
      out += Cp437Glyph(cell.ch);
      shown = cell;
      at_row = row;
      at_column = column + 1;
    }
  }
  shown_valid_ = true;
  pending_ = false;
  last_draw_ = ticks_();
  sink_(out);
}

}  // namespace quorvane
