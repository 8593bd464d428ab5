// The fast consolidation phases against the literal pass-by-pass ones, on
// many generated work files: what each phase returns, MASTER.QVL after every
// phase and every state the screen went through must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "consolidate/consolidate_phase.h"
#include "consolidate/oracle.h"
#include "consolidate/work_file_phases.h"
#include "fakes/fakes.h"
#include "fakes/screen_recorder.h"

namespace quorvane::testing {
namespace {

// The phases' world: a scratch directory and a screen of its own, and what
// each phase returned.
struct World : PhaseRig {
  World() { screen.SetObserver(&recorder); }
  std::string Master() const { return scratch.Read("MASTER.QVL"); }

  ScreenRecorder recorder;
  SortedAreas sorted;
  CombinedAreas combined;
  long long distribution_records_read = 0;
};

std::string WorkFile(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& record : records) bytes += "\"" + record + "\"\r\n";
  return bytes;
}

// Compares the two worlds after a phase; returns false after reporting.
void ExpectSame(const World& fast, const World& slow, const std::string& what) {
  EXPECT_EQ(fast.sorted.area_lines, slow.sorted.area_lines) << what;
  EXPECT_EQ(fast.sorted.records_read, slow.sorted.records_read) << what;
  EXPECT_EQ(fast.sorted.sort_passes, slow.sorted.sort_passes) << what;
  EXPECT_EQ(fast.combined.records_written, slow.combined.records_written) << what;
  EXPECT_EQ(fast.combined.separate_areas, slow.combined.separate_areas) << what;
  EXPECT_EQ(fast.distribution_records_read, slow.distribution_records_read) << what;
  EXPECT_EQ(fast.open_files.size(), 0u) << what;
  EXPECT_EQ(slow.open_files.size(), 0u) << what;
  EXPECT_EQ(fast.Master(), slow.Master()) << what;
  EXPECT_EQ(fast.recorder.states.size(), slow.recorder.states.size()) << what;
  EXPECT_TRUE(fast.recorder.states == slow.recorder.states) << what << ": the screens went through different states";
  EXPECT_EQ(fast.screen.row(), slow.screen.row()) << what;
  EXPECT_EQ(fast.screen.column(), slow.screen.column()) << what;
  EXPECT_EQ(fast.screen.attribute(), slow.screen.attribute()) << what;
}

void CompareAllPhases(const std::string& description, const std::vector<std::string>& records,
                      long long area_record_count) {
  World fast;
  World slow;
  for (World* world : {&fast, &slow}) world->scratch.Write("MASTER.QVL", WorkFile(records));
  fast.sorted = SortAreaLines(fast.open_files, area_record_count, fast.console);
  slow.sorted = OracleSortAreaLines(slow.open_files, area_record_count, slow.console);
  ExpectSame(fast, slow, description + ", after the area sort");
  fast.combined = CombineLikeAreas(fast.sorted.area_lines, area_record_count, fast.open_files, fast.console);
  slow.combined = OracleCombineLikeAreas(slow.sorted.area_lines, area_record_count, slow.open_files, slow.console);
  ExpectSame(fast, slow, description + ", after combining");
  fast.distribution_records_read = SortDistributionNodes(fast.open_files, fast.console);
  slow.distribution_records_read = OracleSortDistributionNodes(slow.open_files, slow.console);
  ExpectSame(fast, slow, description + ", after the node sort");
}

// Draws from a small pool so that keys repeat heavily and include keys that
// are the beginning of others.
class RecordMaker {
 public:
  explicit RecordMaker(unsigned seed) : random_(seed) {}

  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

