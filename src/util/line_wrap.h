// Breaking a long text into lines at a blank from a given column on.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// What becomes of a rest longer than the line limit that holds no blank from
// the wrap column on.
enum class UnbrokenRest {
  kWholeLine,   // written as one line, however long
  kCutAtLimit,  // cut into lines of exactly line_limit characters, indent
                // included, until what is left has a blank or fits
};

struct BlankWrap {
  std::size_t wrap_column;          // 1-based; a line ends at its first blank at or after it
  std::size_t line_limit;           // only what is longer than this is broken
  std::size_t continuation_indent;  // blanks in front of every line but the first
  UnbrokenRest unbroken;
};

// Hands emit the lines of text, in order. While what is left, with the
// indent in front of it, is longer than line_limit, a line ends after its
// first blank at or after wrap_column (the blank stays at the end of the
// line), and the next line starts with continuation_indent blanks; without
// such a blank the rest goes as wrap.unbroken says. What is left after the
// last break is the last line, even when that is only the indent: a text
// whose only blank from wrap_column on is its last character ends with a
// line of the indent alone. The indent must end before wrap_column (so no
// line breaks at a blank of its indent) and stay below line_limit. Linear in
// the length of text; the view handed to emit is valid only during the call.
void WrapAtBlank(std::string_view text, const BlankWrap& wrap, const std::function<void(std::string_view)>& emit);

// The lines WrapAtBlank hands on, collected.
std::vector<std::string> WrapAtBlank(std::string_view text, const BlankWrap& wrap);

}  // namespace quorvane
