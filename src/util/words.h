// Blank-delimited words and single-character edits on byte strings.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The n-th word (counted from 1) of text; words are separated by blanks
// (0x20) only, so a tab is part of a word. Empty when there is no n-th word,
// also for n below 1.
std::string NthWord(std::string_view text, long long n);

// The number of blank-delimited words; 0 for an empty or all-blank text.
long long WordCount(std::string_view text);

// Overwrites every byte of target equal to from[0] with to[0], in place.
// Does nothing unless from and to are exactly one byte each.
void ReplaceChar(std::string& target, std::string_view from, std::string_view to);

// Text without any byte equal to ch[0]; later bytes of ch are ignored.
// An empty ch leaves the text as it is.
std::string RemoveChar(std::string_view text, std::string_view ch);

}  // namespace quorvane
