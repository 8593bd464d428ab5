// The three consolidation phases on a run: MASTER.QVL before and after,
// the shared tables and counters, and the screen rows they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/run.h"
#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

// Keeps each distinct text one screen row went through.
class RowRecorder : public ScreenObserver {
 public:
  explicit RowRecorder(int row) : row_(row) {}
  void ScreenChanged(const TextScreen& screen) override {
    std::string text = screen.RowText(row_);
    text.erase(text.find_last_not_of(' ') + 1);
    if (texts.empty() || texts.back() != text) texts.push_back(text);
  }
  void ScreenSettled(const TextScreen&) override {}
  std::vector<std::string> texts;

 private:
  int row_;
};

std::string Records(const std::vector<std::string>& texts) {
  std::string bytes;
  for (const std::string& text : texts) bytes += "\"" + text + "\"\r\n";
  return bytes;
}

// A box row as it stands on the screen: the frame, the message from column
// 3, blanks up to the right frame in column 68.
std::string Inside(const std::string& message) {
  std::string row = "\xBA " + message;
  row.resize(67, ' ');
  return row + "\xBA";
}

std::string Top(const std::string& title, int rules) {
  return "\xC9\xCD " + title + " " + std::string(rules, '\xCD') + "\xBB";
}
const std::string kBottom = "\xC8" + std::string(66, '\xCD') + "\xBC";
const std::string kNoSeconds = " 0 Sec";

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ConsolidatePhaseTest : public RunFixture {
 protected:
  quorvane::Run& Seed(const std::vector<std::string>& records, long long area_record_count) {
    scratch.Write("MASTER.QVL", Records(records));
    quorvane::Run& r = MakeRun();
    r.AreaRecordCount = area_record_count;
    r.console.StartTimer();
    return r;
  }
  std::vector<std::string> Entries(const quorvane::Run& r, std::size_t first, std::size_t last) const {
    return {r.AreaLines.begin() + static_cast<long>(first), r.AreaLines.begin() + static_cast<long>(last) + 1};
  }
};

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
    quorvane::Run& r = Seed(c.records, static_cast<long long>(c.records.size()));
    RowRecorder row7(7);
    screen.Clear();
    screen.SetObserver(&row7);
    r.SortAreaLines();
    screen.SetObserver(nullptr);

    const std::size_t n = c.records.size();
    EXPECT_EQ(r.AreaLines.size(), n + 11) << c.description;
    std::vector<std::string> expected(n + 11);
    for (std::size_t i = 0; i < n; ++i) expected[i + 1] = c.sorted[i];
    EXPECT_EQ(r.AreaLines, expected) << c.description;
    EXPECT_EQ(r.NodeList, std::vector<std::string>(21)) << c.description;
    EXPECT_EQ(r.RecordsRead, static_cast<long long>(n)) << c.description;
    EXPECT_EQ(r.SortPassCount, static_cast<long long>(c.percentages.size())) << c.description << ": one value per pass";
    EXPECT_EQ(scratch.Read("MASTER.QVL"), Records(c.records)) << c.description << ": the work file is not written";

    std::vector<std::string> shown;
    for (const std::string& text : row7.texts) {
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
    EXPECT_EQ(screen.At(5, 1).attribute, 0x3E) << c.description << ": frame in 14 on 3";
    EXPECT_EQ(screen.At(7, 3).attribute, 0x3F) << c.description << ": text in 15 on 3";
    EXPECT_EQ(screen.At(6, 70).attribute, 0x0F) << c.description << ": seconds in 15 on 0";
    EXPECT_EQ(screen.attribute(), 0x0F) << c.description;
    EXPECT_EQ(r.open_files.size(), 0u) << c.description;
  }
}

TEST_F(ConsolidatePhaseTest, AreaSortReadsARecordWithADoubleQuoteWhole) {
  quorvane::Run& r = Seed({"B\"Q 1/1", "A,B 1/2"}, 2);
  r.SortAreaLines();
  EXPECT_EQ(r.RecordsRead, 2);
  EXPECT_EQ(Entries(r, 1, 2), (std::vector<std::string>{"A,B 1/2", "B\"Q 1/1"}));
}

TEST_F(ConsolidatePhaseTest, AreaSortTableIsSizedFromTheCount) {
  std::vector<std::string> records;
  for (int i = 6000; i > 0; --i) records.push_back("AREA" + std::to_string(100000 + i) + " 1/" + std::to_string(i));
  quorvane::Run& r = Seed(records, 6000);
  r.SortAreaLines();
  EXPECT_EQ(r.AreaLines.size(), 6011u);
  EXPECT_EQ(r.AreaLines[1], "AREA100001 1/1");
  EXPECT_EQ(r.AreaLines[6000], "AREA106000 1/6000");
  EXPECT_EQ(r.SortPassCount, 6000) << "reverse order: as many passes as records";
  EXPECT_EQ(ScreenRow(7), Inside("Processing is now 100% completed"));
}

