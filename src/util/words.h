// Words (runs of bytes between separators) and single-character edits on
// byte strings.
#pragma once

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/byte_chunks.h"

namespace quorvane {

// The bytes that part words. Lines of the control file and of report files
// part their words by blanks (0x20) only, so a tab there is part of a word;
// the batch lines qvcmd runs part them by blanks and tabs.
class WordSeparators {
 public:
  constexpr explicit WordSeparators(std::string_view bytes) {
    for (char c : bytes) parts_[static_cast<unsigned char>(c)] = true;
    blank_only_ = true;
    for (std::size_t b = 0; b < parts_.size(); ++b) {
      if (parts_[b] != (b == static_cast<unsigned char>(' '))) blank_only_ = false;
    }
  }
  constexpr bool Parts(char c) const { return parts_[static_cast<unsigned char>(c)]; }
  // Whether the blank is the one separator, as in every report line.
  constexpr bool BlankOnly() const { return blank_only_; }

 private:
  std::array<bool, 256> parts_{};
  bool blank_only_ = false;
};

inline constexpr WordSeparators kBlankOnly{" "};
inline constexpr WordSeparators kBlankOrTab{" \t"};

// Walks the words of a text once, from the left. Leading and trailing
// separators, and runs of several, part nothing more than one does. Lines
// have no length limit, so a loop over every word uses this rather than
// NthWord, which scans the text again each time.
class WordCursor {
 public:
  explicit WordCursor(std::string_view text, const WordSeparators& separators = kBlankOnly)
      : text_(text), separators_(&separators), blank_only_(separators.BlankOnly()) {}
  // The cursor keeps the separators by reference: never a temporary.
  WordCursor(std::string_view text, WordSeparators&& separators) = delete;

  // The next word, as a view into the text; empty when there is none left.
  std::string_view Next() {
    if (blank_only_) return NextBlankParted();
    while (at_ < text_.size() && separators_->Parts(text_[at_])) ++at_;
    const std::size_t start = at_;
    while (at_ < text_.size() && !separators_->Parts(text_[at_])) ++at_;
    return text_.substr(start, at_ - start);
  }

 private:
  // Words parted by blanks alone, the end of a word sought eight bytes at a
  // time: every area line of a large hub is walked word by word several
  // times, and most node words are about eight bytes long.
  std::string_view NextBlankParted() {
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    while (at_ < size && data[at_] == ' ') ++at_;
    const std::size_t start = at_;
    while (size - at_ >= sizeof(std::uint64_t)) {
      const std::uint64_t flags = chunks::BytesEqual(chunks::Load(data + at_), ' ');
      if (flags != 0) {
        at_ += chunks::BytesBeforeFlag(flags);
        return text_.substr(start, at_ - start);
      }
      at_ += sizeof(std::uint64_t);
    }
    while (at_ < size && data[at_] != ' ') ++at_;
    return text_.substr(start, at_ - start);
  }

  std::string_view text_;
  const WordSeparators* separators_;
  bool blank_only_;
  std::size_t at_ = 0;
};

// Where the first c stands in a word, or npos: a plain loop, which for the
// few bytes of a word costs less than a call to a library search.
constexpr std::size_t FindInWord(std::string_view word, char c) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == c) return i;
  }
  return std::string_view::npos;
}

// Whether two words hold the same bytes: a plain loop, for the same reason.
constexpr bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The n-th word (counted from 1) of text. Empty when there is no n-th word,
// also for n below 1.
std::string NthWord(std::string_view text, long long n, const WordSeparators& separators = kBlankOnly);

// The number of words; 0 for an empty text or one of separators only.
long long WordCount(std::string_view text, const WordSeparators& separators = kBlankOnly);

// Every word of text in order, as views into it.
std::vector<std::string_view> Words(std::string_view text, const WordSeparators& separators = kBlankOnly);

// Overwrites every byte of target equal to from[0] with to[0], in place.
// Does nothing unless from and to are exactly one byte each.
void ReplaceChar(std::string& target, std::string_view from, std::string_view to);

// Deletes every byte of target equal to ch[0], in place; later bytes of ch
// are ignored. An empty ch leaves the target as it is.
void RemoveChar(std::string& target, std::string_view ch);

}  // namespace quorvane
