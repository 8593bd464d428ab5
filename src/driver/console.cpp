// The elements of the progress screen.
#include "driver/console.h"

#include "util/numbers.h"
#include "util/product.h"
#include "util/strings.h"

namespace quorvane {
namespace {

// Builds the rows of the progress screen as code page 437 text and places them with Locate and
// PrintLine. For boxes drawn step by step, BoxRows carries the state between calls: BoxRow is the
// row of the last bottom line and MessageRow the row above it, so later calls need the object
// OpenBox filled. The box functions end with the message colours set, ready for the text that
// follows.
struct VariantLayout {
  int foreground;
  int leading_blanks;
  // Least length of the whole line, leading blanks included; a longer text is not cut.
  std::size_t width;
  bool spaced_address;
};

VariantLayout LayoutOf(TitleVariant variant) {
  switch (variant) {
    case TitleVariant::kFeedReading:
      return {9, 3, 71, false};
    case TitleVariant::kAreaSort:
      return {13, 3, 70, false};
    case TitleVariant::kCombine:
      return {4, 1, 69, false};
    case TitleVariant::kNodeSort:
      return {2, 1, 68, true};
    case TitleVariant::kOutput:
      return {15, 1, 70, false};
  }
  return {15, 1, 70, false};
}

void WriteFrameLine(TextScreen& screen, int row, const std::string& line) {
  screen.Locate(row, 1);
  // On row 24 this line end scrolls the window, so a frame line stays where it was put only on
  // rows 1 to 23.
  screen.PrintLine({line});
}

}  // namespace

std::string TitleLineText(TitleVariant variant) {
  VariantLayout layout = LayoutOf(variant);
  std::string text = std::string(static_cast<std::size_t>(layout.leading_blanks), ' ') + kTitleLineText +
                     (layout.spaced_address ? kMakerAddressSpaced : kMakerAddress);
  if (text.size() < layout.width) text.resize(layout.width, ' ');
  return text;
}

void ShowTitleLine(TextScreen& screen, TitleVariant variant) {
  screen.SetColor(LayoutOf(variant).foreground, 0);
  screen.Locate(1, 1);
  screen.PrintLine({TitleLineText(variant)});
}

std::string BoxTopLine(std::string_view title) {
  std::string line = "\xC9\xCD " + std::string(title) + " ";
  // A 10-character title takes 14 columns with its corner, bar and blanks, and gets 53 more bars.
  // The closing corner makes 68, the width of the other box lines; a title over 63 characters
  // pushes it further right.
  if (line.size() < 67) line.resize(67, '\xCD');
  return line + "\xBB";
}

std::string BoxSideLine() { return "\xBA" + std::string(66, ' ') + "\xBA"; }

std::string BoxBottomLine() { return "\xC8" + std::string(66, '\xCD') + "\xBC"; }

void DrawBox(TextScreen& screen, std::string_view title, int top_row, int side_rows) {
  screen.SetColor(kFrameForeground, kFrameBackground);
  WriteFrameLine(screen, top_row, BoxTopLine(title));
  for (int i = 1; i <= side_rows; ++i) WriteFrameLine(screen, top_row + i, BoxSideLine());
  WriteFrameLine(screen, top_row + side_rows + 1, BoxBottomLine());
  screen.SetColor(kMessageForeground, kMessageBackground);
}

// The braces pick the initializer_list overload; a bare text would call this function again
// without end.
void ShowMessage(TextScreen& screen, int row, std::string_view text) { ShowMessage(screen, row, {text}); }

void ShowMessage(TextScreen& screen, int row, std::initializer_list<std::string_view> items) {
  // Column 3 keeps the left frame intact. Only the cells under the new text change, so a shorter
  // message leaves the old one's tail.
  screen.Locate(row, 3);
  screen.PrintLine(items);
}

std::string PercentageText(long long percent) {
  return "Processing is now " + TrimLeft(IntegerText(percent)) + "% completed";
}

void ShowPercentage(TextScreen& screen, int row, long long percent) {
  screen.Locate(row, 3);
  screen.PrintLine({"Processing is now ", TrimLeft(IntegerText(percent)) + "%", " completed"});
}

void ShowElapsedSeconds(TextScreen& screen, Clock& clock, float& phase_timer, int row) {
  float now = SecondsSinceMidnight(clock.Now());
  // The time of day starts again at midnight; a phase lasts far less than a
  // day, so a reading below the timer's means the night's run crossed it.
  if (now < phase_timer) now += 86400.0f;
  // A timer of 86390 and a reading of 15 give 86415 - 86390 = 25 seconds; fractions are dropped.
  const float elapsed = static_cast<float>(Floor(static_cast<double>(now - phase_timer)));
  phase_timer = SecondsSinceMidnight(clock.Now());
  screen.SetColor(15, 0);
  screen.Locate(row, 69);
  screen.PrintLine({NumberItem(elapsed), "Sec"});
  screen.Settle();
}

void OpenBox(TextScreen& screen, std::string_view title, BoxRows& rows) {
  screen.SetColor(kFrameForeground, kFrameBackground);
  // With BoxRow 4 on entry, the top goes on row 5, the side on 6 and the bottom on 7; MessageRow
  // becomes 6.
  WriteFrameLine(screen, ++rows.BoxRow, BoxTopLine(title));
  WriteFrameLine(screen, ++rows.BoxRow, BoxSideLine());
  WriteFrameLine(screen, ++rows.BoxRow, BoxBottomLine());
  rows.MessageRow = rows.BoxRow - 1;
  rows.message_row_set = true;
  screen.SetColor(kMessageForeground, kMessageBackground);
}

void ExtendBox(TextScreen& screen, BoxRows& rows, std::string_view message) {
  screen.SetColor(kFrameForeground, kFrameBackground);
  WriteFrameLine(screen, ++rows.BoxRow, BoxSideLine());
  WriteFrameLine(screen, ++rows.BoxRow, BoxBottomLine());
  screen.SetColor(kMessageForeground, kMessageBackground);
  rows.MessageRow = rows.BoxRow - 1;
  rows.message_row_set = true;
  ShowMessage(screen, rows.MessageRow, message);
}

void RewriteMessageRow(TextScreen& screen, BoxRows& rows, std::string_view message) {
  screen.SetColor(kFrameForeground, kFrameBackground);
  // The blank side line wipes the old message first. BoxRow steps back and forward again, so 7
  // redraws rows 6 and 7 and stays 7.
  WriteFrameLine(screen, --rows.BoxRow, BoxSideLine());
  WriteFrameLine(screen, ++rows.BoxRow, BoxBottomLine());
  screen.SetColor(kMessageForeground, kMessageBackground);
  rows.MessageRow = rows.BoxRow - 1;
  rows.message_row_set = true;
  ShowMessage(screen, rows.MessageRow, message);
}

}  // namespace quorvane
