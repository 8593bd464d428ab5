// The three consolidation phases done the slow, literal way, pass by pass,
// against which the fast phases are checked: exchange passes over the whole
// table with a percentage before each, the look-ahead from every base entry
// with its key taken afresh, and exchange passes over each area's node slots.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "driver/run.h"
#include "util/numbers.h"
#include "util/strings.h"
#include "util/tables.h"
#include "util/words.h"

namespace quorvane::testing {

// The characters up to and including the first blank at position 2 or
// later, found by walking the line position by position.
inline std::string OracleCombineKey(const std::string& line) {
  for (std::size_t position = 2; position <= line.size(); ++position) {
    if (line[position - 1] == ' ') return line.substr(0, position);
  }
  return {};
}

inline void OracleSortAreaLines(Run& run) {
  Redimension(run.NodeList, 20);
  Redimension(run.AreaLines, run.AreaRecordCount + 10);
  run.console.ShowTitleLine(TitleVariant::kAreaSort);
  run.console.DrawBox("Sorting Areas Sent", 5, 2);
  run.screen.Locate(6, 3);
  run.screen.PrintLine({"Sorting a total of", NumberItem(run.AreaRecordCount), "Areas sent in all QVL files"});

  run.RecordsRead = 0;
  TextInputFile work;
  work.Open(run.open_files, "MASTER.QVL");
  while (!work.AtEnd()) {
    ++run.RecordsRead;
    run.AreaLines.at(static_cast<std::size_t>(run.RecordsRead)) = work.ReadRecord();
  }
  work.Close();

  bool exchanged = false;
  do {
    ++run.SortPassCount;
    long long percent = run.RecordsRead == 0 ? 100 : run.SortPassCount * 100 / run.RecordsRead;
    if (percent > 100) percent = 100;
    run.screen.Locate(7, 3);
    run.screen.PrintLine({"Processing is now ", TrimLeft(IntegerText(percent)) + "%", " completed"});
    exchanged = false;
    for (long long i = 1; i <= run.AreaRecordCount - 1; ++i) {
      auto& a = run.AreaLines.at(static_cast<std::size_t>(i));
      auto& b = run.AreaLines.at(static_cast<std::size_t>(i + 1));
      if (NthWord(a, 1) > NthWord(b, 1)) {
        std::swap(a, b);
        exchanged = true;
      }
    }
  } while (exchanged);
  run.console.ShowElapsedSeconds(6);
}

inline void OracleCombineLikeAreas(Run& run) {
  run.console.ShowTitleLine(TitleVariant::kCombine);
  run.console.DrawBox("Combining Like Areas", 9, 2);
  run.screen.Locate(10, 3);
  run.screen.PrintLine({"Combining a total of", NumberItem(run.AreaRecordCount), "Areas sorted "});

  auto& lines = run.AreaLines;
  const long long count = run.AreaRecordCount;
  for (long long i = 1; i <= count; ++i) {
    for (long long j = 1;; ++j) {
      if (i + j > count) break;
      const std::string key = OracleCombineKey(lines.at(static_cast<std::size_t>(i)));
      std::string& other = lines.at(static_cast<std::size_t>(i + j));
      if (key != OracleCombineKey(other)) break;
      lines.at(static_cast<std::size_t>(i)) += key.empty() ? other : other.substr(key.size() - 1);
      other.clear();
    }
  }

  TextOutputFile combined;
  combined.Open(run.open_files, "MASTER.QVL", OutputMode::kOutput);
  for (long long k = 1; k <= count + 1; ++k) {
    combined.WriteRecord(TrimRight(lines.at(static_cast<std::size_t>(k))));
    ++run.CombinedRecordCount;
  }
  combined.Close();

  long long holding_text = 0;
  for (long long k = 1; k <= count; ++k) {
    if (!TrimRight(lines.at(static_cast<std::size_t>(k))).empty()) ++holding_text;
  }
  run.screen.Locate(11, 3);
  run.screen.PrintLine({"A total of", NumberItem(holding_text), "separate areas were found"});
  run.console.ShowElapsedSeconds(11);
}

inline void OracleSortDistributionNodes(Run& run) {
  Redimension(run.AreaLines, run.CombinedRecordCount + 10);
  run.RecordsRead = 0;
  TextInputFile combined;
  combined.Open(run.open_files, "MASTER.QVL");
  while (!combined.AtEnd()) {
    run.AreaLines.at(static_cast<std::size_t>(run.RecordsRead)) = combined.ReadRecord();
    ++run.RecordsRead;
  }
  combined.Close();
  TextOutputFile distribution;
  distribution.Open(run.open_files, "MASTER.QVL", OutputMode::kOutput);
  run.console.ShowTitleLine(TitleVariant::kNodeSort);
  run.console.DrawBox("Sorting Distribution Nodes", 13, 1);

  auto& slots = run.NodeList;
  for (long long a = 0; a <= run.RecordsRead + 1; ++a) {
    const std::string line = run.AreaLines.at(static_cast<std::size_t>(a));
    const long long n = WordCount(line);
    Redimension(slots, n + 11);
    const std::string area = NthWord(line, 1);
    std::string status = area + "'s distribution is being sorted";
    while (status.size() < 63) status += " ";
    if (status.size() > 63) status.resize(63);
    run.console.ShowMessage(14, status);

    long long slot_count = 0;
    for (long long w = 2; w <= n + 1; ++w) {
      ++slot_count;
      slots.at(static_cast<std::size_t>(slot_count)) = NthWord(line, w);
    }
    bool exchanged = false;
    do {
      exchanged = false;
      for (long long i = 1; i <= slot_count + 1; ++i) {
        auto& left = slots.at(static_cast<std::size_t>(i));
        auto& right = slots.at(static_cast<std::size_t>(i + 1));
        if (!right.empty() && ByteLess(right, left)) {
          std::swap(left, right);
          exchanged = true;
        }
      }
    } while (exchanged);
    std::string joined;
    for (long long slot = 1; slot <= slot_count + 1; ++slot) joined += " " + slots.at(static_cast<std::size_t>(slot));
    if (slot_count > 1) distribution.WriteRecord(area + joined);
  }
  run.console.ShowMessage(14, " Distribution is now sorted for all Nodes in all areas");
  distribution.Close();
  run.console.ShowElapsedSeconds(14);
}

}  // namespace quorvane::testing
