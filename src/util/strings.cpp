// Byte-string operations: parts, searching, case, blanks and byte order.
#include "util/strings.h"

#include "util/dos_error.h"

namespace quorvane {

std::string LeftPart(std::string_view text, long long n) {
  if (n < 0) throw RunError(DosError::kIllegalFunctionCall, "LeftPart");
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string RightPart(std::string_view text, long long n) {
  if (n < 0) throw RunError(DosError::kIllegalFunctionCall, "RightPart");
  if (static_cast<unsigned long long>(n) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<std::size_t>(n)));
}

long long FindText(long long start, std::string_view text, std::string_view pattern) {
  if (start < 1) throw RunError(DosError::kIllegalFunctionCall, "FindText");
  if (text.empty()) return 0;
  if (static_cast<unsigned long long>(start) > text.size()) return 0;
  if (pattern.empty()) return start;
  std::size_t at = text.find(pattern, static_cast<std::size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<long long>(at) + 1;
}

long long FindText(std::string_view text, std::string_view pattern) { return FindText(1, text, pattern); }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperCaseByte(c);
  return result;
}

std::string LowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerCaseByte(c);
  return result;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseByte(a[i]) != UpperCaseByte(b[i])) return false;
  }
  return true;
}

std::string TrimLeft(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Blanks(long long n) {
  if (n < 0) throw RunError(DosError::kIllegalFunctionCall, "Blanks");
  return std::string(static_cast<std::size_t>(n), ' ');
}

std::string CharOf(long long code) {
  if (code < 0 || code > 255) throw RunError(DosError::kIllegalFunctionCall, "CharOf");
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

namespace {

// The bytes of the UTF-8 character that begins text, 1 to 4; 0 when text
// does not begin with a whole well-formed one. The ranges are those of the
// well-formed sequences: the second byte's range depends on the first, so
// that overlong forms, surrogates and code points past U+10FFFF are none.
std::size_t Utf8CharacterLength(std::string_view text) {
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char second_lowest = 0x80;
  unsigned char second_highest = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_lowest = 0xA0;
    if (lead == 0xED) second_highest = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_lowest = 0x90;
    if (lead == 0xF4) second_highest = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < second_lowest || byte(1) > second_highest) return 0;
  for (std::size_t at = 2; at < length; ++at) {
    if (byte(at) < 0x80 || byte(at) > 0xBF) return 0;
  }
  return length;
}

void AddEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

std::string ErrorStreamText(std::string_view text) {
  // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
  constexpr unsigned char kC1Lead = 0xC2;
  constexpr unsigned char kLastC1Second = 0x9F;
  constexpr unsigned char kDel = 0x7F;
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t length = Utf8CharacterLength(text.substr(at));
    const bool c1 = length == 2 && c == kC1Lead && static_cast<unsigned char>(text[at + 1]) <= kLastC1Second;
    if (length == 0 || c < 0x20 || c == kDel) {
      // One byte at a time: the bytes after a broken character may begin a
      // whole one.
      AddEscaped(out, c);
      ++at;
    } else if (c1) {
      AddEscaped(out, c);
      AddEscaped(out, static_cast<unsigned char>(text[at + 1]));
      at += 2;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace quorvane
