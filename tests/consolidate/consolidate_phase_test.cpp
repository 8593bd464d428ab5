// The three consolidation phases: MASTER.QVL before and after, what each
// phase returns, and the screen rows they leave.
#include "consolidate/consolidate_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "consolidate/work_file_phases.h"
#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

// Keeps each distinct text one screen row went through.
class RowRecorder : public ScreenObserver {
 public:
  // The row number is fixed for the recorder's life, so each test makes one for the row its phase
  // writes its status to: 7 for the area sort, 14 for the node sort.
  explicit RowRecorder(int row) : row_(row) {}
  void ScreenChanged(const TextScreen& screen) override {
    std::string text = screen.RowText(row_);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased and an empty one remains.
    text.erase(text.find_last_not_of(' ') + 1);
    // Only the text kept last is compared, so a text that comes back after another one is kept
    // again. The node sort test relies on this: its worked example expects the status for an empty
    // name twice.
    if (texts.empty() || texts.back() != text) texts.push_back(text);
  }
  void ScreenSettled(const TextScreen&) override {}
  std::vector<std::string> texts;

 private:
  int row_;
};

// Wraps each text in double quotes and ends it with CR LF. A quote inside a text goes in as it
// stands, without escaping. An empty list gives an empty file, while a list of one empty text
// gives one record that holds nothing.
std::string Records(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += "\"" + text + "\"\r\n";
  return bytes;
}

// A box row as it stands on the screen: the frame, the message from column
// 3, blanks up to the right frame in column 68.
std::string Inside(const std::string& message) {
  std::string row = "\xBA " + message;
  // Pads a short message and cuts a long one: the frame and a blank take columns 1 and 2, which
  // leaves 65 places, columns 3 to 67.
  row.resize(67, ' ');
  return row + "\xBA";
}

// The caller picks rules so that the row ends in column 68 like the others: the corners, the first
// rule and the two blanks take 5 places, so title and rules must add up to 63, as 18 + 45 do for
// "Sorting Areas Sent".
std::string Top(const std::string& title, int rules) {
  return "\xC9\xCD " + title + " " + std::string(rules, '\xCD') + "\xBB";
}
const std::string kBottom = "\xC8" + std::string(66, '\xCD') + "\xBC";
// Stands directly after the right frame in column 68, so its digit falls in column 70, where the
// area sort test reads the colour.
const std::string kNoSeconds = " 0 Sec";

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Each test gets a fresh rig, but the cases looped over inside one test share it, so each round
// seeds the work file again and clears the screen. The phases' boxes stand one below the other, in
// rows 5 to 8, 9 to 12 and 13 to 15.
class ConsolidatePhaseTest : public ::testing::Test, protected PhaseRig {
 protected:
  // MASTER.QVL as the feeds leave it, and the phase timer taken.
  void Seed(const std::vector<std::string>& records) {
    scratch.Write("MASTER.QVL", Records(records));
    console.StartTimer();
  }
  std::string ScreenRow(int row) const { return Trimmed(screen.RowText(row)); }
};

