// Text as the run shows it: controls and bytes that are not UTF-8 as \xNN.
#include "util/printable.h"

#include <cstddef>
#include <utility>

namespace quorvane {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kLineFeed = '\n';
constexpr unsigned char kCarriageReturn = '\r';
// The lead byte of the two-byte forms of U+0080 to U+00BF: those up to
// U+009F are the C1 controls.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kLastC1Continuation = 0x9F;
constexpr unsigned char kFirstContinuation = 0x80;
constexpr unsigned char kLastContinuation = 0xBF;

void AppendShown(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xF];
}

// The length of the UTF-8 sequence a lead byte opens and the range its
// second byte must lie in (which rules out overlong forms, surrogates and
// code points past U+10FFFF); length 0 for a byte that opens none.
struct LeadRule {
  std::size_t length;
  unsigned char second_low;
  unsigned char second_high;
};

LeadRule RuleOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, kFirstContinuation, kLastContinuation};
  if (lead == 0xE0) return {3, 0xA0, kLastContinuation};
  if (lead == 0xED) return {3, kFirstContinuation, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, kFirstContinuation, kLastContinuation};
  if (lead == 0xF0) return {4, 0x90, kLastContinuation};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, kFirstContinuation, kLastContinuation};
  if (lead == 0xF4) return {4, kFirstContinuation, 0x8F};
  return {0, 0, 0};
}

// What a sequence starting at a lead byte turned out to be.
enum class Sequence {
  kValid,
  kInvalid,
  kIncomplete,  // valid so far, but the bytes end before it does
};

Sequence Examine(std::string_view bytes, std::size_t at, const LeadRule& rule) {
  for (std::size_t k = 1; k < rule.length; ++k) {
    if (at + k >= bytes.size()) return Sequence::kIncomplete;
    const unsigned char next = static_cast<unsigned char>(bytes[at + k]);
    const unsigned char low = k == 1 ? rule.second_low : kFirstContinuation;
    const unsigned char high = k == 1 ? rule.second_high : kLastContinuation;
    if (next < low || next > high) return Sequence::kInvalid;
  }
  return Sequence::kValid;
}

// Appends what bytes show as; returns how many were used. Unless at_end,
// it stops before a sequence or a CR that bytes to come may complete.
std::size_t AppendPrintable(std::string_view bytes, bool at_end, LineEnds line_ends, std::string& out) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (byte < kFirstContinuation) {
      const bool kept_line_end = line_ends == LineEnds::kKept && byte == kLineFeed;
      if (line_ends == LineEnds::kKept && byte == kCarriageReturn) {
        if (at + 1 == bytes.size() && !at_end) break;
        if (at + 1 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) == kLineFeed) {
          out += "\r\n";
          at += 2;
          continue;
        }
      }
      if ((byte < ' ' || byte == kDelete) && !kept_line_end) {
        AppendShown(out, byte);
      } else {
        out.push_back(static_cast<char>(byte));
      }
      ++at;
      continue;
    }
    const LeadRule rule = RuleOf(byte);
    const Sequence sequence = rule.length == 0 ? Sequence::kInvalid : Examine(bytes, at, rule);
    if (sequence == Sequence::kIncomplete && !at_end) break;
    if (sequence != Sequence::kValid) {
      AppendShown(out, byte);
      ++at;
      continue;
    }
    const bool c1 = byte == kC1Lead && static_cast<unsigned char>(bytes[at + 1]) <= kLastC1Continuation;
    for (std::size_t k = 0; k < rule.length; ++k) {
      if (c1) {
        AppendShown(out, static_cast<unsigned char>(bytes[at + k]));
      } else {
        out.push_back(bytes[at + k]);
      }
    }
    at += rule.length;
  }
  return at;
}

}  // namespace

std::string PrintableText(std::string_view text, LineEnds line_ends) {
  std::string out;
  out.reserve(text.size());
  AppendPrintable(text, true, line_ends, out);
  return out;
}

std::string PrintableStream::Take(std::string_view piece) {
  std::string bytes = std::move(held_);
  bytes.append(piece);
  std::string out;
  out.reserve(bytes.size());
  const std::size_t used = AppendPrintable(bytes, false, line_ends_, out);
  held_ = bytes.substr(used);
  return out;
}

std::string PrintableStream::Finish() {
  std::string out;
  AppendPrintable(held_, true, line_ends_, out);
  held_.clear();
  return out;
}

}  // namespace quorvane
