// Blank-delimited words and single-character edits on byte strings.
#include "util/words.h"

#include <algorithm>

namespace quorvane {

std::string NthWord(std::string_view text, long long n) {
  if (n < 1) return {};
  long long counter = 0;
  bool word_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      word_start = true;
    } else if (word_start) {
      word_start = false;
      if (++counter == n) {
        std::size_t end = text.find(' ', i);
        if (end == std::string_view::npos) end = text.size();
        return std::string(text.substr(i, end - i));
      }
    }
  }
  return {};
}

long long WordCount(std::string_view text) {
  long long counter = 0;
  bool word_start = true;
  for (char c : text) {
    if (c == ' ') {
      word_start = true;
    } else if (word_start) {
      word_start = false;
      ++counter;
    }
  }
  return counter;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  WordCursor cursor(text);
  for (std::string_view word = cursor.Next(); !word.empty(); word = cursor.Next()) words.push_back(word);
  return words;
}

void ReplaceChar(std::string& target, std::string_view from, std::string_view to) {
  if (target.empty() || from.size() != 1 || to.size() != 1) return;
  std::replace(target.begin(), target.end(), from[0], to[0]);
}

std::string RemoveChar(std::string_view text, std::string_view ch) {
  if (ch.empty()) return std::string(text);
  const char gone = ch[0];
  std::string result;
  result.reserve(text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), gone)));
  for (char c : text) {
    if (c != gone) result.push_back(c);
  }
  return result;
}

}  // namespace quorvane
