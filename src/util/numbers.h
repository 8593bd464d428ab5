// Numbers as text and text as numbers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// Integer text form: a sign position (blank or "-") and the decimal digits,
// no leading zeros: 57 gives " 57", 0 gives " 0", -3 gives "-3".
std::string IntegerText(long long value);

// Upper-case hexadecimal digits of the value taken as unsigned 16-bit,
// without leading zeros: 255 gives "FF", 0 gives "0", -1 gives "FFFF".
std::string HexText(long long value);

// The fewest digits a hexadecimal text has: zeros fill the front.
enum class HexWidth : std::size_t {
  kBare = 1,  // no leading zeros
  kByte = 2,  // a byte: 10 gives "0A"
  kWord = 4,  // a 16-bit word: 250 gives "00FA"
};

// HexText with zeros in front up to the width; a value with more digits
// keeps them all (4096 as a byte is "1000").
std::string HexText(long long value, HexWidth at_least);

// Single text form: sign position, then the value rounded to 7 significant
// digits in the plain form (".05", "12") or the exponent form ("1E+07").
std::string SingleText(float value);

// A number as the print form writes it: its text form and one blank.
std::string NumberItem(long long value);
std::string NumberItem(float value);

// The number that text begins with: "&H" hex, "&O" or "&" + digit octal,
// otherwise decimal with optional fraction and E or D exponent; blanks, tabs
// and line-end bytes inside a decimal number are ignored. 0 when text does
// not begin with a number.
double NumberValue(std::string_view text);

// The value of text when it is one or more decimal digits and the value is
// at most limit (which must not be negative); nullopt for an empty text, any
// other byte (a sign, a blank) or a value above limit. Leading zeros count
// for nothing. Reading stops once the value passes limit, so no length of
// text overflows.
std::optional<long long> DigitsValue(std::string_view text, long long limit);

// Largest whole number not above value.
double Floor(double value);

// Nearest integer, a tie going to the even neighbour (2.5 gives 2, 3.5
// gives 4). Values beyond the range of long long are clamped to it; NaN is 0.
long long RoundToInteger(double value);

}  // namespace quorvane
