// Byte-string operations: parts, searching, case, blanks and byte order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// The first n bytes of text (all of it when n is at least its length).
// A negative n stops the run with "Illegal function call".
std::string LeftPart(std::string_view text, long long n);

// The last n bytes of text (all of it when n is at least its length).
// A negative n stops the run with "Illegal function call".
std::string RightPart(std::string_view text, long long n);

// 1-based position of the first occurrence of pattern that begins at or
// after start; 0 when there is none. An empty pattern gives start when start
// does not exceed the length of text, else 0; an empty text gives 0.
// A start below 1 stops the run with "Illegal function call".
long long FindText(long long start, std::string_view text, std::string_view pattern);
long long FindText(std::string_view text, std::string_view pattern);

// The ASCII case fold, the one the whole program uses: only the letters a
// to z and A to Z change case; every other byte, code page 437 letters above
// 127 included, stays as it is.
// Makes text at least needed bytes long, for a text built in place whose
// bytes past what it holds so far are room, not text. At most a few
// kilobytes past what is asked are filled: room the string keeps for growing
// stays untouched, and so costs no memory until it is used.
inline void RoomFor(std::string& text, std::size_t needed) {
  constexpr std::size_t kRoomStep = std::size_t{4} << 10;
  if (needed <= text.size()) return;
  text.resize(std::max(needed, std::min(text.capacity(), needed + kRoomStep)));
}

constexpr char UpperCaseByte(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerCaseByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Text with each byte folded by UpperCaseByte (UpperCase) or LowerCaseByte
// (LowerCase).
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Whether a and b have the same length and the same bytes once folded: "Qvl"
// equals "QVL", but the code page 437 letters "\x82" and "\x90" (e, E with
// acute) differ.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// Without leading (TrimLeft) or trailing (TrimRight) blanks, 0x20 only.
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// n blanks. A negative n stops the run with "Illegal function call".
std::string Blanks(long long n);

// The one-byte string of code. A code outside 0 to 255 stops the run with
// "Illegal function call".
std::string CharOf(long long code);

// Byte order: unsigned bytes from the first, a proper prefix first.
// (std::string's own comparison is this order; the name says so at the call.)
inline bool ByteLess(std::string_view a, std::string_view b) { return a < b; }

}  // namespace quorvane
