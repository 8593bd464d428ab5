// Breaking long texts into lines at a blank, with a rest that has no blank
// kept whole or cut at the limit.
#include "util/line_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
namespace {

// Small numbers keep the expected lines readable: a line ends at its first
// blank from column 6 on while it is longer than 10 characters, and the
// lines after the first start with 2 blanks.
constexpr BlankWrap kWhole{
    .wrap_column = 6, .line_limit = 10, .continuation_indent = 2, .unbroken = UnbrokenRest::kWholeLine};
constexpr BlankWrap kCut{
    .wrap_column = 6, .line_limit = 10, .continuation_indent = 2, .unbroken = UnbrokenRest::kCutAtLimit};

using Lines = std::vector<std::string>;

TEST(LineWrapTest, BreaksAtABlankFromTheWrapColumnOn) {
  struct Case {
    const char* description;
    std::string text;
    Lines whole;  // with UnbrokenRest::kWholeLine
    Lines cut;    // with UnbrokenRest::kCutAtLimit
  } cases[] = {
      {"short text", "abc def", {"abc def"}, {"abc def"}},
      {"empty text", "", {""}, {""}},
      {"exactly the limit", "abcd efghi", {"abcd efghi"}, {"abcd efghi"}},
      {"breaks after the first blank from column 6, rest indented",
       "abcde fghij klm",
       {"abcde ", "  fghij ", "  klm"},
       {"abcde ", "  fghij ", "  klm"}},
      {"a line may run past the limit to its blank",
       "abcdefghijklm nop",
       {"abcdefghijklm ", "  nop"},
       {"abcdefghijklm ", "  nop"}},
      {"a blank before column 6 does not count", "ab cdefghijkl", {"ab cdefghijkl"}, {"ab cdefghi", "  jkl"}},
      {"the only blank is the last byte: a line of the indent follows",
       "abcdefghij ",
       {"abcdefghij ", "  "},
       {"abcdefghij ", "  "}},
      {"no blank at all",
       "abcdefghijklmnopqrstuvwxyz",
       {"abcdefghijklmnopqrstuvwxyz"},
       {"abcdefghij", "  klmnopqr", "  stuvwxyz"}},
      {"no blank after the first break",
       "abcde fghijklmnop",
       {"abcde ", "  fghijklmnop"},
       {"abcde ", "  fghijklm", "  nop"}},
      {"a blank of the text right after a break is no break in the next line",
       "abcde  fghijklmn",
       {"abcde ", "   fghijklmn"},
       {"abcde ", "   fghijkl", "  mn"}},
      {"a cut rest that ends exactly at the limit",
       "abcdefghijklmnopqr",
       {"abcdefghijklmnopqr"},
       {"abcdefghij", "  klmnopqr"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapAtBlank(c.text, kWhole), c.whole) << c.description << ", kept whole";
    EXPECT_EQ(WrapAtBlank(c.text, kCut), c.cut) << c.description << ", cut at the limit";
    Lines streamed;
    WrapAtBlank(c.text, kCut, [&streamed](std::string_view line) { streamed.emplace_back(line); });
    EXPECT_EQ(streamed, c.cut) << c.description << ", handed on line by line";
  }
}

TEST(LineWrapTest, LongTextWithoutBlanksIsCutIntoWholeLines) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text.push_back(static_cast<char>('a' + i % 26));
  const Lines lines = WrapAtBlank(text, kCut);
  // 10 bytes on the first line, 8 behind the indent on every other.
  ASSERT_EQ(lines.size(), 1u + (text.size() - 10 + 7) / 8);
  EXPECT_EQ(lines.front(), text.substr(0, 10));
  std::string joined = lines.front();
  for (std::size_t k = 1; k < lines.size(); ++k) {
    ASSERT_EQ(lines[k].substr(0, 2), "  ") << "line " << k;
    if (k + 1 < lines.size()) {
      ASSERT_EQ(lines[k].size(), 10u) << "line " << k;
    }
    joined += lines[k].substr(2);
  }
  EXPECT_EQ(joined, text) << "no byte lost, none repeated";
  EXPECT_EQ(WrapAtBlank(text, kWhole), Lines{text});
}

}  // namespace
}  // namespace quorvane