  std::string Key(std::size_t pool) {
    static const char* const kKeys[] = {"ECHO",
                                        "ECHO2",
                                        "A",
                                        "ECHOA",
                                        "ECHO_X",
                                        "AB",
                                        "Z",
                                        "\xFF"
                                        "X",
                                        "ECHOES",
                                        "B"};
    return kKeys[Below(pool)];
  }
  std::string Node() {
    // A byte above 127 must sort after every digit, as unsigned bytes do.
    static const char* const kNodes[] = {"250/1", "250/20", "250/1000", "250/701", "1:2/3",
                                         "150/1", "250/1",  "9/9",      "\x82/1"};
    return kNodes[Below(std::size(kNodes))];
  }
  std::string AreaLine(std::size_t pool, std::size_t max_nodes) {
    std::string line = Key(pool);
    const std::size_t nodes = Below(max_nodes + 1);
    for (std::size_t i = 0; i < nodes; ++i) line += " " + Node();
    return line;
  }
  // Lines a damaged or hand-edited work file may hold besides area records.
  std::string OddLine(std::size_t pool) {
    switch (Below(12)) {
      case 0:
        return "";
      case 1:
        return Key(pool);  // one word
      case 2:
        return " " + AreaLine(pool, 2);  // leading blank
      case 3:
        return AreaLine(pool, 2) + "   ";  // trailing blanks
      case 4:
        return Key(pool) + "  " + Node();  // two blanks inside
      case 5:
        return " ";  // a blank alone
      case 6:
        return " " + Key(pool);  // blank, then one word
      case 7:
        return "X";  // one character
      case 8:
        return Key(pool) + "\"Q " + Node();  // a double quote inside
      case 9:
        return Key(pool) + "," + Node();  // a comma inside
      case 10:
        return Key(pool) + "\t" + Node();  // a tab is part of a word
      default:
        return Key(pool) + " ";  // one word and its blank
    }
  }

 private:
  std::mt19937 random_;
};

TEST(ConsolidateOracleTest, RandomWorkFilesWithHeavyRepeats) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    RecordMaker maker(seed);
    const std::size_t pool = 1 + maker.Below(10);
    const std::size_t count = maker.Below(seed % 10 == 0 ? 160 : 40);
    std::vector<std::string> records;
    for (std::size_t i = 0; i < count; ++i) records.push_back(maker.AreaLine(pool, 4));
    CompareAllPhases("area records, seed " + std::to_string(seed), records, static_cast<long long>(records.size()));
  }
}

TEST(ConsolidateOracleTest, RandomWorkFilesWithEmptyAndOddRecords) {
  for (unsigned seed = 100; seed <= 180; ++seed) {
    RecordMaker maker(seed);
    const std::size_t pool = 1 + maker.Below(10);
    const std::size_t count = maker.Below(50);
    const std::size_t odd_share = 1 + maker.Below(4);  // one in 1 to 4 lines is odd
    std::vector<std::string> records;
    for (std::size_t i = 0; i < count; ++i) {
      records.push_back(maker.Below(odd_share) == 0 ? maker.OddLine(pool) : maker.AreaLine(pool, 3));
    }
    CompareAllPhases("odd records, seed " + std::to_string(seed), records, static_cast<long long>(records.size()));
  }
}

TEST(ConsolidateOracleTest, SortedReversedAndLargeAreas) {
  RecordMaker maker(7);
  std::vector<std::string> ascending;
  for (int i = 0; i < 120; ++i) ascending.push_back("AREA" + std::to_string(1000 + i) + " " + maker.Node());
  std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
  std::vector<std::string> pairs_reversed;
  for (int i = 60; i > 0; --i) {
    pairs_reversed.push_back("AREA" + std::to_string(100 + i) + " 1/" + std::to_string(i));
    pairs_reversed.push_back("AREA" + std::to_string(100 + i) + " 2/" + std::to_string(i));
  }
  std::string big = "BIG";
  for (int i = 0; i < 600; ++i) big += " " + std::to_string(maker.Below(50)) + "/" + std::to_string(maker.Below(2000));
  std::string one_word_run[] = {"ECHO", "FIDO", "", "", "X Y", "LOCAL"};

  struct Case {
    std::string description;
    std::vector<std::string> records;
  } cases[] = {
      {"already in order", ascending},
      {"in reverse order", descending},
      {"reverse order, two lines per area", pairs_reversed},
      {"an area of 600 nodes among others", {"ZED 1/1", big, "ALPHA 2/2", "BIG 3/3 3/1"}},
      {"one-word lines and empty records", {std::begin(one_word_run), std::end(one_word_run)}},
      {"no record at all", {}},
      {"one record", {"ECHO 250/1"}},
      {"one empty record", {""}},
  };
  for (const Case& c : cases) CompareAllPhases(c.description, c.records, static_cast<long long>(c.records.size()));
}

TEST(ConsolidateOracleTest, WorkFileShorterThanItsCount) {
  // The table is sorted over the whole counted range; missing records are
  // empty entries there.
  CompareAllPhases("two records counted as four", {"B 1/1", "A 1/2"}, 4);
}

}  // namespace
}  // namespace quorvane::testing