// The percentages are pass number times 100 over the record count, cut to a whole number: with
// three records, 33, 66 and 100. The expected values fit passes that swap neighbours until one
// pass swaps nothing, so four records in order need one pass and stop at 25%.
TEST_F(ConsolidatePhaseTest, AreaSortShowsItsBoxAndPercentages) {
  struct Case {
    const char* description;
    std::vector<std::string> records;
    std::vector<std::string> sorted;
    std::vector<std::string> percentages;  // the texts row 7 shows, in turn
  } cases[] = {
      {"three in reverse", {"C 1/1", "B 1/1", "A 1/1"}, {"A 1/1", "B 1/1", "C 1/1"}, {"33%", "66%", "100%"}},
      {"four in order", {"A", "B 1/1", "C 1/1", "D 1/1"}, {"A", "B 1/1", "C 1/1", "D 1/1"}, {"25%"}},
      {"one record", {"ECHO 250/1"}, {"ECHO 250/1"}, {"100%"}},
      {"no record", {}, {}, {"100%"}},
      {"an empty record first", {"B 1/1", ""}, {"", "B 1/1"}, {"50%", "100%"}},
  };
  for (const Case& c : cases) {
    Seed(c.records);
    RowRecorder row7(7);
    // The recorder takes in the row at the first change anywhere on the screen, so a status left
    // by the previous case could be counted as this one's.
    screen.Clear();
    screen.SetObserver(&row7);
    const SortedAreas sorted = SortAreaLines(open_files, static_cast<long long>(c.records.size()), console);
    // The recorder ends with this round of the loop, so the screen has to be detached from it
    // first.
    screen.SetObserver(nullptr);

    const std::size_t n = c.records.size();
    EXPECT_EQ(sorted.area_lines, c.sorted) << c.description;
    EXPECT_EQ(sorted.records_read, static_cast<long long>(n)) << c.description;
    EXPECT_EQ(sorted.sort_passes, static_cast<long long>(c.percentages.size()))
        << c.description << ": one value per pass";
    EXPECT_EQ(scratch.Read("MASTER.QVL"), Records(c.records)) << c.description << ": the work file is not written";

    std::vector<std::string> shown;
    for (const std::string& text : row7.texts) {
      // Blank and other texts the row passes through are left out; just the percentages and their
      // order matter.
      if (text.find("Processing") != std::string::npos) shown.push_back(text);
    }
    std::vector<std::string> expected_shown;
    for (const std::string& p : c.percentages)
      expected_shown.push_back(Inside("Processing is now " + p + " completed"));
    EXPECT_EQ(shown, expected_shown) << c.description;

    const std::string count = std::to_string(n);
    EXPECT_EQ(ScreenRow(1), Trimmed(TitleLineText(TitleVariant::kAreaSort))) << c.description;
    EXPECT_EQ(screen.At(1, 4).attribute, 0x0D) << c.description << ": title in 13 on 0";
    EXPECT_EQ(ScreenRow(5), Top("Sorting Areas Sent", 45)) << c.description;
    EXPECT_EQ(ScreenRow(6), Inside("Sorting a total of " + count + " Areas sent in all QVL files") + kNoSeconds)
        << c.description;
    EXPECT_EQ(ScreenRow(7), Inside("Processing is now " + c.percentages.back() + " completed")) << c.description;
    EXPECT_EQ(ScreenRow(8), kBottom) << c.description;
    // An attribute is the background times 16 plus the foreground: 3 * 16 + 14 = 0x3E.
    EXPECT_EQ(screen.At(5, 1).attribute, 0x3E) << c.description << ": frame in 14 on 3";
    EXPECT_EQ(screen.At(7, 3).attribute, 0x3F) << c.description << ": text in 15 on 3";
    EXPECT_EQ(screen.At(6, 70).attribute, 0x0F) << c.description << ": seconds in 15 on 0";
    EXPECT_EQ(screen.attribute(), 0x0F) << c.description;
    EXPECT_EQ(open_files.size(), 0u) << c.description;
  }
}

// Neither a quote nor a comma inside a record may end it early; the two lines come back uncut and
// in byte order.
TEST_F(ConsolidatePhaseTest, AreaSortReadsARecordWithADoubleQuoteWhole) {
  Seed({"B\"Q 1/1", "A,B 1/2"});
  const SortedAreas sorted = SortAreaLines(open_files, 2, console);
  EXPECT_EQ(sorted.records_read, 2);
  EXPECT_EQ(sorted.area_lines, (std::vector<std::string>{"A,B 1/2", "B\"Q 1/1"}));
}

TEST_F(ConsolidatePhaseTest, AreaSortTableHoldsEveryCountedRecord) {
  std::vector<std::string> records;
  // Adding 100000 gives each number six digits, so byte order and number order agree; without it
  // AREA10 would sort before AREA2.
  for (int i = 6000; i > 0; --i) records.push_back("AREA" + std::to_string(100000 + i) + " 1/" + std::to_string(i));
  Seed(records);
  const SortedAreas sorted = SortAreaLines(open_files, 6000, console);
  EXPECT_EQ(sorted.area_lines.size(), 6000u);
  EXPECT_EQ(sorted.area_lines.front(), "AREA100001 1/1");
  EXPECT_EQ(sorted.area_lines.back(), "AREA106000 1/6000");
  EXPECT_EQ(sorted.sort_passes, 6000) << "reverse order: as many passes as records";
  EXPECT_EQ(ScreenRow(7), Inside("Processing is now 100% completed"));
}

