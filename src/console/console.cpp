// The elements of the progress screen, drawn through the console.
#include "console/console.h"

#include "util/numbers.h"
#include "util/product.h"
#include "util/strings.h"

namespace quorvane {
namespace {

constexpr float kSecondsPerDay = 86400.0f;
// Where the elapsed seconds stand, and their colours.
constexpr int kSecondsColumn = 69;
constexpr TextColors kSecondsColors{.foreground = 15, .background = 0};

// Width is the length the title line is padded to, not a limit: a longer text keeps its full
// length. The background is not held here because ShowTitleLine uses 0 for every variant.
struct VariantLayout {
  int foreground;
  int leading_blanks;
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
  // Reached only by a value outside the enumerators. With no default label in the switch, a
  // compiler can still warn when a new variant has no case.
  return {15, 1, 70, false};
}

// BoxTopLine into line, which keeps its room.
void BuildBoxTopLine(std::string_view title, std::string& line) {
  // The corner comes after these 67 characters, which makes 68 as in the side and bottom lines.
  // The title has 4 characters around it, so one of 10 gets 53 fill characters, and one over 63
  // pushes the corner to the right.
  constexpr std::size_t kFilledTo = 67;
  // The line is overwritten before the title is appended, so title must not be a view into line.
  line.assign("\xC9\xCD ").append(title).append(" ");
  if (line.size() < kFilledTo) line.resize(kFilledTo, '\xCD');
  line.append("\xBB");
}

}  // namespace

std::string TitleLineText(TitleVariant variant) {
  VariantLayout layout = LayoutOf(variant);
  std::string text = std::string(static_cast<std::size_t>(layout.leading_blanks), ' ') + kTitleLineText +
                     (layout.spaced_address ? kMakerAddressSpaced : kMakerAddress);
  // Without the test, resize would cut a text longer than the width.
  if (text.size() < layout.width) text.resize(layout.width, ' ');
  return text;
}

std::string BoxTopLine(std::string_view title) {
  std::string line;
  BuildBoxTopLine(title, line);
  return line;
}

const std::string& BoxSideLine() {
  static const std::string line = "\xBA" + std::string(66, ' ') + "\xBA";
  return line;
}

const std::string& BoxBottomLine() {
  static const std::string line = "\xC8" + std::string(66, '\xCD') + "\xBC";
  return line;
}

std::string PercentageText(long long percent) {
  return "Processing is now " + TrimLeft(IntegerText(percent)) + "% completed";
}

// Uses the colours in force, so callers set kFrameColors first.
void Console::WriteFrameLine(int row, std::string_view line) {
  screen_.Locate(row, 1);
  screen_.PrintLine({line});
}

// Until this is called the timer is 0, and elapsed seconds would count from midnight.
void Console::StartTimer() { phase_timer_ = SecondsSinceMidnight(clock_.Now()); }

// The variant's value indexes title_lines_, so a new enumerator needs kTitleVariants raised too.
// The variant's colour stays in force afterwards.
void Console::ShowTitleLine(TitleVariant variant) {
  screen_.SetColor({.foreground = LayoutOf(variant).foreground, .background = 0});
  screen_.Locate(1, 1);
  // Shown again for every report file: made once per variant.
  std::optional<std::string>& text = title_lines_[static_cast<std::size_t>(variant)];
  if (!text) text = TitleLineText(variant);
  screen_.PrintLine({*text});
}

const std::string& Console::TopLine(std::string_view title) {
  // The feed box is drawn again for every report file, with the same title.
  if (top_line_.empty() || top_line_title_ != title) {
    BuildBoxTopLine(title, top_line_);
    top_line_title_.assign(title);
  }
  return top_line_;
}

// With top_row 5 and side_rows 3, the sides are on rows 6 to 8 and the bottom on row 9. The
// counters in boxes_ are not moved.
void Console::DrawBox(std::string_view title, int top_row, int side_rows) {
  screen_.SetColor(kFrameColors);
  WriteFrameLine(top_row, TopLine(title));
  for (int i = 1; i <= side_rows; ++i) WriteFrameLine(top_row + i, BoxSideLine());
  WriteFrameLine(top_row + side_rows + 1, BoxBottomLine());
  screen_.SetColor(kMessageColors);
}

// The braces select the initializer_list overload; without them this would call itself without
// end.
void Console::ShowMessage(int row, std::string_view text) { ShowMessage(row, {text}); }

void Console::ShowMessage(int row, std::initializer_list<std::string_view> items) {
  screen_.Locate(row, 3);
  screen_.PrintLine(items);
}

void Console::ShowPercentage(int row, Percent percent) {
  screen_.Locate(row, 3);
  // The same wording as PercentageText, split into print items; the two must be changed together.
  screen_.PrintLine({"Processing is now ", TrimLeft(IntegerText(percent.value)) + "%", " completed"});
}

void Console::ShowElapsedSeconds(int row) {
  float now = SecondsSinceMidnight(clock_.Now());
  // The time of day starts again at midnight; a phase lasts far less than a
  // day, so a reading below the timer's means the night's run crossed it.
  if (now < phase_timer_) now += kSecondsPerDay;
  const float elapsed = static_cast<float>(Floor(static_cast<double>(now - phase_timer_)));
  // The variable now cannot be stored instead: after midnight it may hold 86420, and the next
  // reading would seem to have crossed midnight again.
  phase_timer_ = SecondsSinceMidnight(clock_.Now());
  screen_.SetColor(kSecondsColors);
  screen_.Locate(row, kSecondsColumn);
  screen_.PrintLine({NumberItem(elapsed), "Sec"});
  screen_.Settle();
}

// From box_row 4, the lines go to rows 5, 6 and 7, and message_row becomes 6.
void Console::OpenBox(std::string_view title) {
  screen_.SetColor(kFrameColors);
  WriteFrameLine(++boxes_.box_row, TopLine(title));
  WriteFrameLine(++boxes_.box_row, BoxSideLine());
  WriteFrameLine(++boxes_.box_row, BoxBottomLine());
  boxes_.message_row = boxes_.box_row - 1;
  boxes_.message_row_set = true;
  screen_.SetColor(kMessageColors);
}

// From box_row 7, the side line goes to row 8 and the bottom to row 9; row 7 itself is left as it
// is.
void Console::ExtendBox(std::string_view message) {
  screen_.SetColor(kFrameColors);
  WriteFrameLine(++boxes_.box_row, BoxSideLine());
  WriteFrameLine(++boxes_.box_row, BoxBottomLine());
  screen_.SetColor(kMessageColors);
  boxes_.message_row = boxes_.box_row - 1;
  boxes_.message_row_set = true;
  ShowMessage(boxes_.message_row, message);
}

void Console::RewriteMessageRow(std::string_view message) {
  screen_.SetColor(kFrameColors);
  // Steps back onto the message row, where the full side line wipes the old text, then forward
  // again, so box_row ends where it began.
  WriteFrameLine(--boxes_.box_row, BoxSideLine());
  WriteFrameLine(++boxes_.box_row, BoxBottomLine());
  screen_.SetColor(kMessageColors);
  boxes_.message_row = boxes_.box_row - 1;
  boxes_.message_row_set = true;
  ShowMessage(boxes_.message_row, message);
}

std::optional<TextPage> Console::SaveTextPage() const {
  TextPage page{};
  // A nonzero result means refusal, and the local page is then dropped.
  if (screen_.SaveTextPage(page.data(), 0) != 0) return std::nullopt;
  return page;
}

// Only the screen is put back; boxes_ keeps its present counters.
bool Console::RestoreTextPage(const TextPage& page) { return screen_.RestoreTextPage(page.data(), 0) == 0; }

}  // namespace quorvane
