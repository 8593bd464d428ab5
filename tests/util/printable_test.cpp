// Text as the run shows it: controls and bytes that are not UTF-8 as \xNN,
// valid UTF-8 as it is, line ends kept for a program's output, and the same
// result however a stream is cut into pieces.
#include "util/printable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

// Checks how PrintableText and PrintableStream turn raw bytes into text fit to show. One table
// gives each input with its two expected results, line ends kept or shown; it serves first for
// whole texts and then for the same texts cut into pieces, which must join to the same result. A
// further test follows a single stream call by call to see what it holds back and when it lets go.
// The last one has its own table for one-line messages.
struct Case {
  const char* description;
  // Texts with a NUL are built with an explicit length, since a plain literal would end at the
  // NUL.
  std::string text;
  // Only a LF, alone or right after a CR, counts as a line end. In CR CR LF the first CR is shown
  // as \x0D and the other two bytes pass.
  std::string kept;   // LineEnds::kKept
  // No line end is let through: each CR and LF becomes \x0D or \x0A.
  std::string shown;  // LineEnds::kShown
};

// Built by hand from the rules; where both columns agree the text holds no
// line end.
const std::vector<Case>& Cases() {
  // Built on the first call and shared by both tests. A broken sequence is shown byte by byte, and
  // the byte that broke it is judged afresh: after F0 9D, the ESC is escaped for its own sake and
  // "[H" stays. Some literals are split because a hex escape takes in all the hex digits that
  // follow, so the 2 of "2J" would join \x9B.
  static const std::vector<Case> cases = {
      {"empty", "", "", ""},
      {"plain ASCII", "  adding: 250-10.045 (deflated 60%)", "  adding: 250-10.045 (deflated 60%)",
       "  adding: 250-10.045 (deflated 60%)"},
      {"CSI by ESC", "A\x1B[2JB", "A\\x1B[2JB", "A\\x1B[2JB"},
      {"OSC retitling the terminal", "\x1B]0;T\x07", "\\x1B]0;T\\x07", "\\x1B]0;T\\x07"},
      {"C1 CSI as a byte of its own", std::string("250-10\x9B") + "2J.045", "250-10\\x9B2J.045", "250-10\\x9B2J.045"},
      {"C1 CSI in its UTF-8 form", std::string("\xC2\x9B") + "2J", "\\xC2\\x9B2J", "\\xC2\\x9B2J"},
      {"first and last C1 in UTF-8", "\xC2\x80\xC2\x9F", "\\xC2\\x80\\xC2\\x9F", "\\xC2\\x80\\xC2\\x9F"},
      {"BEL", "ding\x07", "ding\\x07", "ding\\x07"},
      {"NUL", std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
      {"tab and DEL", "a\tb\x7F", "a\\x09b\\x7F", "a\\x09b\\x7F"},
      {"valid UTF-8 of two, three and four bytes",
       "Z\xC3\xBCrich \xC2\xA0 \xE2\x82\xAC \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF",
       "Z\xC3\xBCrich \xC2\xA0 \xE2\x82\xAC \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF",
       "Z\xC3\xBCrich \xC2\xA0 \xE2\x82\xAC \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF"},
      {"code page 437 bytes are no UTF-8", "R\x8ESUM \xA0", "R\\x8ESUM \\xA0", "R\\x8ESUM \\xA0"},
      {"lone continuation bytes", "\x80\xBF", "\\x80\\xBF", "\\x80\\xBF"},
      {"a lead byte followed by no continuation", "\xC3(", "\\xC3(", "\\xC3("},
      {"overlong forms", "\xC0\xAF\xE0\x80\x80", "\\xC0\\xAF\\xE0\\x80\\x80", "\\xC0\\xAF\\xE0\\x80\\x80"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},
      {"bytes that open no sequence", "\xF5\xFF", "\\xF5\\xFF", "\\xF5\\xFF"},
      {"a sequence cut short by the end", "x\xE2\x82", "x\\xE2\\x82", "x\\xE2\\x82"},
      {"a sequence cut short by ASCII, which then counts", "\xF0\x9D\x1B[H", "\\xF0\\x9D\\x1B[H", "\\xF0\\x9D\\x1B[H"},
      {"CR LF and LF", "a\r\nb\n", "a\r\nb\n", "a\\x0D\\x0Ab\\x0A"},
      {"a CR alone, within and at the end", "50%\r60%\r", "50%\\x0D60%\\x0D", "50%\\x0D60%\\x0D"},
      {"CR CR LF", "\r\r\n", "\\x0D\r\n", "\\x0D\\x0D\\x0A"},
      {"LF CR", "\n\r", "\n\\x0D", "\\x0A\\x0D"},
  };
  return cases;
}

TEST(PrintableTextTest, ControlsAndBytesThatAreNoUtf8AreShown) {
  for (const Case& c : Cases()) {
    EXPECT_EQ(PrintableText(c.text, LineEnds::kKept), c.kept) << c.description;
    EXPECT_EQ(PrintableText(c.text, LineEnds::kShown), c.shown) << c.description;
    // Leaving out the second argument must mean LineEnds::kShown.
    EXPECT_EQ(PrintableText(c.text), c.shown) << c.description << ": line ends are shown unless kept";
  }
}

// What a stream gives in pieces, joined.
std::string InPieces(const std::vector<std::string>& pieces, LineEnds line_ends) {
  // One stream takes all the pieces, as it has to remember an unfinished sequence or CR from one
  // to the next.
  PrintableStream stream(line_ends);
  std::string out;
  for (const std::string& piece : pieces) out += stream.Take(piece);
  // Finish must come last: it gives out what is still held back. Without it, a text ending in E2
  // 82 would lose those two bytes.
  return out + stream.Finish();
}

TEST(PrintableStreamTest, CutAnywhereGivesWhatTheWholeGives) {
  for (const Case& c : Cases()) {
    for (LineEnds line_ends : {LineEnds::kKept, LineEnds::kShown}) {
      const std::string& whole = line_ends == LineEnds::kKept ? c.kept : c.shown;
      // Runs from 0 to the size inclusive, so an empty first or last piece is tried too.
      for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
        EXPECT_EQ(InPieces({c.text.substr(0, cut), c.text.substr(cut)}, line_ends), whole)
            << c.description << ", cut after byte " << cut;
      }
      std::vector<std::string> bytes;
      // A four-byte character is now held over three boundaries. The empty text gives no pieces,
      // so only Finish is called.
      for (char byte : c.text) bytes.emplace_back(1, byte);
      EXPECT_EQ(InPieces(bytes, line_ends), whole) << c.description << ", one byte at a time";
    }
  }
}

