// Byte-string operations: parts, searching, case, blanks and byte order.
#include "util/strings.h"

#include "util/dos_error.h"

namespace quorvane {

// Provides byte-wise text helpers that return new strings and leave their input unchanged.
// Positions and counts are signed and positions are 1-based, so each function checks for bad
// values before converting to the unsigned, 0-based world of the standard library. Bad arguments
// throw RunError with the function's name as subject. Case folding rests on the two byte functions
// in the header.
std::string LeftPart(std::string_view text, long long n) {
  if (n < 0) throw RunError(DosError::kIllegalFunctionCall, "LeftPart");
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string RightPart(std::string_view text, long long n) {
  if (n < 0) throw RunError(DosError::kIllegalFunctionCall, "RightPart");
  // Must precede the subtraction below, which would wrap around for n above the length.
  if (static_cast<unsigned long long>(n) >= text.size()) return std::string(text);
  return std::string(text.substr(text.size() - static_cast<std::size_t>(n)));
}

long long FindText(long long start, std::string_view text, std::string_view pattern) {
  if (start < 1) throw RunError(DosError::kIllegalFunctionCall, "FindText");
  // Tested before the empty pattern, so an empty text gives 0 even when both are empty.
  if (text.empty()) return 0;
  if (static_cast<unsigned long long>(start) > text.size()) return 0;
  if (pattern.empty()) return start;
  // Shifts to 0-based and back: start 2 in "abab" for "ab" searches from index 1, finds 2 and
  // returns 3.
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
  // Equal lengths also make b[i] valid in the loop.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseByte(a[i]) != UpperCaseByte(b[i])) return false;
  }
  return true;
}

std::string TrimLeft(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  // An all-blank text has no first byte to keep, and substr(npos) would throw.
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
  // Going through unsigned char keeps the byte pattern of codes above 127.
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code)));
}

}  // namespace quorvane
