// Showing the virtual text screen on the operator's terminal: ANSI sequences,
// DOS colours, code page 437 glyphs in UTF-8, throttled redraws, and the
// plain-text final screen when standard output is a file or a pipe.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "screen/text_screen.h"
#include "util/cp437.h"

namespace quorvane {

// The glyph of a byte as UTF-8.
std::string_view Cp437Glyph(std::uint8_t byte);

// Bytes of code page 437 text as UTF-8, each byte as its glyph.
std::string Cp437ToUtf8(std::string_view bytes);

// The ANSI colour number (0-7, ANSI order: 1 red, 4 blue) of a DOS colour
// 0-15 with the bright bit dropped (DOS order: 1 blue, 4 red).
int AnsiColorOf(int dos_color);

// The select-graphic-rendition sequence for a cell attribute: DOS foreground
// 0-7 as 30-37 and 8-15 as the bright 90-97, background (bits 4-6) as 40-47;
// the blink bit is ignored.
std::string ColorSequence(std::uint8_t attribute);

// How the screen reaches standard output.
enum class TerminalMode {
  kColor,       // a terminal: drawn with cursor addressing and colours
  kMonochrome,  // a terminal, NO_COLOR set: drawn without colour sequences
  kFinalText,   // a file, a pipe, or a terminal that cannot address the cursor
                // (TERM=dumb): each page as plain text when it is cleared,
                // followed by a page break, and the final screen once at the
                // end
};

// A terminal with NO_COLOR set to anything but the empty string draws in
// monochrome; TERM=dumb cannot move the cursor, so it gets the final text.
TerminalMode ChooseTerminalMode(bool output_is_terminal, const std::optional<std::string>& no_color,
                                const std::optional<std::string>& term);

// What the line that ends each page but the last in the plain text of a run
// holds before its line end.
inline constexpr char kPageBreak = '\f';

// The final screen as plain UTF-8 text: rows 1 to 25, each ended by
// line_end (a line feed, or CR LF in a Windows log), blanks at the end of
// each row removed, empty rows at the end dropped. Empty when the whole
// screen is blank.
std::string FinalScreenText(const TextScreen& screen, std::string_view line_end = "\n");

// Draws the screen on a terminal as it changes. Redraws are throttled to at
// most one in kMinimumInterval seconds, so a run that writes a million status
// lines does not flood the terminal; a settled screen (the end of a phase,
// the end of the run) is drawn at once. Only cells that differ from what the
// terminal shows are sent, except after another program had the terminal.
class TerminalRenderer : public ScreenObserver {
 public:
  static constexpr double kMinimumInterval = 0.05;

  // Receives the bytes for the terminal, one call per draw.
  using Sink = std::function<void(std::string_view)>;
  // Seconds on a clock that never goes back.
  using Ticks = std::function<double()>;

  // The plain text ends its lines, the page breaks' included, in line_end:
  // the host's log line end, so that a log has one kind of line end.
  TerminalRenderer(TerminalMode mode, Sink sink, Ticks ticks, std::string_view line_end = "\n");
  // Leaves the terminal usable (colours reset, cursor shown) if Finish was
  // not reached, as when an exception unwinds past main's work. Without
  // colour, no colour sequence is sent here either.
  ~TerminalRenderer() override;
  TerminalRenderer(const TerminalRenderer&) = delete;
  TerminalRenderer& operator=(const TerminalRenderer&) = delete;

  void ScreenChanged(const TextScreen& screen) override;
  void ScreenSettled(const TextScreen& screen) override;
  // What is still to be drawn is drawn; then colours reset and the cursor
  // shown at the screen's cursor, so the other program starts on a clean
  // terminal.
  void ChildStarting(const TextScreen& screen) override;
  // The other program may have written anywhere: the whole screen is drawn
  // again, now.
  void ChildEnded(const TextScreen& screen) override;
  // Without a drawn screen, the page about to go is written as plain text,
  // followed by a line of one form feed (the page break that pagers and
  // printers know), so a scheduled run's log keeps every phase's boxes. A
  // blank page writes nothing.
  void ScreenClearing(const TextScreen& screen) override;

  // The end of the run, also after an error: on a terminal the last draw,
  // then colours reset and the cursor shown at the screen's cursor; otherwise
  // the final screen text. Does nothing the second time.
  void Finish(const TextScreen& screen);

  TerminalMode mode() const { return mode_; }
  // Whether the terminal currently needs restoring (cursor hidden, colours
  // set): true from the first draw until Finish or ChildStarting.
  bool terminal_taken() const { return taken_; }

 private:
  void Draw(const TextScreen& screen);
  void ReleaseTerminal(const TextScreen& screen);
  // The bytes that give the terminal back to the shell; without colour, no
  // colour reset either.
  std::string_view RestoreSequence() const;
  bool Drawn() const { return mode_ != TerminalMode::kFinalText; }

  TerminalMode mode_;
  Sink sink_;
  Ticks ticks_;
  std::string line_end_;
  std::array<Cell, TextScreen::kPageCells> shown_{};
  bool shown_valid_ = false;  // false: the terminal's contents are unknown
  bool pending_ = false;      // a change not yet drawn
  bool taken_ = false;
  bool finished_ = false;
  std::optional<double> last_draw_;
};

}  // namespace quorvane
