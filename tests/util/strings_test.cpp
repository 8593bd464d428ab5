// String parts, searching, case, blanks, byte order and the calls that stop a
// run with "Illegal function call".
#include "util/strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "util/dos_error.h"

namespace quorvane {
namespace {

// Checks string helpers that work on bytes and not by a locale: parts, searching, blanks, case
// folding and comparison. Counts and positions are signed and positions start at 1, so a negative
// count or a start of 0 can reach the functions. The last test shows that they answer such values
// with a RunError, while the tests before it stay in the valid range and check results. No state
// passes between the tests.
TEST(StringsTest, LeftAndRightPart) {
  struct Case {
    const char* description;
    std::string text;
    long long n;
    std::string left;
    std::string right;
  } cases[] = {
      {"n of 0", "ABC", 0, "", ""},
      {"part of the text", "ABCDE", 2, "AB", "DE"},
      {"exactly the length", "ABC", 3, "ABC", "ABC"},
      {"beyond the length", "ABC", 5, "ABC", "ABC"},
      {"empty text", "", 4, "", ""},
      {"bytes kept as they are", std::string("\x00\xFF\x1A", 3), 2, std::string("\x00\xFF", 2),
       std::string("\xFF\x1A", 2)},
  };
  // A count beyond the length is cut down to it, so ABC with 5 gives ABC. The byte case passes
  // lengths to std::string, as a literal that begins with NUL would otherwise make an empty text.
  for (const Case& c : cases) {
    EXPECT_EQ(LeftPart(c.text, c.n), c.left) << c.description;
    EXPECT_EQ(RightPart(c.text, c.n), c.right) << c.description;
  }
}

TEST(StringsTest, FindText) {
  struct Case {
    const char* description;
    long long start;
    std::string text;
    std::string pattern;
    // Positions count from the front of the text even with a later start, so ABAB searched from 2
    // gives 3. As the first position is 1, 0 is free to mean no occurrence.
    long long expected;
  } cases[] = {
      {"first occurrence", 1, "250-12.QVL", ".", 7},
      {"occurrence at the start", 1, "ABAB", "AB", 1},
      {"search from a later start", 2, "ABAB", "AB", 3},
      {"start on the occurrence", 3, "ABAB", "AB", 3},
      {"no occurrence after start", 4, "ABAB", "AB", 0},
      {"not there at all", 1, "ABC", "X", 0},
      {"pattern longer than text", 1, "AB", "ABC", 0},
      {"empty pattern at start 1", 1, "ABC", "", 1},
      {"empty pattern at the last position", 3, "ABC", "", 3},
      {"empty pattern beyond the length", 4, "ABC", "", 0},
      {"empty text", 1, "", "A", 0},
      {"empty text and pattern", 1, "", "", 0},
      {"start far beyond the text", 1000, "ABC", "C", 0},
      {"case matters", 1, "abc", "B", 0},
  };
  // An empty pattern matches where the search starts, provided that this lies in the text: start 3
  // in ABC gives 3, start 4 gives 0, and an empty text gives 0 even at start 1.
  for (const Case& c : cases) EXPECT_EQ(FindText(c.start, c.text, c.pattern), c.expected) << c.description;
  EXPECT_EQ(FindText("XAX", "A"), 2) << "start 1 when omitted";
}

TEST(StringsTest, CaseTrimBlanksAndCharOf) {
  EXPECT_EQ(UpperCase(std::string("abz{`AZ09\x82\xE1", 11)), std::string("ABZ{`AZ09\x82\xE1", 11))
      << "only a to z change; code page 437 letters stay";
  EXPECT_EQ(TrimLeft("  \tx  "), "\tx  ") << "tabs are not blanks";
  EXPECT_EQ(TrimRight("  x\t  "), "  x\t");
  EXPECT_EQ(TrimLeft("    "), "");
  EXPECT_EQ(TrimRight("    "), "");
  EXPECT_EQ(TrimLeft(""), "");
  EXPECT_EQ(Blanks(0), "");
  EXPECT_EQ(Blanks(3), "   ");
  EXPECT_EQ(Blanks(40000).size(), 40000u) << "no 32,767-byte limit";
  // NUL is a character like the others here: the result is one byte long, not empty.
  EXPECT_EQ(CharOf(0), std::string(1, '\0'));
  EXPECT_EQ(CharOf(65), "A");
  EXPECT_EQ(CharOf(255), "\xFF");
}

TEST(StringsTest, AsciiCaseFold) {
  // Bytes next to the letters, those 0x20 apart from them, and code page 437
  // letters: a fold by bit 5 or by the C library's locale would change them.
  const std::string edges("@[`{\x00\x7F\x80\x82\x90\xE1\xFF", 11);
  struct Case {
    const char* description;
    std::string text;
    std::string upper;
    std::string lower;
  } cases[] = {
      {"letters", "aZ", "AZ", "az"},
      {"whole alphabet", "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
      {"digits and punctuation stay", "09.-/:", "09.-/:", "09.-/:"},
      {"bytes beside the letters and above 127 stay", edges, edges, edges},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCase(c.text), c.upper) << c.description;
    EXPECT_EQ(LowerCase(c.text), c.lower) << c.description;
  }

  struct Pair {
    const char* description;
    std::string a;
    std::string b;
    bool equal;
  } pairs[] = {
      {"same letters in other cases", "flatout.Bat", "FLATOUT.BAT", true},
      {"empty strings", "", "", true},
      {"different lengths", "ZIP", "ZIP.EXE", false},
      {"a prefix is not equal", "ZIP", "ZI", false},
      {"@ and ` are no pair of cases", "@", "`", false},
      {"[ and { are no pair of cases", "[", "{", false},
      {"code page 437 e and E with acute differ", "\x82", "\x90", false},
      {"high bytes equal to themselves", "\x82\xE1", "\x82\xE1", true},
      {"NUL bytes count", std::string("A\0", 2), "A", false},
      {"one byte differs", "ARC.EXE", "ARJ.EXE", false},
  };
  // Both orders are tried because a comparison that ran over the length of one side only would
  // find ZIP equal to ZIP.EXE one way round.
  for (const Pair& p : pairs) {
    EXPECT_EQ(EqualIgnoringCase(p.a, p.b), p.equal) << p.description;
    EXPECT_EQ(EqualIgnoringCase(p.b, p.a), p.equal) << p.description << ", swapped";
  }
}

TEST(StringsTest, ByteOrder) {
  struct Case {
    const char* description;
    std::string smaller;
    std::string larger;
  } cases[] = {
      {"capitals before small letters", "Z", "a"},         {"a proper prefix first", "ECHO", "ECHO2"},
      {"empty before anything", "", std::string(1, '\0')}, {"bytes above 127 after ASCII", "\x7F", "\x80"},
      {"high bytes compare unsigned", "\x80", "\xFF"},     {"first difference decides", "AB9", "AC0"},
      {"digits in byte order, not numeric", "10", "9"},
  };
  for (const Case& c : cases) {
    // Bytes count as 0 to 255: as a signed char, 0x80 would be -128 and come before 0x7F.
    EXPECT_TRUE(ByteLess(c.smaller, c.larger)) << c.description;
    EXPECT_FALSE(ByteLess(c.larger, c.smaller)) << c.description;
  }
  // std::sort needs a strict order, in which no element is less than itself; without it the
  // behaviour is undefined.
  EXPECT_FALSE(ByteLess("SAME", "SAME")) << "equal strings";
  std::vector<std::string> names = {"b", "\xE9", "B", "a", "A1", "A"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return ByteLess(a, b); });
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "B", "a", "b", "\xE9"}));
}

TEST(StringsTest, IllegalFunctionCalls) {
  struct Case {
    const char* description;
    // The calls are stored without being run, so that each one throws inside the try below.
    std::function<void()> call;
  } cases[] = {
      {"negative LeftPart", [] { LeftPart("ABC", -1); }},
      {"negative RightPart", [] { RightPart("ABC", -1); }},
      {"negative Blanks", [] { Blanks(-1); }},
      {"FindText start 0", [] { FindText(0, "ABC", "A"); }},
      {"CharOf above 255", [] { CharOf(256); }},
      {"CharOf below 0", [] { CharOf(-1); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      // Reached only when the call returns. ADD_FAILURE does not end the test, so the remaining
      // cases still run.
      ADD_FAILURE() << c.description << ": no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.error(), DosError::kIllegalFunctionCall) << c.description;
    }
  }
}

}  // namespace
}  // namespace quorvane
