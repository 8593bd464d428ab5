// Words and single-character edits on byte strings.
#include "util/words.h"

#include <algorithm>

namespace quorvane {

// Walks the text with a single WordCursor and stops at the first empty view, which can only mean
// the end because a word holds at least one byte. NthWord counts n down and copies out the word
// that brings it to 0: for "a  b" and n = 2 that is "b".
std::string NthWord(std::string_view text, long long n, const WordSeparators& separators) {
  if (n < 1) return {};
  WordCursor cursor(text, separators);
  for (std::string_view word = cursor.Next(); !word.empty(); word = cursor.Next()) {
    if (--n == 0) return std::string(word);
  }
  return {};
}

long long WordCount(std::string_view text, const WordSeparators& separators) {
  long long count = 0;
  WordCursor cursor(text, separators);
  while (!cursor.Next().empty()) ++count;
  return count;
}

std::vector<std::string_view> Words(std::string_view text, const WordSeparators& separators) {
  std::vector<std::string_view> words;
  WordCursor cursor(text, separators);
  // The views point into text, so its bytes must outlive the vector.
  for (std::string_view word = cursor.Next(); !word.empty(); word = cursor.Next()) words.push_back(word);
  return words;
}

void ReplaceChar(std::string& target, std::string_view from, std::string_view to) {
  if (target.empty() || from.size() != 1 || to.size() != 1) return;
  std::replace(target.begin(), target.end(), from[0], to[0]);
}

void RemoveChar(std::string& target, std::string_view ch) {
  if (ch.empty()) return;
  std::erase(target, ch[0]);
}

}  // namespace quorvane
