// Breaking a long text into lines at a blank from a given column on.
#include "util/line_wrap.h"

#include <cassert>

namespace quorvane {

void WrapAtBlank(std::string_view text, const BlankWrap& wrap, const std::function<void(std::string_view)>& emit) {
  assert(wrap.wrap_column >= 1 && wrap.continuation_indent < wrap.wrap_column - 1 &&
         wrap.continuation_indent < wrap.line_limit && "the indent must end before the wrap column and the limit");
  constexpr std::size_t kNone = std::string_view::npos;
  // What is left to write is `indent` blanks followed by text from `at`.
  // Lines are cut from text where they stand, so that a text of millions of
  // bytes costs its length once, not its length for every line.
  std::size_t at = 0;
  std::size_t indent = 0;
  // Every line's search starts beyond the one before, so once a search
  // finds no blank there is none ahead: a text without blanks is scanned
  // once, not once for every line cut from it.
  bool blank_ahead = true;
  std::string line;
  while (indent + (text.size() - at) > wrap.line_limit) {
    const std::size_t search_from = at + (wrap.wrap_column - 1 - indent);
    const std::size_t blank = blank_ahead ? text.find(' ', search_from) : kNone;
    if (blank == kNone) blank_ahead = false;
    std::size_t end = 0;  // one past the last byte of text on this line
    if (blank != kNone) {
      end = blank + 1;
    } else if (wrap.unbroken == UnbrokenRest::kCutAtLimit) {
      end = at + (wrap.line_limit - indent);
    } else {
      break;
    }
    line.assign(indent, ' ');
    line.append(text.substr(at, end - at));
    emit(line);
    at = end;
    indent = wrap.continuation_indent;
  }
  line.assign(indent, ' ');
  line.append(text.substr(at));
  emit(line);
}

std::vector<std::string> WrapAtBlank(std::string_view text, const BlankWrap& wrap) {
  std::vector<std::string> lines;
  WrapAtBlank(text, wrap, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace quorvane