TEST_F(ConsolidatePhaseTest, CombiningRewritesTheWorkFile) {
  // For n records read, n + 1 are written: a joined line stands where its run began, and empty
  // records fill the places of the lines it took in. In the worked example the sort brings the two
  // ECHO lines together, so the second one's place is left empty. The last two cases fit a key
  // that is empty when a line has no blank, which puts one-word lines in one run with the empty
  // records.
  struct Case {
    const char* description;
    std::vector<std::string> records;
    std::vector<std::string> written;
    long long separate_areas;
  } cases[] = {
      {"the worked example",
       {"ECHO 250/1 250/2", "FIDO 260/1", "ECHO 250/3"},
       {"ECHO 250/1 250/2 250/3", "", "FIDO 260/1", ""},
       2},
      {"no area record", {}, {""}, 0},
      {"trailing blanks go, leading and inner ones stay", {" ECHO  1/1   "}, {" ECHO  1/1", ""}, 1},
      {"empty records take in the one-word line after them",
       {"FIDO 1/1", "", "ECHO", ""},
       {"ECHO", "", "", "FIDO 1/1", ""},
       2},
      {"one-word lines join with nothing between", {"FIDO", "", "ECHO", ""}, {"ECHOFIDO", "", "", "", ""}, 1},
  };
  for (const Case& c : cases) {
    Seed(c.records);
    screen.Clear();
    const long long count = static_cast<long long>(c.records.size());
    SortedAreas sorted = SortAreaLines(open_files, count, console);
    const CombinedAreas combined = CombineLikeAreas(sorted.area_lines, count, open_files, console);
    EXPECT_EQ(scratch.Read("MASTER.QVL"), Records(c.written)) << c.description;
    EXPECT_EQ(combined.records_written, count + 1) << c.description;
    EXPECT_EQ(combined.separate_areas, c.separate_areas) << c.description;
    const std::string count_text = std::to_string(c.records.size());
    EXPECT_EQ(ScreenRow(1), Trimmed(TitleLineText(TitleVariant::kCombine))) << c.description;
    EXPECT_EQ(screen.At(1, 2).attribute, 0x04) << c.description << ": title in 4 on 0";
    EXPECT_EQ(ScreenRow(9), Top("Combining Like Areas", 43)) << c.description;
    EXPECT_EQ(ScreenRow(10), Inside("Combining a total of " + count_text + " Areas sorted")) << c.description;
    EXPECT_EQ(ScreenRow(11),
              Inside("A total of " + std::to_string(c.separate_areas) + " separate areas were found") + kNoSeconds)
        << c.description;
    EXPECT_EQ(ScreenRow(12), kBottom) << c.description;
    EXPECT_EQ(open_files.size(), 0u) << c.description;
  }
}

