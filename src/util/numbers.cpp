// Numbers as text and text as numbers.
#include "util/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace quorvane {

// Converts integers and floats to text with a leading sign position, and parses text back into
// numbers. The formatters build digits by hand or from snprintf output, so the layout follows the
// rules here and not the library's. NumberValue is lenient and yields 0 for what it cannot read,
// whereas DigitsValue is strict and reports failure through nullopt. No function keeps state.
std::string IntegerText(long long value) {
  if (value < 0) {
    // Negate in unsigned arithmetic so the smallest value does not overflow.
    unsigned long long magnitude = 0ULL - static_cast<unsigned long long>(value);
    return "-" + std::to_string(magnitude);
  }
  return " " + std::to_string(value);
}

std::string HexText(long long value) { return HexText(value, HexWidth::kBare); }

std::string HexText(long long value, HexWidth at_least) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  constexpr unsigned kSixteenBits = 0xFFFFu;
  constexpr unsigned kDigitBits = 4;
  constexpr unsigned kDigitMask = 0xFu;
  // Only the low 16 bits survive, so 65536 gives "0".
  unsigned v = static_cast<unsigned>(static_cast<unsigned long long>(value) & kSixteenBits);
  std::string result;
  // The loop runs at least once, so that 0 still yields a digit. Digits come out lowest first.
  do {
    result.push_back(kDigits[v & kDigitMask]);
    v >>= kDigitBits;
  } while (v != 0);
  const auto min_digits = static_cast<std::size_t>(at_least);
  // The text is still reversed here, so zeros added at the back end up in front.
  if (result.size() < min_digits) result.resize(min_digits, '0');
  return std::string(result.rbegin(), result.rend());
}

std::string SingleText(float value) {
  if (std::isnan(value)) return " NaN";
  // Negative zero gets a blank, not a minus.
  std::string sign = std::signbit(value) && value != 0.0f ? "-" : " ";
  double magnitude = std::fabs(static_cast<double>(value));
  if (std::isinf(magnitude)) return sign + "Inf";
  if (magnitude == 0.0) return " 0";

  // The exact decimal expansion of the float (a float never needs more than
  // 112 significant digits), so that the eighth digit alone decides the
  // rounding: 5 or more rounds up, also on an exact tie.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.120e", magnitude);
  // buffer: d.ddd...de[+-]XX
  const char* exponent_mark = std::strchr(buffer, 'e');
  int exponent = std::atoi(exponent_mark + 1);
  std::string digits(1, buffer[0]);
  // Skips the point at buffer[1]; buffer[0] and buffer[2..7] are the seven digits kept, and
  // buffer[8] is the eighth.
  digits.append(buffer + 2, 6);
  if (buffer[8] >= '5') {
    // Carries the round-up leftwards through nines: 1299999 becomes 1300000. If all seven are
    // nines, the digits become 1000000 and the exponent rises by one.
    int at = 6;
    while (at >= 0 && digits[static_cast<std::size_t>(at)] == '9') digits[static_cast<std::size_t>(at--)] = '0';
    if (at < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[static_cast<std::size_t>(at)];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());
  // With trailing zeros gone, the value is the n digits read as a whole number, times 10 to the
  // power x. For 0.05 the digits are "5", exponent is -2, n is 1 and x is -2.
  const int x = exponent - (n - 1);

  std::string body;
  // The plain form needs at most seven places before the point and seven after it. 1000000 has x =
  // 6 and stays plain, while 10000000 has n + x = 8 and becomes "1E+07". 0.012345678 rounds to
  // 1234568 with x = -8, so it becomes "1.234568E-02".
  if (x >= -7 && x <= 7 && n + x <= 7) {
    if (x >= 0) {
      body = digits + std::string(static_cast<std::size_t>(x), '0');
    } else {
      const int after = -x;
      // The point falls inside the digits when there are more of them than decimal places: "125"
      // with x = -1 gives "12.5". Otherwise zeros fill the gap, as in ".05".
      if (n > after) {
        body = digits.substr(0, static_cast<std::size_t>(n - after)) + "." +
               digits.substr(static_cast<std::size_t>(n - after));
      } else {
        body = "." + std::string(static_cast<std::size_t>(after - n), '0') + digits;
      }
    }
  } else {
    body = digits.substr(0, 1);
    if (n > 1) body += "." + digits.substr(1);
    const int shown = x + n - 1;
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "E%c%02d", shown < 0 ? '-' : '+', shown < 0 ? -shown : shown);
    body += exp_text;
  }
  return sign + body;
}

