// Blank-delimited words and single-character edits on byte strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The n-th word (counted from 1) of text; words are separated by blanks
// (0x20) only, so a tab is part of a word. Empty when there is no n-th word,
// also for n below 1.
std::string NthWord(std::string_view text, long long n);

// The number of blank-delimited words; 0 for an empty or all-blank text.
long long WordCount(std::string_view text);

// Walks the blank-delimited words of a text once, from the left, with the
// same word rule as NthWord. Lines have no length limit, so a loop over every
// word uses this rather than NthWord, which scans the text again each time.
class WordCursor {
 public:
  explicit WordCursor(std::string_view text) : text_(text) {}

  // The next word, as a view into the text; empty when there is none left.
  std::string_view Next() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ' ') ++at_;
    return text_.substr(start, at_ - start);
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Every blank-delimited word of text in order, as views into it.
std::vector<std::string_view> Words(std::string_view text);

// Overwrites every byte of target equal to from[0] with to[0], in place.
// Does nothing unless from and to are exactly one byte each.
void ReplaceChar(std::string& target, std::string_view from, std::string_view to);

// Text without any byte equal to ch[0]; later bytes of ch are ignored.
// An empty ch leaves the text as it is.
std::string RemoveChar(std::string_view text, std::string_view ch);

}  // namespace quorvane
