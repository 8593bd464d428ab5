// Text as the run shows it on a terminal or writes it to a log: no byte that
// a terminal would obey as a control, and no byte that is not UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// What becomes of the line ends.
enum class LineEnds {
  kShown,  // LF and CR are control bytes like any other (a one-line message)
  kKept,   // LF and CR LF pass as they are (a program's output); a CR alone is shown
};

// The bytes of text, each that could reach a terminal as a control or does
// not belong to valid UTF-8 written as "\x" and two capital hex digits:
// the C0 bytes (tab included), DEL, the C1 range whether it comes as a byte
// of its own or as its UTF-8 form (C2 80 to C2 9F), lone continuation
// bytes, a sequence cut short or overlong, surrogates, code points past
// U+10FFFF and the bytes F5 to FF. Every other UTF-8 sequence passes as it
// is. A sequence that is not valid shows its first byte and is read again
// from the next one.
std::string PrintableText(std::string_view text, LineEnds line_ends = LineEnds::kShown);

// PrintableText over bytes that arrive in pieces, as a program's output
// through a pipe: the pieces that Take and Finish return, joined, are what
// PrintableText gives of the whole stream, wherever it was cut.
class PrintableStream {
 public:
  explicit PrintableStream(LineEnds line_ends) : line_ends_(line_ends) {}

  // What can be shown of the stream so far. The end of a UTF-8 sequence
  // and a CR that the next piece may complete (or follow by LF) are held
  // back: at most three bytes.
  std::string Take(std::string_view piece);
  // What was held back, shown as the end of the stream; empty when nothing
  // was. The stream may go on afresh after it.
  std::string Finish();

 private:
  LineEnds line_ends_;
  std::string held_;
};

}  // namespace quorvane
