// The area sort: key order, stability, the number of passes and the
// percentages they show.
#include "consolidate/area_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/words.h"

namespace quorvane {
namespace {

TEST(AreaSortTest, SortsByFirstWordAndCountsPasses) {
  struct Case {
    const char* description;
    std::vector<std::string> lines;  // entries 1 to n
    std::vector<std::string> sorted;
    long long passes;
  } cases[] = {
      {"reverse order", {"C", "B", "A"}, {"A", "B", "C"}, 3},
      {"already in order", {"A 1/1", "B 1/1", "C 1/1", "D 1/1"}, {"A 1/1", "B 1/1", "C 1/1", "D 1/1"}, 1},
      {"one record", {"ECHO 250/1"}, {"ECHO 250/1"}, 1},
      {"no record", {}, {}, 1},
      {"equal keys keep read order", {"ECHO 250/5", "ECHO 250/2"}, {"ECHO 250/5", "ECHO 250/2"}, 1},
      {"a key that begins another sorts first", {"ECHO2 250/1", "ECHO 250/1"}, {"ECHO 250/1", "ECHO2 250/1"}, 2},
      {"digits before capitals before underscore",
       {"ECHO_X 1/1", "ECHOA 1/1", "ECHO2 1/1", "ECHO 1/1"},
       {"ECHO 1/1", "ECHO2 1/1", "ECHOA 1/1", "ECHO_X 1/1"},
       4},
      {"an empty record sorts before every text", {"A 1/1", "B 1/1", ""}, {"", "A 1/1", "B 1/1"}, 3},
      {"the nodes play no part", {"B 9/9", "A 2/2", "A 1/1"}, {"A 2/2", "A 1/1", "B 9/9"}, 2},
      {"an equal key before does not count", {"B", "B", "A"}, {"A", "B", "B"}, 3},
      {"no case folding: capitals first", {"echo 1/1", "ECHO 1/1"}, {"ECHO 1/1", "echo 1/1"}, 2},
      {"bytes above 127 sort last", {"\xE9T\xC9 1/1", "ZULU 1/1"}, {"ZULU 1/1", "\xE9T\xC9 1/1"}, 2},
      {"leading blanks do not take part in the key", {"  B 1/1", "A 1/1"}, {"A 1/1", "  B 1/1"}, 2},
      {"a great key in front moves all the way in one pass", {"Z", "A", "B", "C", "D"}, {"A", "B", "C", "D", "Z"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> table(c.lines.size() + 11);
    for (std::size_t i = 0; i < c.lines.size(); ++i) table[i + 1] = c.lines[i];
    const long long passes = SortAreaRange(table, 1, static_cast<long long>(c.lines.size()));
    EXPECT_EQ(passes, c.passes) << c.description;
    std::vector<std::string> expected(c.lines.size() + 11);
    for (std::size_t i = 0; i < c.sorted.size(); ++i) expected[i + 1] = c.sorted[i];
    EXPECT_EQ(table, expected) << c.description << ": entry 0 and those after the range stay empty";
  }
}

TEST(AreaSortTest, KeyIsTheFirstWord) {
  for (const char* line : {"", " ", "ECHO", "ECHO 250/1", "  LEAD 1/1", "TAB\tBED 1/1", "TRAIL  ", "A  B"}) {
    EXPECT_EQ(std::string(AreaSortKey(line)), NthWord(line, 1)) << "line \"" << line << "\"";
  }
}

TEST(AreaSortTest, PercentagesShownForThePasses) {
  struct Case {
    const char* description;
    long long passes;
    long long records_read;
    std::vector<long long> shown;
  } cases[] = {
      {"three passes over three records", 3, 3, {33, 66, 100}},
      {"one pass over four records", 1, 4, {25}},
      {"one record", 1, 1, {100}},
      {"no record: one pass at 100", 1, 0, {100}},
      {"repeated values are not shown again", 5, 300, {0, 1}},
      {"limited to 100", 4, 2, {50, 100}},
      {"seven passes over 200 records", 7, 200, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownPercentages({.first_pass = 1, .last_pass = c.passes, .records_read = c.records_read}), c.shown)
        << c.description;
  }
  EXPECT_EQ(ShownPercentages({.first_pass = 3, .last_pass = 4, .records_read = 4}), (std::vector<long long>{75, 100}))
      << "passes counted on from earlier ones";
}

}  // namespace
}  // namespace quorvane
