// The elements of the progress screen: the title line, framed boxes,
// messages, the progress percentage and the elapsed seconds. Each element is
// defined here once; the phases only call them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "dos/text_screen.h"
#include "host/clock.h"

namespace quorvane {

// The five timed phases, each with its own title-line variant and colour.
enum class TitleVariant { kFeedReading, kAreaSort, kCombine, kNodeSort, kOutput };

inline constexpr int kFrameForeground = 14;
inline constexpr int kFrameBackground = 3;
inline constexpr int kMessageForeground = 15;
inline constexpr int kMessageBackground = 3;

// The title line of a variant, leading and trailing blanks included.
std::string TitleLineText(TitleVariant variant);
// Writes the title line at row 1, column 1 in the variant's colour.
void ShowTitleLine(TextScreen& screen, TitleVariant variant);

// The three frame lines, 68 characters each.
std::string BoxTopLine(std::string_view title);
std::string BoxSideLine();
std::string BoxBottomLine();

// Draws a box from column 1: its top line at top_row, side_rows side lines
// below, then the bottom line, in 14 on 3; then sets 15 on 3 for messages.
void DrawBox(TextScreen& screen, std::string_view title, int top_row, int side_rows);

// A message at column 3 of a row, in the colours in force, then a line end.
void ShowMessage(TextScreen& screen, int row, std::string_view text);
// The same for a message of several print items: an item that does not fit
// in what is left of the row starts on the next one.
void ShowMessage(TextScreen& screen, int row, std::initializer_list<std::string_view> items);

// "Processing is now " + percent + "% completed" at column 3 of a row.
void ShowPercentage(TextScreen& screen, int row, long long percent);
std::string PercentageText(long long percent);

// Elapsed whole seconds since phase_timer at row, column 69, in 15 on 0,
// then phase_timer is taken anew from a second reading of the clock.
// The screen is drawn afterwards: a phase has ended.
void ShowElapsedSeconds(TextScreen& screen, Clock& clock, float& phase_timer, int row);

// The row counters of the boxes that the output, outbound and archive
// phases place one below the other.
struct BoxRows {
  int BoxRow = 0;                // the row of the last frame line drawn
  int MessageRow = 0;            // the row of the newest message
  bool message_row_set = false;  // no box extension or box has set MessageRow yet
};

// Top, side and bottom line on the three rows after BoxRow; MessageRow is
// the side line's row.
void OpenBox(TextScreen& screen, std::string_view title, BoxRows& rows);
// A side line and a new bottom line on the two rows after BoxRow, and the
// message in the side line.
void ExtendBox(TextScreen& screen, BoxRows& rows, std::string_view message);
// Blanks the current box's message row and writes the message there.
void RewriteMessageRow(TextScreen& screen, BoxRows& rows, std::string_view message);

}  // namespace quorvane
