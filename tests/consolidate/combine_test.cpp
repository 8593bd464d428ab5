// Combining like areas: keys, runs, emptied entries and one-word lines.
#include "consolidate/combine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "consolidate/area_sort.h"
#include "util/text_table.h"

namespace quorvane {
namespace {

// The key runs up to and including the first blank after the first character, and is empty when
// there is none. A leading blank therefore stays in it, " ECHO 1/1" giving " ECHO ", whereas the
// area sort skips such blanks.
TEST(CombineTest, CombineKey) {
  struct Case {
    const char* line;
    const char* key;
  } cases[] = {
      {"ECHO 250/1 250/2", "ECHO "},
      {"", ""},
      {"X", ""},
      {"ECHO", ""},
      {" ", ""},
      {" ECHO", ""},
      {"X ", "X "},
      {"  ", "  "},
      {" ECHO 1/1", " ECHO "},
      {"A  1/1", "A "},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(CombineKey(c.line)), c.key) << "line \"" << c.line << "\"";
}

// A line with the same key is appended from its key's closing blank onward, and its own entry is
// emptied. Lines without a key count as alike and join whole, hence ECHOFIDO. The key is taken
// afresh from the joined text: X and " Y" make "X Y", whose key "X " then matches "X Z".
TEST(CombineTest, CombinesRunsIntoTheirFirstEntry) {
  struct Case {
    const char* description;
    std::vector<std::string> lines;
    std::vector<std::string> combined;
    long long holding_text;
  } cases[] = {
      {"the worked example",
       {"ECHO 250/1 250/2", "ECHO 250/3", "FIDO 260/1"},
       {"ECHO 250/1 250/2 250/3", "", "FIDO 260/1"},
       2},
      {"three lines of one area", {"A 1/1", "A 1/2", "A 1/3"}, {"A 1/1 1/2 1/3", "", ""}, 1},
      {"a name that begins another is another area", {"ECHO 250/1", "ECHOES 250/2"}, {"ECHO 250/1", "ECHOES 250/2"}, 2},
      {"the same node twice stays twice", {"A 1/1", "A 1/1"}, {"A 1/1 1/1", ""}, 1},
      {"the last area of several lines", {"A 1/1", "B 2/1", "B 2/2", "B 2/3"}, {"A 1/1", "B 2/1 2/2 2/3", "", ""}, 2},
      {"one-word lines join with nothing between", {"ECHO", "FIDO"}, {"ECHOFIDO", ""}, 1},
      {"a one-word line never joins a line with nodes", {"ECHO", "ECHO 1/1"}, {"ECHO", "ECHO 1/1"}, 2},
      {"empty records take in the one-word lines right after them",
       {"", "", "ECHO", "FIDO 1/1"},
       {"ECHO", "", "", "FIDO 1/1"},
       2},
      {"an emptied entry takes in the one-word line after the run",
       {"ECHO 1/1", "ECHO 1/2", "FIDO", "X 1/1"},
       {"ECHO 1/1 1/2", "FIDO", "", "X 1/1"},
       3},
      {"a joined text that gains a blank gains a key", {"X", " Y", "X Z"}, {"X Y Z", "", ""}, 1},
      {"an emptied run before a one-word line at the end",
       {"A 1/1", "A 1/2", "A 1/3", "B"},
       {"A 1/1 1/2 1/3", "B", "", ""},
       2},
      {"a blank alone holds no text", {" ", "A 1/1"}, {" ", "A 1/1"}, 1},
      {"two blanks inside keep their place", {"A  1/1", "A  1/2"}, {"A  1/1  1/2", ""}, 1},
      {"nothing to combine", {}, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> table = c.lines;
    CombineRuns(table, table.size());
    EXPECT_EQ(table, c.combined) << c.description;
    // Counted after combining, so emptied entries drop out, as does an entry holding only a blank.
    EXPECT_EQ(EntriesHoldingText(table), c.holding_text) << c.description;
  }
}

TEST(CombineTest, LookAheadStopsAtTheLastAreaLine) {
  // Entries after the count are never taken in, even when they are alike.
  std::vector<std::string> table = {"A 1/1", "A 1/2", "A 1/3"};
  CombineRuns(table, 2);
  EXPECT_EQ(table, (std::vector<std::string>{"A 1/1 1/2", "", "A 1/3"}));
}


// Combining the lines the area sort left, with what it told of their
// places, gives what reading every line for its key gives.
TEST(CombineTest, PlacesFromTheSortCombineAsTheLinesDo) {
  // Pieces chosen to collide: names that begin one another, blanks at either end, a tab, and empty
  // text.
  const char* const kPieces[] = {"A", "AB", "A ", " A", "B", "", " ", "A\t", "1/1", "2/2"};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::vector<std::string> lines(1 + random() % 60);
    for (std::string& line : lines) {
      const std::size_t pieces = random() % 4;
      for (std::size_t i = 0; i < pieces; ++i) {
        // Now and then two pieces run together without a blank, which makes one-word lines and
        // longer names.
        if (i > 0 && random() % 3 != 0) line += ' ';
        line += kPieces[random() % std::size(kPieces)];
      }
    }
    TextTable table = TextTable::Of(lines);
    // Half the time the last entry stays outside both the sort and the combining.
    const std::size_t count = lines.size() - random() % 2;
    // Sorts the counted entries inside the table itself, so it must run before either
    // CombinedLines is built on that table.
    AreaPlaces places = SortAreaPlaces(table.entries().first(count));
    const CombinedLines told(table, std::move(places), count);
    // Empty places make this one find the keys by reading the lines.
    const CombinedLines read(table, AreaPlaces{}, count);
    // One scratch string for each side, so that neither call can write over text the other handed
    // back.
    std::string told_scratch;
    std::string read_scratch;
    // Runs to the table's full size, not to count, so the entry left out is compared too.
    for (std::size_t k = 0; k < table.size(); ++k) {
      EXPECT_EQ(told.TextOf(k, told_scratch), read.TextOf(k, read_scratch)) << "seed " << seed << ", entry " << k;
    }
  }
}

}  // namespace
}  // namespace quorvane
