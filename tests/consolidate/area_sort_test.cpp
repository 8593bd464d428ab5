// The area sort: key order, stability, the number of passes and the
// percentages they show.
#include "consolidate/area_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "util/words.h"

namespace quorvane {
namespace {

// Each case lays its lines into entries 1 to n of a larger table, sorts that range and then
// compares the pass count and the whole table, so a sort that lost, copied or moved a line out of
// the range fails as well as one that got the order wrong.
TEST(AreaSortTest, SortsByFirstWordAndCountsPasses) {
  struct Case {
    const char* description;
    std::vector<std::string> lines;  // entries 1 to n
    std::vector<std::string> sorted;
    // One more than the largest number of strictly greater keys standing before any one line. For
    // C, B, A the line A has two greater keys before it, so 3; for Z, A, B, C, D no line has more
    // than one, so 2.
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
      {"keys alike in their first 16 bytes",
       {"ABCDEFGHIJKLMNOPQ2 1/1", "ABCDEFGHIJKLMNOPQ1 1/1", "ABCDEFGHIJKLMNOP 1/1", "ABCDEFGHIJKLMNO 1/1"},
       {"ABCDEFGHIJKLMNO 1/1", "ABCDEFGHIJKLMNOP 1/1", "ABCDEFGHIJKLMNOPQ1 1/1", "ABCDEFGHIJKLMNOPQ2 1/1"},
       4},
      {"a zero byte sorts after the end of a key and before every other byte",
       {"A\x01 1/1", std::string("A\0 1/1", 6), "A 1/1", std::string("A\0\0 1/1", 7)},
       {"A 1/1", std::string("A\0 1/1", 6), std::string("A\0\0 1/1", 7), "A\x01 1/1"},
       3},
  };
  for (const Case& c : cases) {
    // Eleven more than the lines: entry 0 in front and ten entries behind the range, all empty,
    // where a write outside the bounds would show.
    std::vector<std::string> table(c.lines.size() + 11);
    for (std::size_t i = 0; i < c.lines.size(); ++i) table[i + 1] = c.lines[i];
    // Both bounds are inclusive. With no lines the range is 1 to 0, which is empty and still
    // counts as one pass.
    const long long passes = SortAreaRange(table, 1, static_cast<long long>(c.lines.size()));
    EXPECT_EQ(passes, c.passes) << c.description;
    std::vector<std::string> expected(c.lines.size() + 11);
    for (std::size_t i = 0; i < c.sorted.size(); ++i) expected[i + 1] = c.sorted[i];
    EXPECT_EQ(table, expected) << c.description << ": entry 0 and those after the range stay empty";
  }
}

TEST(AreaSortTest, KeyIsTheFirstWord) {
  for (const char* line : {"", " ", "ECHO", "ECHO 250/1", "  LEAD 1/1", "TAB\tBED 1/1", "TRAIL  ", "A  B"}) {
    // Ties the sort key to NthWord instead of to literal texts: should the two ever disagree on
    // leading blanks, tabs or an empty line, this fails, whichever of them changed.
    EXPECT_EQ(std::string(AreaSortKey(line)), NthWord(line, 1)) << "line \"" << line << "\"";
  }
}

TEST(AreaSortTest, PercentagesShownForThePasses) {
  struct Case {
    const char* description;
    long long passes;
    long long records_read;
    // Each value is pass * 100 / records_read with the fraction dropped, held at 100, and left out
    // when it equals the one before. Seven passes over 200 records give 0, 1, 1, 2, 2, 3, 3 and so
    // show 0, 1, 2, 3.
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


// Tables of several thousand lines, where lines are moved a block of places
// at a time: the order must be a stable sort by key and the passes one more
// than the most strictly greater keys before any line.
TEST(AreaSortTest, LargeTablesMatchAStableSortOfTheirKeys) {
  struct Case {
    const char* description;
    std::size_t lines;
    std::size_t areas;
    bool descending;
  } cases[] = {
      {"more lines than two blocks of places, the last block partly filled", 2 * 4096 + 77, 300, false},
      {"every line an area of its own", 5000, 5000, false},
      {"one area", 4500, 1, false},
      {"areas in reverse order", 6000, 40, true},
  };
  for (const Case& c : cases) {
    // Seeded from the line count, so every run builds the same table and a failure can be
    // repeated.
    std::mt19937 random(static_cast<unsigned>(c.lines));
    std::vector<std::string> table;
    for (std::size_t i = 0; i < c.lines; ++i) {
      const std::size_t area = c.descending ? (c.lines - i) * c.areas / (c.lines + 1) : random() % c.areas;
      // The line's index goes in as its node, so lines of one area differ and a swap of two equal
      // keys shows up in the comparison.
      std::string line = "AREA" + std::to_string(area) + " 1/" + std::to_string(i);
      if (random() % 50 == 0) line = " " + line;  // a leading blank
      if (random() % 70 == 0) line.clear();
      table.push_back(line);
    }
    // The keys' ranks from an ordered map, and the passes by their definition.
    std::map<std::string, int> ranks;
    for (const std::string& line : table) ranks[std::string(AreaSortKey(line))] = 0;
    int next_rank = 0;
    // Ranks follow the map's text order, not the area numbers: AREA10 comes before AREA2.
    for (auto& [key, rank] : ranks) rank = next_rank++;
    std::vector<int> rank_of_line;
    for (const std::string& line : table) rank_of_line.push_back(ranks[std::string(AreaSortKey(line))]);
    long long most_greater = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
      long long greater = 0;
      // Compares every pair of lines, some 34 million for the largest table, which is why it works
      // on integer ranks and not on the keys.
      for (std::size_t j = 0; j < i; ++j) greater += rank_of_line[j] > rank_of_line[i] ? 1 : 0;
      most_greater = std::max(most_greater, greater);
    }
    std::vector<std::string> expected = table;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return AreaSortKey(a) < AreaSortKey(b); });

    // The views point into table, so table must stay unchanged until the last check; the sort
    // reorders the views alone.
    std::vector<std::string_view> views(table.begin(), table.end());
    const AreaPlaces places = SortAreaPlaces(views);
    EXPECT_EQ(places.passes, most_greater + 1) << c.description;
    EXPECT_TRUE(std::equal(views.begin(), views.end(), expected.begin(), expected.end())) << c.description;
    // Has to come after the sort: it works out the same facts from the lines in their final order,
    // as a check on what the sort reported along the way.
    const AreaPlaces as_sorted = PlacesAsTheyStand(views);
    EXPECT_EQ(places.named, as_sorted.named) << c.description;
    EXPECT_EQ(places.same_area, as_sorted.same_area) << c.description;
  }
}

// What the sort tells combining of each place of the sorted lines.
TEST(AreaSortTest, PlacesTellNamedLinesAndTheirAreas) {
  struct Case {
    const char* description;
    std::vector<std::string> lines;  // as read
    std::vector<bool> named;         // by place, once sorted
    // Set when this place and the one before it are both named and share a key. In the leading
    // blank case all three keys are A, but the unnamed line in the middle keeps the third from
    // being marked.
    std::vector<bool> same_area;
  } cases[] = {
      {"lines of one area after the first", {"B 1/1", "A 1/1", "B 1/2", "A 1/2"}, {1, 1, 1, 1}, {0, 1, 0, 1}},
      {"one word alone is not named, nor is what follows it", {"A", "A 1/1", "A 1/2"}, {0, 1, 1}, {0, 0, 1}},
      {"a leading blank: not named", {"A 1/1", " A 1/2", "A 1/3"}, {1, 0, 1}, {0, 0, 0}},
      {"one word and its blank is named", {"A ", "A 1/1"}, {1, 1}, {0, 1}},
      {"an empty line", {"", "A 1/1"}, {0, 1}, {0, 0}},
      {"a tab is part of the name", {"A\t1/1 2/2", "A 1/1"}, {1, 1}, {0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
    const AreaPlaces places = SortAreaPlaces(views);
    EXPECT_EQ(places.named, c.named) << c.description;
    EXPECT_EQ(places.same_area, c.same_area) << c.description;
  }
}

}  // namespace
}  // namespace quorvane