TEST_F(ConsolidatePhaseTest, CombiningRewritesTheWorkFile) {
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
    quorvane::Run& r = Seed(c.records, static_cast<long long>(c.records.size()));
    screen.Clear();
    r.SortAreaLines();
    r.CombineLikeAreas();
    EXPECT_EQ(scratch.Read("MASTER.QVL"), Records(c.written)) << c.description;
    EXPECT_EQ(r.CombinedRecordCount, static_cast<long long>(c.records.size()) + 1) << c.description;
    const std::string count = std::to_string(c.records.size());
    EXPECT_EQ(ScreenRow(1), Trimmed(TitleLineText(TitleVariant::kCombine))) << c.description;
    EXPECT_EQ(screen.At(1, 2).attribute, 0x04) << c.description << ": title in 4 on 0";
    EXPECT_EQ(ScreenRow(9), Top("Combining Like Areas", 43)) << c.description;
    EXPECT_EQ(ScreenRow(10), Inside("Combining a total of " + count + " Areas sorted")) << c.description;
    EXPECT_EQ(ScreenRow(11),
              Inside("A total of " + std::to_string(c.separate_areas) + " separate areas were found") + kNoSeconds)
        << c.description;
    EXPECT_EQ(ScreenRow(12), kBottom) << c.description;
    EXPECT_EQ(r.open_files.size(), 0u) << c.description;
  }
}

TEST_F(ConsolidatePhaseTest, NodeSortWritesDistributionRecords) {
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
    scratch.Write("MASTER.QVL", Records(c.combined));
    quorvane::Run& r = MakeRun();
    r.CombinedRecordCount = static_cast<long long>(c.combined.size());
    r.console.StartTimer();
    screen.Clear();
    RowRecorder row14(14);
    screen.SetObserver(&row14);
    r.SortDistributionNodes();
    screen.SetObserver(nullptr);

    EXPECT_EQ(scratch.Read("MASTER.QVL"), Records(c.written)) << c.description;
    EXPECT_EQ(r.RecordsRead, static_cast<long long>(c.combined.size())) << c.description;
    EXPECT_EQ(r.AreaLines.size(), c.combined.size() + 11) << c.description;
    EXPECT_EQ(Entries(r, 0, c.combined.size() - 1), c.combined) << c.description << ": records as read, from entry 0";
    EXPECT_EQ(r.NodeList, std::vector<std::string>(12)) << c.description << ": sized for the last, empty entry";

    std::vector<std::string> statuses;
    for (const std::string& text : row14.texts) {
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
    EXPECT_EQ(r.open_files.size(), 0u) << c.description;
  }
}

TEST_F(ConsolidatePhaseTest, LongAreaNameStaysInsideTheBox) {
  const std::string name(40, 'L');
  scratch.Write("MASTER.QVL", Records({name + " 1/2 1/1", ""}));
  quorvane::Run& r = MakeRun();
  r.CombinedRecordCount = 2;
  RowRecorder row14(14);
  screen.SetObserver(&row14);
  r.SortDistributionNodes();
  screen.SetObserver(nullptr);
  ASSERT_GE(row14.texts.size(), 3u);
  EXPECT_NE(std::find(row14.texts.begin(), row14.texts.end(), Inside(name + "'s distribution is bein")),
            row14.texts.end());
  EXPECT_EQ(screen.At(14, 68).ch, 0xBA) << "the right frame survives";
  EXPECT_EQ(scratch.Read("MASTER.QVL"), Records({name + " 1/1 1/2  "}));
}

TEST_F(ConsolidatePhaseTest, SixHundredNodeAreaThroughAllThreePhases) {
  std::vector<std::string> records;
  std::string expected = "BIG";
  for (int file = 0; file < 3; ++file) {
    std::string line = "BIG";
    for (int i = 199; i >= 0; --i) line += " 2/" + std::to_string(100 + file * 200 + i);
    records.push_back(line);
  }
  for (int i = 0; i < 600; ++i) expected += " 2/" + std::to_string(100 + i);
  records.push_back("ALPHA 1/1");
  quorvane::Run& r = Seed(records, 4);
  r.SortAreaLines();
  r.CombineLikeAreas();
  r.SortDistributionNodes();
  EXPECT_EQ(scratch.Read("MASTER.QVL"), Records({"ALPHA 1/1  ", expected + "  "}));
  EXPECT_EQ(r.CombinedRecordCount, 5);
  EXPECT_EQ(ScreenRow(11), Inside("A total of 2 separate areas were found") + kNoSeconds);
}

}  // namespace
}  // namespace quorvane::testing
