// The three consolidation phases done the slow, literal way, pass by pass,
// against which the fast phases are checked: exchange passes over the whole
// table with a percentage before each, the look-ahead from every base entry
// with its key taken afresh, and exchange passes over each area's node slots.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "consolidate/consolidate_phase.h"
#include "dos/text_files.h"
#include "util/numbers.h"
#include "util/strings.h"
#include "util/words.h"
#include "work_file_phases.h"  // beside this header, also for the benchmarks

namespace quorvane::testing {

// The characters up to and including the first blank at position 2 or
// later, found by walking the line position by position.
inline std::string OracleCombineKey(const std::string& line) {
  // Positions count from 1, so the walk starts at the second character and a blank in the first
  // one never ends the key: "ECHO 250/1" gives "ECHO " and " A 1" gives " A ". The closing blank
  // belongs to the key, which keeps ECHO from matching ECHOES.
  for (std::size_t position = 2; position <= line.size(); ++position) {
    if (line[position - 1] == ' ') return line.substr(0, position);
  }
  // Without such a blank the key is empty, so two one-word lines, or two emptied entries, count as
  // alike.
  return {};
}

inline std::vector<std::string> OracleReadRecords(OpenFiles& open_files) {
  std::vector<std::string> records;
  TextInputFile work;
  work.Open(open_files, "MASTER.QVL");
  while (!work.AtEnd()) records.push_back(work.ReadRecord());
  return records;
}

inline SortedAreas OracleSortAreaLines(OpenFiles& open_files, long long area_record_count, Console& console) {
  console.ShowTitleLine(TitleVariant::kAreaSort);
  console.DrawBox("Sorting Areas Sent", 5, 2);
  console.ShowMessage(6, {"Sorting a total of", NumberItem(area_record_count), "Areas sent in all QVL files"});

  SortedAreas sorted;
  sorted.area_lines = OracleReadRecords(open_files);
  sorted.records_read = static_cast<long long>(sorted.area_lines.size());
  auto& lines = sorted.area_lines;
  // Short tables are filled up with empty entries to keep the lookups below in range. Records past
  // the count stay in the table but are never compared.
  if (static_cast<long long>(lines.size()) < area_record_count)
    lines.resize(static_cast<std::size_t>(area_record_count));

  bool exchanged = false;
  do {
    ++sorted.sort_passes;
    // The percentage sets passes against records: with 4 records, pass 1 shows 25 and a fifth pass
    // would give 125, cut to 100. No records at all shows 100 instead of dividing by zero.
    long long percent = sorted.records_read == 0 ? 100 : sorted.sort_passes * 100 / sorted.records_read;
    if (percent > 100) percent = 100;
    console.ShowPercentage(7, Percent{percent});
    exchanged = false;
    for (long long i = 0; i + 1 < area_record_count; ++i) {
      auto& a = lines.at(static_cast<std::size_t>(i));
      auto& b = lines.at(static_cast<std::size_t>(i + 1));
      // Only a strictly greater area moves, so lines of one area keep their file order and equal
      // neighbours cannot keep the passes going forever. C, B, A takes three passes, the last one
      // finding nothing to exchange.
      if (NthWord(a, 1) > NthWord(b, 1)) {
        std::swap(a, b);
        exchanged = true;
      }
    }
  } while (exchanged);
  console.ShowElapsedSeconds(6);
  return sorted;
}

inline CombinedAreas OracleCombineLikeAreas(std::vector<std::string>& lines, long long area_record_count,
                                            OpenFiles& open_files, Console& console) {
  console.ShowTitleLine(TitleVariant::kCombine);
  console.DrawBox("Combining Like Areas", 9, 2);
  console.ShowMessage(10, {"Combining a total of", NumberItem(area_record_count), "Areas sorted "});

  const long long count = area_record_count;
  // One entry past the count must exist, since the write loop below runs up to and including it.
  if (static_cast<long long>(lines.size()) < count + 1) lines.resize(static_cast<std::size_t>(count + 1));
  for (long long i = 0; i < count; ++i) {
    for (long long j = 1;; ++j) {
      if (i + j >= count) break;
      const std::string key = OracleCombineKey(lines.at(static_cast<std::size_t>(i)));
      std::string& other = lines.at(static_cast<std::size_t>(i + j));
      if (key != OracleCombineKey(other)) break;
      // The blank that ends the key is kept as the separator: "ECHO 250/1" and "ECHO 250/2" share
      // a key of 5 characters, so " 250/2" is appended. With an empty key the other line is joined
      // on whole.
      lines.at(static_cast<std::size_t>(i)) += key.empty() ? other : other.substr(key.size() - 1);
      other.clear();
    }
  }

  CombinedAreas combined;
  TextOutputFile work;
  work.Open(open_files, "MASTER.QVL", OutputMode::kOutput);
  // Emptied entries are written too, so three lines of which two are ECHO give four records but
  // only two separate areas.
  for (long long k = 0; k <= count; ++k) {
    work.WriteRecord(TrimRight(lines.at(static_cast<std::size_t>(k))));
    ++combined.records_written;
  }
  work.Close();

  for (long long k = 0; k < count; ++k) {
    if (!TrimRight(lines.at(static_cast<std::size_t>(k))).empty()) ++combined.separate_areas;
  }
  console.ShowMessage(11, {"A total of", NumberItem(combined.separate_areas), "separate areas were found"});
  console.ShowElapsedSeconds(11);
  return combined;
}

inline long long OracleSortDistributionNodes(OpenFiles& open_files, Console& console) {
  std::vector<std::string> lines = OracleReadRecords(open_files);
  const long long records_read = static_cast<long long>(lines.size());
  // The two empty entries after the records are taken as well.
  lines.resize(lines.size() + 2);
  TextOutputFile distribution;
  distribution.Open(open_files, "MASTER.QVL", OutputMode::kOutput);
  console.ShowTitleLine(TitleVariant::kNodeSort);
  console.DrawBox("Sorting Distribution Nodes", 13, 1);

  for (const std::string& line : lines) {
    const long long n = WordCount(line);
    // Slots 1 to n + 1, numbered as the literal passes number them, with
    // room after the last for the pass's look at its neighbour.
    std::vector<std::string> slots(static_cast<std::size_t>(n) + 12);
    const std::string area = NthWord(line, 1);
    std::string status = area + "'s distribution is being sorted";
    while (status.size() < 63) status += " ";
    if (status.size() > 63) status.resize(63);
    console.ShowMessage(14, status);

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
  console.ShowMessage(14, " Distribution is now sorted for all Nodes in all areas");
  distribution.Close();
  console.ShowElapsedSeconds(14);
  return records_read;
}

}  // namespace quorvane::testing
