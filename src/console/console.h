// The progress screen as the phases see it: the title line, framed boxes,
// messages, the progress percentage, the elapsed seconds and the saved text
// page, all drawn through one console object that the driver hands to each
// phase. Each element is defined here once; the phases only call them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "host/clock.h"
#include "screen/text_screen.h"

namespace quorvane {

// The five timed phases, each with its own title-line variant and colour.
enum class TitleVariant { kFeedReading, kAreaSort, kCombine, kNodeSort, kOutput };
inline constexpr std::size_t kTitleVariants = 5;

inline constexpr TextColors kFrameColors{.foreground = 14, .background = 3};
inline constexpr TextColors kMessageColors{.foreground = 15, .background = 3};

// A share of the work done, 0 to 100: a type of its own so that it cannot
// take the place of the row it is shown on.
struct Percent {
  long long value = 0;
};

// The title line of a variant, leading and trailing blanks included.
std::string TitleLineText(TitleVariant variant);

// The three frame lines, 68 characters each.
std::string BoxTopLine(std::string_view title);
const std::string& BoxSideLine();
const std::string& BoxBottomLine();

// "Processing is now " + percent + "% completed".
std::string PercentageText(long long percent);

// The row counters of the boxes that the output, outbound and archive
// phases place one below the other.
struct BoxRows {
  int box_row = 0;               // the row of the last frame line drawn
  int message_row = 0;           // the row of the newest message
  bool message_row_set = false;  // no box extension or box has set message_row yet
};

// One saved text page: every cell, character byte low, attribute high.
using TextPage = std::array<std::uint16_t, TextScreen::kPageCells>;

class Console {
 public:
  // clock: read for the phase timer and the elapsed seconds only.
  Console(TextScreen& screen, Clock& clock) : screen_(screen), clock_(clock) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The screen itself, for what no element above covers.
  void Clear() { screen_.Clear(); }
  void Locate(int row, int column) { screen_.Locate(row, column); }
  void PrintLine(std::string_view text) { screen_.PrintLine({text}); }
  // The screen is drawn now.
  void Settle() { screen_.Settle(); }
  int row() const { return screen_.row(); }
  int column() const { return screen_.column(); }

  // Takes the phase timer from the clock (at start-up).
  void StartTimer();
  // Seconds since midnight when the timer was last taken.
  float phase_timer() const { return phase_timer_; }

  // Writes the title line at row 1, column 1 in the variant's colour.
  void ShowTitleLine(TitleVariant variant);
  // Draws a box from column 1: its top line at top_row, side_rows side lines
  // below, then the bottom line, in 14 on 3; then sets 15 on 3 for messages.
  void DrawBox(std::string_view title, int top_row, int side_rows);
  // A message at column 3 of a row, in the colours in force, then a line end.
  void ShowMessage(int row, std::string_view text);
  // The same for a message of several print items: an item that does not fit
  // in what is left of the row starts on the next one.
  void ShowMessage(int row, std::initializer_list<std::string_view> items);
  // PercentageText at column 3 of a row.
  void ShowPercentage(int row, Percent percent);
  // Elapsed whole seconds since the phase timer at row, column 69, in 15 on
  // 0, then the timer is taken anew from a second reading of the clock. The
  // screen is drawn afterwards: a phase has ended.
  void ShowElapsedSeconds(int row);

  // The row counters, which the boxes below move on.
  BoxRows& boxes() { return boxes_; }
  const BoxRows& boxes() const { return boxes_; }
  // Top, side and bottom line on the three rows after box_row; message_row
  // is the side line's row.
  void OpenBox(std::string_view title);
  // A side line and a new bottom line on the two rows after box_row, and the
  // message in the side line.
  void ExtendBox(std::string_view message);
  // Blanks the current box's message row and writes the message there.
  void RewriteMessageRow(std::string_view message);

  // The page shown, saved; nothing when the screen refuses.
  std::optional<TextPage> SaveTextPage() const;
  // Puts a saved page back; false when the screen refuses.
  bool RestoreTextPage(const TextPage& page);

 private:
  void WriteFrameLine(int row, std::string_view line);
  // BoxTopLine of title, kept from the last box drawn.
  const std::string& TopLine(std::string_view title);

  TextScreen& screen_;
  Clock& clock_;
  float phase_timer_ = 0.0f;
  BoxRows boxes_;
  // What the screen shows again and again, made once.
  std::array<std::optional<std::string>, kTitleVariants> title_lines_;
  std::string top_line_title_;
  std::string top_line_;
};

}  // namespace quorvane
