// The three consolidation phases on the work file (MASTER.QVL): the area
// sort, combining like areas and the distribution node sort, each with its
// box and elapsed seconds.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "consolidate/area_sort.h"
#include "consolidate/combine.h"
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

// Reads the feed phase's area records back from the work file and sorts the
// first area_record_count of them by area name; the screen shows the count
// and the percentage after each pass an exchange sort would make.
SortedAreas SortAreaLines(OpenFiles& open_files, long long area_record_count, Console& console);

// What the area sort found.
struct AreaSortCounts {
  long long records_read = 0;
  long long sort_passes = 0;
};

// The same on the records held in memory, as the work file holds them: the
// table is made up to area_record_count entries with empty ones and its
// first area_record_count entries are put in order; what the sort found of
// their places is kept for combining.
struct SortedTable {
  AreaSortCounts counts;
  AreaPlaces places;
};
SortedTable SortAreaTable(TextTable& area_lines, long long area_record_count, Console& console);

// What combining left.
struct CombinedAreas {
  long long records_written = 0;  // to the work file: one more than the count
  long long separate_areas = 0;
};

// Combines the sorted lines of each area into one (see CombineRuns) and
// rewrites the work file with the first area_record_count entries, trailing
// blanks removed, and the empty entry after them.
CombinedAreas CombineLikeAreas(std::vector<std::string>& area_lines, long long area_record_count, OpenFiles& open_files,
                               Console& console);

// The same on the sorted table and what the sort found of its places; the
// table is made up to one entry more than the count and must outlive the
// result; the lines keep what combining made of the table for the node
// sort.
struct CombinedTable {
  CombinedAreas counts;
  CombinedLines lines;
};
CombinedTable CombineAreaTable(TextTable& area_lines, AreaPlaces places, long long area_record_count,
                               OpenFiles& open_files, Console& console);

// Reads the combined records back (combined_records: how many combining
// wrote) and rewrites the work file with the distribution record of each
// record that names a node (see DistributionRecordOf), showing each area's
// status line. Returns the number of records read.
long long SortDistributionNodes(OpenFiles& open_files, long long combined_records, Console& console);

// The same on the first combined_records entries of what combining left,
// the records it wrote to the work file.
long long SortDistributionTable(const CombinedLines& lines, long long combined_records, OpenFiles& open_files,
                                Console& console);

}  // namespace quorvane
