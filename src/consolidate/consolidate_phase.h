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

// What the area sort found.
struct AreaSortCounts {
  long long records_read = 0;
  long long sort_passes = 0;
};

// Sorts the first area_record_count area records by area name, on the
// records held in memory as the work file holds them; the screen shows the
// count and the percentage after each pass an exchange sort would make. The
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
// blanks removed, and the empty entry after them; places: what the sort found
// of the table's places. The table is made up to one entry more than the
// count and must outlive the result; the lines keep what combining made of
// the table for the node sort.
struct CombinedTable {
  CombinedAreas counts;
  CombinedLines lines;
};
CombinedTable CombineAreaTable(TextTable& area_lines, AreaPlaces places, long long area_record_count,
                               OpenFiles& open_files, Console& console);

// Rewrites the work file with the distribution record of each of the first
// combined_records entries of what combining left that names a node (see
// DistributionRecordOf), showing each area's status line. Returns the
// number of records taken.
long long SortDistributionTable(const CombinedLines& lines, long long combined_records, OpenFiles& open_files,
                                Console& console);

}  // namespace quorvane
