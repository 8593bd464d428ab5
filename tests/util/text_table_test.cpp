// The table of texts held end to end: entries set, emptied and added, views
// that stay put while the table grows, and texts longer than a block.
#include "util/text_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {
namespace {

TEST(TextTableTest, EntriesAreSetEmptiedAndPaddedInPlace) {
  const std::vector<std::string> texts = {"ECHO 250/1", "", "\"quoted\" text", "FIDO 260/1 260/2"};
  TextTable table = TextTable::Of(texts);
  EXPECT_EQ(table.Texts(), texts);
  table.Set(1, "TECH 250/14");
  table.Clear(3);
  table.Resize(6);
  EXPECT_EQ(table.Texts(), (std::vector<std::string>{"ECHO 250/1", "TECH 250/14", "\"quoted\" text", "", "", ""}));
  table.Resize(2);
  EXPECT_EQ(table.Texts(), (std::vector<std::string>{"ECHO 250/1", "TECH 250/14"}));
}

TEST(TextTableTest, ViewsStayValidAsTheTableGrows) {
  // Enough short lines to fill several blocks, and texts longer than one.
  TextTable table;
  std::vector<std::string> expected;
  for (int i = 0; i < 300000; ++i) {
    expected.push_back("AREA" + std::to_string(i % 977) + " 250/" + std::to_string(i));
    if (i % 100000 == 7) expected.push_back(std::string(3 << 20, static_cast<char>('a' + i % 26)));
  }
  const std::string_view first_seen = [&] {
    table.Add(expected.front());
    return table[0];
  }();
  for (std::size_t i = 1; i < expected.size(); ++i) table.Add(expected[i]);
  EXPECT_EQ(first_seen.data(), table[0].data()) << "the first text was never moved";
  ASSERT_EQ(table.size(), expected.size());
  EXPECT_TRUE(table.Texts() == expected);
}

TEST(TextTableTest, LongTextsAreTakenOverShortOnesCopied) {
  TextTable table;
  std::string short_text = "ECHO 250/1";
  table.AddTaking(short_text);
  EXPECT_EQ(short_text, "ECHO 250/1") << "a short text is copied and left as it was";
  std::vector<std::string> expected = {"ECHO 250/1"};
  std::vector<const char*> taken_bytes;
  for (int i = 0; i < 40; ++i) {
    // Some with room to spare, as a string that grew has.
    std::string long_text(std::size_t{1} << 20, static_cast<char>('A' + i % 26));
    if (i % 2 == 1) long_text.reserve(long_text.size() * 2);
    expected.push_back(long_text);
    table.AddTaking(long_text);
    EXPECT_TRUE(long_text.empty()) << "a text of a block's size is taken over, " << i;
    taken_bytes.push_back(table[table.size() - 1].data());
    std::string after = "AREA" + std::to_string(i);
    table.AddTaking(after);
    expected.push_back(after);
  }
  EXPECT_TRUE(table.Texts() == expected);
  for (std::size_t i = 0; i < taken_bytes.size(); ++i) {
    EXPECT_EQ(table[1 + 2 * i].data(), taken_bytes[i]) << "a taken text stays where it was, " << i;
  }
}

}  // namespace
}  // namespace quorvane
