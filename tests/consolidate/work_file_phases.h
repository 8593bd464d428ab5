// The three consolidation phases as they run on the work file alone: each
// reads MASTER.QVL back, runs the phase the run uses on what it read, and
// leaves MASTER.QVL as the run does. For the tests, the oracle's comparison
// and the benchmarks, which start from a work file rather than from feeds.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "consolidate/consolidate_phase.h"
#include "control/work_files.h"
#include "dos/text_files.h"
#include "util/text_table.h"

namespace quorvane {

// The table of area lines the area sort leaves for combining.
struct SortedAreas {
  // The work file's records as read, the first area_record_count of them in
  // order of area name; an empty entry stands for every record counted but
  // missing from the file.
  std::vector<std::string> area_lines;
  long long records_read = 0;
  long long sort_passes = 0;  // of the exchange sort whose percentages were shown
};

// Work-file records are read back whole (the inverse of the write form), so
// a record holding a double quote is still one record.
inline TextTable ReadWorkFileRecords(OpenFiles& open_files) {
  TextTable records;
  TextInputFile work;
  work.Open(open_files, kWorkFileName);
  while (!work.AtEnd()) records.Add(work.ReadRecordView());
  return records;
}

// SortAreaTable on the feed phase's area records read back from the work file.
inline SortedAreas SortAreaLines(OpenFiles& open_files, long long area_record_count, Console& console) {
  TextTable lines = ReadWorkFileRecords(open_files);
  const SortedTable sorted = SortAreaTable(lines, area_record_count, console);
  return SortedAreas{.area_lines = lines.Texts(),
                     .records_read = sorted.counts.records_read,
                     .sort_passes = sorted.counts.sort_passes};
}

// CombineAreaTable on lines already in order; area_lines gets what
// combining made of them.
inline CombinedAreas CombineLikeAreas(std::vector<std::string>& area_lines, long long area_record_count,
                                      OpenFiles& open_files, Console& console) {
  TextTable lines = TextTable::Of(area_lines);
  const std::size_t count = area_record_count < 0 ? 0 : static_cast<std::size_t>(area_record_count);
  AreaPlaces places = PlacesAsTheyStand(std::as_const(lines).entries().first(std::min(count, lines.size())));
  const CombinedTable combined = CombineAreaTable(lines, std::move(places), area_record_count, open_files, console);
  area_lines.resize(lines.size());
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) area_lines[k] = combined.lines.TextOf(k, text);
  return combined.counts;
}

// SortDistributionTable on every record the work file holds, as combining
// left it. Returns the number of records read.
inline long long SortDistributionNodes(OpenFiles& open_files, Console& console) {
  const TextTable records = ReadWorkFileRecords(open_files);
  const CombinedLines lines(records, 0);
  return SortDistributionTable(lines, static_cast<long long>(records.size()), open_files, console);
}

}  // namespace quorvane