std::string NumberItem(long long value) { return IntegerText(value) + " "; }

std::string NumberItem(float value) { return SingleText(value) + " "; }

static int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Larger than either base, so any other byte ends the digit loop in NumberValue.
  return 99;
}

double NumberValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  if (i < text.size() && text[i] == '&') {
    ++i;
    int base = 8;
    if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
      base = 16;
      ++i;
    } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
      ++i;
    } else if (!(i < text.size() && text[i] >= '0' && text[i] <= '9')) {
      return 0;
    }
    // Accumulating in a double means long digit runs do not wrap, and "&HFFFF" is 65535, not -1. A
    // prefix with no valid digit after it gives 0.
    double value = 0;
    for (; i < text.size() && DigitValue(text[i]) < base; ++i) value = value * base + DigitValue(text[i]);
    return value;
  }

  // Collect the bytes that make up the decimal number, skipping the ignored
  // ones, and hand the clean text to strtod.
  auto ignored = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  // Called before and after each digit, so "1 234" reads as 1234.
  auto skip = [&] {
    while (i < text.size() && ignored(text[i])) ++i;
  };
  std::string clean;
  skip();
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean.push_back(text[i++]);
  bool any_digit = false;
  for (skip(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, skip()) {
    clean.push_back(text[i]);
    any_digit = true;
  }
  if (i < text.size() && text[i] == '.') {
    clean.push_back('.');
    for (++i, skip(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, skip()) {
      clean.push_back(text[i]);
      any_digit = true;
    }
  }
  if (!any_digit) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // The exponent is gathered apart and joined only if it has a digit, so "5E" reads as 5.
    // Writing "e" also turns the D form into one strtod accepts.
    std::string exponent = "e";
    ++i;
    skip();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent.push_back(text[i++]);
    bool exp_digit = false;
    for (skip(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, skip()) {
      exponent.push_back(text[i]);
      exp_digit = true;
    }
    if (exp_digit) clean += exponent;
  }
  return std::strtod(clean.c_str(), nullptr);
}

std::optional<long long> DigitsValue(std::string_view text, long long limit) {
  if (text.empty()) return std::nullopt;
  constexpr long long kBase = 10;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // With limit 255, "255" passes its last step since 25 <= (255 - 5) / 10, but "256" fails since
    // 25 > 24. The test for a negative difference is needed because division truncates to zero:
    // limit 3 with digit 5 would otherwise pass.
    const long long digit = c - '0';
    // value * kBase + digit > limit, asked without overflowing.
    if (limit - digit < 0 || value > (limit - digit) / kBase) return std::nullopt;
    value = value * kBase + digit;
  }
  return value;
}

double Floor(double value) { return std::floor(value); }

long long RoundToInteger(double value) {
  if (std::isnan(value)) return 0;
  // Converting a double outside the range of long long is undefined, so the bounds sit slightly
  // inside it, and values beyond them go to the extremes.
  if (value >= 9.2e18) return std::numeric_limits<long long>::max();
  if (value <= -9.2e18) return std::numeric_limits<long long>::min();
  // nearbyint follows the current rounding mode; ties go to even under the default one.
  return static_cast<long long>(std::nearbyint(value));
}

}  // namespace quorvane
