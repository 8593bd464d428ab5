// Sorting the area lines by area name, and the progress the sort shows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The sort key of an area line: its first blank-delimited word (the text
// NthWord(line, 1) gives), as a view into the line. Empty for an empty or
// all-blank line.
std::string_view AreaSortKey(std::string_view line);

// Sorts the entries first to last of table by key in byte order, keeping
// lines of equal key in the order they stand (a stable sort), and returns
// the number of passes a full-range exchange sort with an exchange flag
// would have made: one more than the largest number of earlier entries with
// a strictly greater key that any entry has. One pass for an empty range or
// a single entry. O(n log n). Entries outside the range are not touched.
long long SortAreaRange(std::vector<std::string>& table, long long first, long long last);

// The same on views: the views are put in order in place (the texts they
// show do not move) and the passes returned.
long long SortAreaViews(std::span<std::string_view> lines);

// What combining needs to know of each place of the sorted lines without
// reading the line again.
struct AreaPlaces {
  // Per place: the line begins with its first word (no blank before it) and
  // a blank follows that word.
  std::vector<bool> named;
  // Per place: named, as is the line at the place before, and both lines
  // have the same first word.
  std::vector<bool> same_area;
  // As SortAreaRange counts them; 1 where no sort is made.
  long long passes = 1;
};

// Sorts the views as SortAreaViews does and tells of each place.
AreaPlaces SortAreaPlaces(std::span<std::string_view> lines);

// The same facts of lines as they stand; no sort is made.
AreaPlaces PlacesAsTheyStand(std::span<const std::string_view> lines);

// The percentage shown at the start of a sorting pass: the integer part of
// pass * 100 / records_read, limited to 100; 100 when no record was read.
long long SortPercentage(long long pass, long long records_read);

// Passes first_pass to last_pass of a sort over records_read records: three
// counts, named at each use.
struct SortProgress {
  long long first_pass = 1;
  long long last_pass = 0;
  long long records_read = 0;
};

// The percentages that appear on the screen while the passes run: each
// pass's value, leaving out a value equal to the one shown just before it
// (writing it again would not change the screen). The last element is
// always the last pass's value.
std::vector<long long> ShownPercentages(const SortProgress& progress);

}  // namespace quorvane
