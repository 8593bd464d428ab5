// Taking lines apart into words, by blanks or by the separators a caller
// names, and single-character edits.
#include "util/words.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
namespace {

// Words are numbered from 1, and a number outside 1 to the count gives an empty text, not an
// error: for "  alpha   beta " the numbers 0, -1 and 3 all give "". A real word holds at least one
// byte, so an empty result can't be mistaken for one.
TEST(WordsTest, NthWordAndWordCount) {
  const std::string spaced = "  alpha   beta ";
  const std::string tabbed = std::string("a\tb");
  struct Case {
    const char* description;
    std::string text;
    long long n;
    std::string word;
    long long count;
  } cases[] = {
      {"first word after leading blanks", spaced, 1, "alpha", 2},
      {"second word after a run of blanks", spaced, 2, "beta", 2},
      {"no third word", spaced, 3, "", 2},
      {"n of 0", spaced, 0, "", 2},
      {"negative n", spaced, -1, "", 2},
      {"a tab does not separate", tabbed, 1, tabbed, 1},
      {"word ending at the last byte", "x yz", 2, "yz", 2},
      {"empty text", "", 1, "", 0},
      {"blanks only", "    ", 1, "", 0},
      {"single blanks around two words", " a  b ", 2, "b", 2},
      {"commas belong to words", "1:250/12,2 X", 1, "1:250/12,2", 2},
      {"NUL and high bytes are word bytes", std::string("\x00\xE9 z", 4), 1, std::string("\x00\xE9", 2), 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NthWord(c.text, c.n), c.word) << c.description;
    EXPECT_EQ(WordCount(c.text), c.count) << c.description;
    // The one-pass split follows the same word rule as NthWord.
    const std::vector<std::string_view> words = Words(c.text);
    // This must stop the test on a mismatch, since the loop below indexes the split up to the
    // expected count and would read past the end of a shorter one.
    ASSERT_EQ(static_cast<long long>(words.size()), c.count) << c.description;
    for (long long k = 1; k <= c.count; ++k) {
      EXPECT_EQ(words[static_cast<std::size_t>(k - 1)], NthWord(c.text, k)) << c.description << ", word " << k;
    }
  }
}

TEST(WordsTest, SeparatorsChosenByTheCaller) {
  // Each byte given here parts words by itself; the two are not one separator of two bytes. So ",a
  // b;;c," gives "a b" and "c", and the empty stretches at the ends and between the semicolons
  // make no words.
  const WordSeparators commas(",;");
  // Where char is signed this byte has the value -1, so it must be matched as an unsigned byte;
  // its neighbour 0xFE has to stay part of a word.
  const WordSeparators high_byte("\xFF");
  const WordSeparators blank_built(" ");
  const WordSeparators blank_and_comma(" ,");
  struct Case {
    const char* description;
    // Held by reference, so each separator set has to outlive the table of cases.
    const WordSeparators& separators;
    std::string text;
    // The expected views point into string literals, which last for the whole program.
    std::vector<std::string_view> words;
  } cases[] = {
      {"blank only: a tab is a word byte", kBlankOnly, "ZIP\ta b", {"ZIP\ta", "b"}},
      // Blank-parted words are sought eight bytes at a time: words ending at
      // every place in and across those eight, and bytes one bit away from
      // a blank (0xA0, 0x21, 0x30, 0x60), are word bytes.
      {"blank only: words of 7, 8, 9 and 16 bytes",
       kBlankOnly,
       "1234567 12345678 123456789  1234567890ABCDEF",
       {"1234567", "12345678", "123456789", "1234567890ABCDEF"}},
      {"blank only: a word ending at the last byte of 16", kBlankOnly, "ABCDEFG 12345678", {"ABCDEFG", "12345678"}},
      {"blank only: bytes near a blank's bits",
       kBlankOnly,
       "\xA0\xA0!0`\xA0\xA0\xA0\xA0\xA0 \x80\x20\xFF",
       {"\xA0\xA0!0`\xA0\xA0\xA0\xA0\xA0", "\x80", "\xFF"}},
      {"blank only: a long run of blanks", kBlankOnly, "a" + std::string(20, ' ') + "b", {"a", "b"}},
      {"blank only when built so", blank_built, "A,B C", {"A,B", "C"}},
      {"blank and comma: not blank only", blank_and_comma, "A,B C", {"A", "B", "C"}},
      {"blank or tab: a tab parts", kBlankOrTab, "ZIP\ta b", {"ZIP", "a", "b"}},
      {"blank or tab: runs of both part like one", kBlankOrTab, "\t a \t\t b\t ", {"a", "b"}},
      {"blank or tab: other control bytes are word bytes", kBlankOrTab, "a\rb\fc\vd", {"a\rb\fc\vd"}},
      {"blank or tab: separators only", kBlankOrTab, " \t\t ", {}},
      {"blank or tab: empty text", kBlankOrTab, "", {}},
      {"other bytes: a blank is a word byte", commas, ",a b;;c,", {"a b", "c"}},
      {"a byte above 127 parts as its own",
       high_byte,
       "a\xFF"
       "b\xFE",
       {"a", "b\xFE"}},
  };
  // The whole split, the count, the numbered lookup and the cursor must all agree on the same
  // words for each row.
  for (const Case& c : cases) {
    EXPECT_EQ(Words(c.text, c.separators), c.words) << c.description;
    EXPECT_EQ(WordCount(c.text, c.separators), static_cast<long long>(c.words.size())) << c.description;
    for (std::size_t k = 0; k < c.words.size(); ++k) {
      EXPECT_EQ(NthWord(c.text, static_cast<long long>(k) + 1, c.separators), c.words[k])
          << c.description << ", word " << k + 1;
    }
    // For rows without words the loop above does nothing, so this asks for word 1 and is their
    // only check of the lookup.
    EXPECT_EQ(NthWord(c.text, static_cast<long long>(c.words.size()) + 1, c.separators), "")
        << c.description << ", no word after the last";
    WordCursor cursor(c.text, c.separators);
    for (std::string_view word : c.words) EXPECT_EQ(cursor.Next(), word) << c.description;
    EXPECT_EQ(cursor.Next(), "") << c.description << ", cursor at the end";
    // A second call past the end shows that the cursor neither starts over nor runs beyond the
    // text.
    EXPECT_EQ(cursor.Next(), "") << c.description << ", cursor stays at the end";
  }
}

// 40000 is above 32767, the largest signed 16-bit value; a count kept in such a type would wrap to
// -25536.
TEST(WordsTest, WordCountIsExactBeyondSixteenBits) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "w ";
  EXPECT_EQ(WordCount(text), 40000);
  // The text already ends in a blank, which adds no word to the count, so the appended text stands
  // apart as word 40001.
  EXPECT_EQ(NthWord(text + "last", 40001), "last");
}

