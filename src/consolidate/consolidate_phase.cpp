// The three consolidation phases: area sort, combining, node sort.
#include "consolidate/consolidate_phase.h"

#include <cstddef>
#include <span>

#include "consolidate/area_sort.h"
#include "consolidate/combine.h"
#include "consolidate/node_sort.h"
#include "control/work_files.h"
#include "util/numbers.h"
#include "util/strings.h"

namespace quorvane {
namespace {

// The empty entries after the last record that the node sort takes its
// turn on as well, each with its status line.
constexpr int kTrailingEmptyEntries = 2;

// Work-file records are read back whole (the inverse of the write form), so
// a record holding a double quote is still one record. expected: how many
// the phase before wrote, so the table is made once.
std::vector<std::string> ReadRecords(OpenFiles& open_files, std::size_t expected) {
  std::vector<std::string> records;
  records.reserve(expected);
  TextInputFile work;
  work.Open(open_files, kWorkFileName);
  while (!work.AtEnd()) records.push_back(work.ReadRecord());
  return records;
}

std::size_t CountOf(long long area_record_count) {
  return area_record_count < 0 ? 0 : static_cast<std::size_t>(area_record_count);
}

}  // namespace

SortedAreas SortAreaLines(OpenFiles& open_files, long long area_record_count, Console& console) {
  console.ShowTitleLine(TitleVariant::kAreaSort);
  console.DrawBox("Sorting Areas Sent", 5, 2);
  console.ShowMessage(6, {"Sorting a total of", NumberItem(area_record_count), "Areas sent in all QVL files"});

  SortedAreas sorted;
  const std::size_t count = CountOf(area_record_count);
  sorted.area_lines = ReadRecords(open_files, count);
  sorted.records_read = static_cast<long long>(sorted.area_lines.size());
  if (sorted.area_lines.size() < count) sorted.area_lines.resize(count);

  // The passes an exchange sort would make are known from the table itself,
  // so the screen shows the same percentages without the quadratic work.
  sorted.sort_passes = SortAreaRange(sorted.area_lines, 0, static_cast<long long>(count) - 1);
  const SortProgress progress{.first_pass = 1, .last_pass = sorted.sort_passes, .records_read = sorted.records_read};
  for (long long percent : ShownPercentages(progress)) {
    console.ShowPercentage(7, Percent{percent});
  }
  console.ShowElapsedSeconds(6);
  return sorted;
}

CombinedAreas CombineLikeAreas(std::vector<std::string>& area_lines, long long area_record_count, OpenFiles& open_files,
                               Console& console) {
  console.ShowTitleLine(TitleVariant::kCombine);
  console.DrawBox("Combining Like Areas", 9, 2);
  console.ShowMessage(10, {"Combining a total of", NumberItem(area_record_count), "Areas sorted "});

  const std::size_t count = CountOf(area_record_count);
  // The entry after the last area line is written too.
  if (area_lines.size() < count + 1) area_lines.resize(count + 1);
  CombineRuns(area_lines, count);

  CombinedAreas combined;
  TextOutputFile work;
  work.Open(open_files, kWorkFileName, OutputMode::kOutput);
  for (std::size_t k = 0; k <= count; ++k) {
    work.WriteRecord(TrimRight(area_lines[k]));
    ++combined.records_written;
  }
  work.Close();

  combined.separate_areas = EntriesHoldingText(std::span<const std::string>(area_lines).first(count));
  console.ShowMessage(11, {"A total of", NumberItem(combined.separate_areas), "separate areas were found"});
  console.ShowElapsedSeconds(11);
  return combined;
}

long long SortDistributionNodes(OpenFiles& open_files, long long combined_records, Console& console) {
  const std::vector<std::string> records = ReadRecords(open_files, CountOf(combined_records));
  TextOutputFile distribution;
  distribution.Open(open_files, kWorkFileName, OutputMode::kOutput);
  console.ShowTitleLine(TitleVariant::kNodeSort);
  console.DrawBox("Sorting Distribution Nodes", 13, 1);

  std::string record;
  for (const std::string& line : records) {
    console.ShowMessage(14, DistributionStatusLine(AreaSortKey(line)));
    if (DistributionRecordOf(line, record)) distribution.WriteRecord(record);
  }
  // An empty entry names no area and no node: only its status line shows.
  for (int k = 0; k < kTrailingEmptyEntries; ++k) console.ShowMessage(14, DistributionStatusLine({}));

  console.ShowMessage(14, " Distribution is now sorted for all Nodes in all areas");
  distribution.Close();
  console.ShowElapsedSeconds(14);
  return static_cast<long long>(records.size());
}

}  // namespace quorvane
