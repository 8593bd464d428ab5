// Numbers as text (integer and single text forms, hexadecimal) and text as
// numbers (NumberValue), with the rounding rules.
#include "util/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace quorvane {
namespace {

// Checks both directions between numbers and text. Going out, a number that is not negative starts
// with a blank in place of the sign, hexadecimal shows the low 16 bits, and a float is rounded to
// seven digits. Coming in, DigitsValue refuses a text that is not all digits, while NumberValue
// takes what it can read and gives 0 if that is nothing. The last test fixes the rounding to
// integers.
TEST(NumbersTest, IntegerText) {
  struct Case {
    long long value;
    const char* expected;
  } cases[] = {
      {57, " 57"},       {0, " 0"},          {-3, "-3"},
      {40000, " 40000"}, {-40000, "-40000"}, {std::numeric_limits<long long>::min(), "-9223372036854775808"},
  };
  // The smallest long long has no positive counterpart, so changing its sign before the digits are
  // formed would overflow.
  for (const Case& c : cases) EXPECT_EQ(IntegerText(c.value), c.expected) << c.value;
  EXPECT_EQ(NumberItem(57LL), " 57 ") << "a printed number is followed by one blank";
  EXPECT_EQ(NumberItem(-3LL), "-3 ");
}

TEST(NumbersTest, HexText) {
  struct Case {
    long long value;
    const char* expected;
  } cases[] = {
      {255, "FF"},    {0, "0"},         {-1, "FFFF"}, {65535, "FFFF"}, {65536, "0"},
      {4096, "1000"}, {-32768, "8000"}, {250, "FA"},  {10, "A"},
  };
  // Values count modulo 65536: -1 becomes FFFF, -32768 becomes 8000, and 65536 itself becomes 0.
  for (const Case& c : cases) EXPECT_EQ(HexText(c.value), c.expected) << c.value;
}

TEST(NumbersTest, HexTextWithZerosInFront) {
  struct Case {
    long long value;
    // The width is a minimum, applied to what the low 16 bits hold: 65536 as a word gives 0000,
    // while 4096 as a byte keeps all four digits, 1000.
    HexWidth at_least;
    const char* expected;
  } cases[] = {
      {250, HexWidth::kWord, "00FA"},   {0, HexWidth::kWord, "0000"},    {-1, HexWidth::kWord, "FFFF"},
      {65536, HexWidth::kWord, "0000"}, {10, HexWidth::kByte, "0A"},     {31, HexWidth::kByte, "1F"},
      {0, HexWidth::kByte, "00"},       {4096, HexWidth::kByte, "1000"}, {0, HexWidth::kBare, "0"},
      {255, HexWidth::kBare, "FF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexText(c.value, c.at_least), c.expected)
        << c.value << " in at least " << static_cast<std::size_t>(c.at_least) << " digits";
  }
}

TEST(NumbersTest, DigitsValue) {
  constexpr long long kMost = std::numeric_limits<long long>::max();
  struct Case {
    const char* description;
    std::string text;
    // The limit is inclusive: with 86400, the text 86400 passes and 86401 gives nullopt.
    long long limit;
    std::optional<long long> value;
  } cases[] = {
      {"digits", "4711", kMost, 4711},
      {"zero", "0", kMost, 0},
      {"leading zeros count for nothing", "0005", 10, 5},
      {"exactly the limit", "86400", 86400, 86400},
      {"one above the limit", "86401", 86400, std::nullopt},
      {"limit 0", "0", 0, 0},
      {"limit 0, a digit above it", "5", 0, std::nullopt},
      {"empty", "", kMost, std::nullopt},
      {"a sign", "-1", kMost, std::nullopt},
      {"a plus sign", "+1", kMost, std::nullopt},
      {"a blank in front", " 5", kMost, std::nullopt},
      {"a blank behind", "5 ", kMost, std::nullopt},
      {"a letter", "5s", kMost, std::nullopt},
      {"the largest value", "9223372036854775807", kMost, kMost},
      {"one more overflows nothing", "9223372036854775808", kMost, std::nullopt},
      {"twenty digits", "99999999999999999999", kMost, std::nullopt},
      {"many zeros", std::string(10000, '0') + "7", kMost, 7},
  };
  // The value decides, not the length: 10,000 zeros before a 7 give 7, while 9223372036854775808,
  // one above the largest long long, gives nullopt. A check made only after the last digit was
  // added would come too late, as signed overflow is undefined.
  for (const Case& c : cases) EXPECT_EQ(DigitsValue(c.text, c.limit), c.value) << c.description;
}

TEST(NumbersTest, SingleText) {
  struct Case {
    const char* description;
    float value;
    const char* expected;
  } cases[] = {
      {"zero", 0.0f, " 0"},
      {"negative zero", -0.0f, " 0"},
      {"whole number", 3.0f, " 3"},
      {"negative whole number", -3.0f, "-3"},
      {"value below 1 begins with the point", 0.05f, " .05"},
      {"negative value below 1", -0.5f, "-.5"},
      {"point inside", 1.5f, " 1.5"},
      {"float noise rounded away", 123.456f, " 123.456"},
      {"seven digits stay plain", 1234567.0f, " 1234567"},
      {"trailing zeros of a whole number", 100.0f, " 100"},
      {"eighth digit rounds up", 12345678.0f, " 1.234568E+07"},
      {"exact tie rounds up, not to even", 12345665.0f, " 1.234567E+07"},
      {"tie at 2^24 - 1", 16777215.0f, " 1.677722E+07"},
      {"1E+07 is the first exponent form", 10000000.0f, " 1E+07"},
      {"small value in exponent form", 2.5e-8f, " 2.5E-08"},
      {"carry through nines to .01", 0.01f, " .01"},
      {"1E-07 still plain after the carry", 1e-7f, " .0000001"},
      {"beyond seven places after the point", 1.5e-7f, " 1.5E-07"},
      {"large exponent", 1e20f, " 1E+20"},
      {"largest float", std::numeric_limits<float>::max(), " 3.402823E+38"},
      {"negative exponent form", -2.5e-8f, "-2.5E-08"},
  };
  // A tie in the eighth digit rounds up: 12345665 gives 1.234567E+07, where rounding to even would
  // give 1.234566E+07. Floats hold whole numbers below 2^24 exactly, so the tie is real. The plain
  // form reaches to seven places after the point: 1E-07 fits as .0000001, but 1.5E-07 would need
  // eight.
  for (const Case& c : cases) EXPECT_EQ(SingleText(c.value), c.expected) << c.description;
  EXPECT_EQ(NumberItem(3.0f), " 3 ") << "elapsed seconds print between two blanks";
}

TEST(NumbersTest, NumberValue) {
  struct Case {
    const char* description;
    // A std::string with a given length can hold the NUL case. Its literal is split in two because
    // "\01" would be read as one octal escape, not as NUL and the digit 1.
    std::string text;
    double expected;
  } cases[] = {
      {"plain integer", "701", 701},
      {"stops at a letter", "12abc", 12},
      {"no number", "abc", 0},
      {"empty text", "", 0},
      {"leading blanks, tabs and LFs", "  \t\n42", 42},
      {"blanks inside are ignored", "1 2", 12},
      {"CR and LF inside are ignored", "1\r\n2", 12},
      {"blank after the sign", "- 5", -5},
      {"negative fraction", "-3.5", -3.5},
      {"plus sign", "+7", 7},
      {"fraction without integer part", ".5", 0.5},
      {"E exponent", "1E3", 1000},
      {"D exponent, small letter", "1d2", 100},
      {"negative exponent", "2.5e-1", 0.25},
      {"blanks around the exponent", "1 E 2", 100},
      {"E without digits", "1E", 1},
      {"E and sign without digits", "1E+", 1},
      {"second point ends the number", "1.2.3", 1.2},
      {"net of an address", "250/12", 250},
      {"zone of an address", "1:250", 1},
      {"sign alone", "-", 0},
      {"point alone", ".", 0},
      {"blanks only", "   ", 0},
      {"NUL is not a digit",
       std::string("\0"
                   "1",
                   2),
       0},
      {"hexadecimal", "&HFF", 255},
      {"hexadecimal, small letters", "&hff", 255},
      {"hexadecimal beyond 16 bits stays exact", "&H10000", 65536},
      {"hexadecimal without digits", "&H", 0},
      {"hexadecimal after blanks", " &H10", 16},
      {"octal with O", "&O17", 15},
      {"octal with o", "&o17", 15},
      {"octal with a digit", "&17", 15},
      {"octal stops at 8", "&18", 1},
      {"ampersand and a letter", "&X", 0},
      {"ampersand alone", "&", 0},
      {"no digit grouping", "40000", 40000},
  };
  // Reading stops at the first character that cannot continue the number and keeps what came
  // before: 1.2.3 gives 1.2, &18 gives 1, and 1E+ gives 1 because an exponent without digits is
  // dropped.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumberValue(c.text), c.expected) << c.description;
}

TEST(NumbersTest, FloorAndRoundToInteger) {
  struct Case {
    double value;
    long long rounded;
    double floor;
  } cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 3},
      {-2.5, -2, -3},
      {-3.5, -4, -4},
      {0.5, 0, 0},
      {1.5, 2, 1},
      {2.4999, 2, 2},
      {2.5001, 3, 2},
      {-0.4, 0, -1},
      {5, 5, 5},
      {100000.0, 100000, 100000},
      {-2.3, -2, -3},
      {2.7, 3, 2},
  };
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Floor goes down
  // below zero too, so -2.3 gives -3.
  for (const Case& c : cases) {
    EXPECT_EQ(RoundToInteger(c.value), c.rounded) << c.value;
    EXPECT_DOUBLE_EQ(Floor(c.value), c.floor) << c.value;
  }
  // A plain cast of NaN or of a value outside long long is undefined in C++, so the answers are
  // fixed here: NaN gives 0, and the others stop at the nearer end of the range.
  EXPECT_EQ(RoundToInteger(std::nan("")), 0);
  EXPECT_EQ(RoundToInteger(1e300), std::numeric_limits<long long>::max());
  EXPECT_EQ(RoundToInteger(-1e300), std::numeric_limits<long long>::min());
}

}  // namespace
}  // namespace quorvane