// The replacement happens only when both the old and the new text are exactly one byte long;
// otherwise the target is left as it was. That keeps the length constant and lets positions in the
// target stay valid.
TEST(WordsTest, ReplaceChar) {
  struct Case {
    const char* description;
    std::string target;
    std::string from;
    std::string to;
    std::string expected;
  } cases[] = {
      {"slashes to dashes", "1/2/3", "/", "-", "1-2-3"},
      {"empty target", "", "/", "-", ""},
      {"empty from", "1/2", "", "-", "1/2"},
      {"two-byte from", "1/2", "/2", "-", "1/2"},
      {"empty to", "1/2", "/", "", "1/2"},
      {"two-byte to", "1/2", "/", "--", "1/2"},
      {"no cascade into a later replacement", "a-b/c", "/", "-", "a-b-c"},
      {"by itself", "a/b", "/", "/", "a/b"},
      {"length never changes", "///", "/", " ", "   "},
  };
  // The cases are not const because the call edits the target in place.
  for (Case& c : cases) {
    ReplaceChar(c.target, c.from, c.to);
    EXPECT_EQ(c.target, c.expected) << c.description;
  }
}

// Unlike the replacement, a longer second argument is accepted here and its first byte used: "abc"
// with "bc" loses only the b and becomes "ac". The bytes that remain close up in their old order.
TEST(WordsTest, RemoveChar) {
  struct Case {
    const char* description;
    std::string text;
    std::string ch;
    std::string expected;
  } cases[] = {
      {"hashes removed", "#ab#c#", "#", "abc"},
      {"only the first byte of ch counts", "abc", "bc", "ac"},
      {"all removed", "###", "#", ""},
      {"empty text", "", "#", ""},
      {"tabs stripped from a feed line", "ECHO\t1:150/1\t2", "\t", "ECHO1:150/12"},
      {"nothing to remove", "abc", "z", "abc"},
  };
  for (Case& c : cases) {
    RemoveChar(c.text, c.ch);
    EXPECT_EQ(c.text, c.expected) << c.description;
  }
}

}  // namespace
}  // namespace quorvane