TEST(PrintableStreamTest, WhatThePieceBoundaryHoldsBackComesWithTheNextPiece) {
  PrintableStream stream(LineEnds::kKept);
  // E2 opens a three-byte character and 82 is a valid second byte, so both wait and only the text
  // before them comes out.
  EXPECT_EQ(stream.Take("adding: \xE2\x82"), "adding: ") << "the euro sign is not complete yet";
  EXPECT_EQ(stream.Take("\xAC ok\r"), "\xE2\x82\xAC ok") << "a CR waits for its LF";
  EXPECT_EQ(stream.Take("\n\x1B"), "\r\n\\x1B") << "an ESC needs nothing after it to be shown";
  EXPECT_EQ(stream.Take("[2J\xC2"), "[2J");
  // C2 9B is well-formed UTF-8 but stands for a C1 control, so both bytes are escaped once the
  // second has arrived.
  EXPECT_EQ(stream.Take("\x9B"), "\\xC2\\x9B");
  EXPECT_EQ(stream.Take("\xF0\x9D\x84"), "");
  EXPECT_EQ(stream.Finish(), "\\xF0\\x9D\\x84") << "the end of the stream shows what it cut short";
  // The first Finish emptied the stream, so a second has nothing to give and repeats nothing.
  EXPECT_EQ(stream.Finish(), "");
  EXPECT_EQ(stream.Take("\r"), "");
  // With no LF to follow, the waiting CR is a control like the others, even when line ends are
  // kept.
  EXPECT_EQ(stream.Finish(), "\\x0D");
  EXPECT_EQ(stream.Take("again\n"), "again\n") << "a finished stream goes on afresh";
}

// A one-line message, as standard error shows it, byte by byte.
TEST(PrintableTest, AMessageShowsNoRawControlOrBrokenCharacter) {
  // Hides the outer Case within this test. One expected text is enough, as the calls below leave
  // line ends at their default.
  struct Case {
    const char* description;
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain text", "File not found: CRUISE.CTL", "File not found: CRUISE.CTL"},
      {"empty", "", ""},
      {"C0 controls", "A\x1B[2J\x07\t\r\n", "A\\x1B[2J\\x07\\x09\\x0D\\x0A"},
      {"NUL", std::string("A\0B", 3), "A\\x00B"},
      {"DEL", "A\x7F", "A\\x7F"},
      {"C1 bytes alone",
       "\x9B"
       "2J\x80\x9F",
       "\\x9B2J\\x80\\x9F"},
      {"code page 437 letters above 127", "\x82\x90\xA0\xE9\xFF", "\\x82\\x90\\xA0\\xE9\\xFF"},
      // Code page 437 bytes that happen to make a UTF-8 character are
      // shown as that character.
      {"box drawing bytes of code page 437", "\xC9\xCD\xBB", "\\xC9\xCD\xBB"},
      {"UTF-8 of two bytes", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"UTF-8 of three bytes", "\xE2\x95\x94\xE2\x82\xAC", "\xE2\x95\x94\xE2\x82\xAC"},
      {"UTF-8 of four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"the highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
      {"no-break space, the first after the C1 controls", "\xC2\xA0", "\xC2\xA0"},
      {"a C1 control in UTF-8",
       "\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},
      {"the first C1 control in UTF-8", "\xC2\x80", "\\xC2\\x80"},
      {"a lead byte at the end", "A\xC3", "A\\xC3"},
      {"a lead byte before a plain byte",
       "\xC3"
       "A",
       "\\xC3A"},
      {"three-byte character cut short", "\xE2\x95", "\\xE2\\x95"},
      {"cut short, then a whole character", "\xE2\xC3\xA9", "\\xE2\xC3\xA9"},
      {"a stray continuation byte", "\xA9", "\\xA9"},
      {"overlong two bytes", "\xC0\xAF\xC1\xBF", "\\xC0\\xAF\\xC1\\xBF"},
      {"overlong three bytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", "\\xF0\\x8F\\xBF\\xBF"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"the last before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"bytes that begin no character", "\xF5\xF8\xFE", "\\xF5\\xF8\\xFE"},
      {"a backslash stays", "NODIR\\WEEKLY.CTL", "NODIR\\WEEKLY.CTL"},
  };
  // In C9 CD BB, CD cannot continue C9, so C9 is escaped; CD BB is then a valid pair and stays. E2
  // C3 A9 goes the same way. Surrogates, overlong forms and values past U+10FFFF are escaped
  // although their bytes have the shape of a sequence. A backslash is not doubled, so the result
  // is for reading, not for turning back into bytes.
  for (const Case& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.description;
}

}  // namespace
}  // namespace quorvane