TEST_F(ConsolidatePhaseTest, NodeSortWritesDistributionRecords) {
  // Nodes sort as bytes, not numbers, so 250/1000 comes before 250/20. Repeated nodes stay, and
  // each written record ends in two blanks. Records without a node are read, counted and shown in
  // the status, but not written back. Two empty records in a row give one status text here, since
  // the recorder drops immediate repeats.
  struct Case {
    const char* description;
    std::vector<std::string> combined;  // MASTER.QVL as combining left it
    std::vector<std::string> written;
    std::vector<std::string> statuses;  // the distinct texts row 14 shows
  } cases[] = {
      {"the worked example",
       {"ECHO 250/701 250/1000 250/20", "", "FIDO 260/1", ""},
       {"ECHO 250/1000 250/20 250/701  ", "FIDO 260/1  "},
       {"ECHO's", "'s", "FIDO's", "'s"}},
      {"a repeated node and one-word lines",
       {"ECHO 250/1 250/1", "ECHOFIDO", "", ""},
       {"ECHO 250/1 250/1  "},
       {"ECHO's", "ECHOFIDO's", "'s"}},
      {"nothing with a node", {""}, {}, {"'s"}},
  };
  for (const Case& c : cases) {
    Seed(c.combined);
    screen.Clear();
    RowRecorder row14(14);
    screen.SetObserver(&row14);
    const long long records_read = SortDistributionNodes(open_files, console);
    screen.SetObserver(nullptr);

    EXPECT_EQ(scratch.Read("MASTER.QVL"), Records(c.written)) << c.description;
    EXPECT_EQ(records_read, static_cast<long long>(c.combined.size())) << c.description;

    std::vector<std::string> statuses;
    for (const std::string& text : row14.texts) {
      // The closing message has no "'s distribution" in it, so it is not taken for a status.
      if (text.find("'s distribution") != std::string::npos) statuses.push_back(text);
    }
    std::vector<std::string> expected;
    for (const std::string& s : c.statuses) expected.push_back(Inside(s + " distribution is being sorted"));
    EXPECT_EQ(statuses, expected) << c.description;

    EXPECT_EQ(ScreenRow(1), Trimmed(TitleLineText(TitleVariant::kNodeSort))) << c.description;
    EXPECT_EQ(screen.At(1, 2).attribute, 0x02) << c.description << ": title in 2 on 0";
    EXPECT_EQ(ScreenRow(13), Top("Sorting Distribution Nodes", 37)) << c.description;
    EXPECT_EQ(ScreenRow(14), Inside(" Distribution is now sorted for all Nodes in all areas") + kNoSeconds)
        << c.description;
    EXPECT_EQ(ScreenRow(15), kBottom) << c.description;
    EXPECT_EQ(open_files.size(), 0u) << c.description;
  }
}

TEST_F(ConsolidatePhaseTest, LongAreaNameStaysInsideTheBox) {
  const std::string name(40, 'L');
  Seed({name + " 1/2 1/1", ""});
  RowRecorder row14(14);
  screen.SetObserver(&row14);
  SortDistributionNodes(open_files, console);
  screen.SetObserver(nullptr);
  ASSERT_GE(row14.texts.size(), 3u);
  // The status is cut after 63 characters, 40 of the name and 23 of the rest, so it ends in column
  // 65, clear of the frame.
  EXPECT_NE(std::find(row14.texts.begin(), row14.texts.end(), Inside(name + "'s distribution is bein")),
            row14.texts.end());
  EXPECT_EQ(screen.At(14, 68).ch, 0xBA) << "the right frame survives";
  // Only the screen text is cut; the record keeps the full name.
  EXPECT_EQ(scratch.Read("MASTER.QVL"), Records({name + " 1/1 1/2  "}));
}

TEST_F(ConsolidatePhaseTest, SixHundredNodeAreaThroughAllThreePhases) {
  std::vector<std::string> records;
  std::string expected = "BIG";
  for (int file = 0; file < 3; ++file) {
    std::string line = "BIG";
    // Each line lists 200 nodes downwards, and the three lines cover 100 to 699 without gap or
    // repeat. With three digits throughout, byte order is number order, so the expected line can
    // simply count up.
    for (int i = 199; i >= 0; --i) line += " 2/" + std::to_string(100 + file * 200 + i);
    records.push_back(line);
  }
  for (int i = 0; i < 600; ++i) expected += " 2/" + std::to_string(100 + i);
  records.push_back("ALPHA 1/1");
  Seed(records);
  SortedAreas sorted = SortAreaLines(open_files, 4, console);
  const CombinedAreas combined = CombineLikeAreas(sorted.area_lines, 4, open_files, console);
  // The combining phase wrote 4 + 1 records, and the node sort reads them all, empty ones
  // included, though just two have nodes to write back.
  EXPECT_EQ(SortDistributionNodes(open_files, console), 5);
  EXPECT_EQ(scratch.Read("MASTER.QVL"), Records({"ALPHA 1/1  ", expected + "  "}));
  EXPECT_EQ(combined.records_written, 5);
  // Row 11 belongs to the combining box, which must still stand after the node sort has drawn its
  // own below.
  EXPECT_EQ(ScreenRow(11), Inside("A total of 2 separate areas were found") + kNoSeconds);
}

}  // namespace
}  // namespace quorvane::testing
