// The three consolidation phases: area sort, combining, node sort.
#include "consolidate/consolidate_phase.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "consolidate/area_sort.h"
#include "consolidate/combine.h"
#include "consolidate/node_sort.h"
#include "control/work_files.h"
#include "util/numbers.h"

namespace quorvane {
namespace {

// The empty entries after the last record that the node sort takes its
// turn on as well, each with its status line.
constexpr int kTrailingEmptyEntries = 2;

// The node sort's status line. Showing the line the box already shows
// changes nothing on the screen, so the emptied entries that follow each
// area's first line cost nothing there.
class StatusLine {
 public:
  explicit StatusLine(Console& console) : console_(console) {}
  void Show(std::string_view area_name) {
    if (shown_ && area_name == area_name_) return;
    area_name_.assign(area_name);
    shown_ = true;
    console_.ShowMessage(kStatusRow, DistributionStatusLine(area_name));
  }

 private:
  static constexpr int kStatusRow = 14;
  Console& console_;
  std::string area_name_;
  bool shown_ = false;
};

std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::size_t CountOf(long long area_record_count) {
  return area_record_count < 0 ? 0 : static_cast<std::size_t>(area_record_count);
}

}  // namespace

SortedTable SortAreaTable(TextTable& area_lines, long long area_record_count, Console& console) {
  console.ShowTitleLine(TitleVariant::kAreaSort);
  console.DrawBox("Sorting Areas Sent", 5, 2);
  console.ShowMessage(6, {"Sorting a total of", NumberItem(area_record_count), "Areas sent in all QVL files"});

  SortedTable sorted;
  const std::size_t count = CountOf(area_record_count);
  sorted.counts.records_read = static_cast<long long>(area_lines.size());
  // An empty entry stands for every record counted but missing.
  if (area_lines.size() < count) area_lines.Resize(count);

  // The passes an exchange sort would make are known from the table itself,
  // so the screen shows the same percentages without the quadratic work.
  sorted.places = SortAreaPlaces(area_lines.entries().first(count));
  sorted.counts.sort_passes = sorted.places.passes;
  const SortProgress progress{
      .first_pass = 1, .last_pass = sorted.counts.sort_passes, .records_read = sorted.counts.records_read};
  for (long long percent : ShownPercentages(progress)) {
    console.ShowPercentage(7, Percent{percent});
  }
  console.ShowElapsedSeconds(6);
  return sorted;
}

CombinedTable CombineAreaTable(TextTable& area_lines, AreaPlaces places, long long area_record_count,
                               OpenFiles& open_files, Console& console) {
  console.ShowTitleLine(TitleVariant::kCombine);
  console.DrawBox("Combining Like Areas", 9, 2);
  console.ShowMessage(10, {"Combining a total of", NumberItem(area_record_count), "Areas sorted "});

  const std::size_t count = CountOf(area_record_count);
  // The entry after the last area line is written too.
  if (area_lines.size() < count + 1) area_lines.Resize(count + 1);
  CombinedTable combined{.counts = {}, .lines = CombinedLines(area_lines, std::move(places), count)};

  TextOutputFile work;
  work.Open(open_files, kWorkFileName, OutputMode::kOverwrite);
  std::string text;
  for (std::size_t k = 0; k <= count; ++k) {
    const std::string_view record = WithoutTrailingBlanks(combined.lines.TextOf(k, text));
    work.WriteRecord(record);
    ++combined.counts.records_written;
    if (k < count && !record.empty()) ++combined.counts.separate_areas;
  }
  work.Close();

  console.ShowMessage(11, {"A total of", NumberItem(combined.counts.separate_areas), "separate areas were found"});
  console.ShowElapsedSeconds(11);
  return combined;
}

long long SortDistributionTable(const CombinedLines& lines, long long combined_records, OpenFiles& open_files,
                                Console& console) {
  TextOutputFile distribution;
  distribution.Open(open_files, kWorkFileName, OutputMode::kOverwrite);
  console.ShowTitleLine(TitleVariant::kNodeSort);
  console.DrawBox("Sorting Distribution Nodes", 13, 1);

  const std::size_t records = std::min(CountOf(combined_records), lines.size());
  StatusLine status(console);
  std::string scratch;
  DistributionSorter sorter;
  // Each record goes to the file as it is put together, never held whole.
  const DistributionSorter::Write write = [&distribution](std::string_view piece) { distribution.Print(piece); };
  for (std::size_t k = 0; k < records; ++k) {
    const std::string_view line = lines.TextOf(k, scratch);
    status.Show(AreaSortKey(line));
    sorter.WriteRecordOf(line, write);
  }
  // An empty entry names no area and no node: only its status line shows.
  for (int k = 0; k < kTrailingEmptyEntries; ++k) status.Show({});

  console.ShowMessage(14, " Distribution is now sorted for all Nodes in all areas");
  distribution.Close();
  console.ShowElapsedSeconds(14);
  return static_cast<long long>(records);
}

}  // namespace quorvane
