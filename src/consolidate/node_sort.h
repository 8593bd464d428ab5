// Sorting each area's distribution nodes into byte order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "util/words.h"

namespace quorvane {

// The status line shown while an area's nodes are sorted: the area name and
// "'s distribution is being sorted", blanks up to 63 characters, and cut to
// 63 characters when a long area name makes it longer, so that it stays
// inside the box.
inline constexpr std::size_t kStatusLineWidth = 63;
std::string DistributionStatusLine(std::string_view area_name);

// The distribution record of a combined area line: the area name (its first
// word), then for each further word in byte order one blank and the word,
// then two blanks. A word listed twice stands twice, side by side. Returns
// false, leaving record empty, when the line names no node (fewer than two
// words).
bool DistributionRecordOf(std::string_view line, std::string& record);

// The same for one line after another, reusing its tables of nodes from
// line to line instead of making them anew for every area.
class DistributionSorter {
 public:
  DistributionSorter();
  ~DistributionSorter();
  DistributionSorter(const DistributionSorter&) = delete;
  DistributionSorter& operator=(const DistributionSorter&) = delete;

  bool RecordOf(std::string_view line, std::string& record);

  struct NodeWord;

 private:
  // The line's nodes after its area name into the table; true when a word
  // stood side by side with itself.
  bool CollectNodes(std::string_view line, WordCursor& cursor);
  void SortNodes(std::string_view line, bool runs);
  // The record: the line's area name, then the sorted nodes.
  void PutRecord(std::string_view line, bool runs, std::string& record) const;

  std::vector<NodeWord> nodes_;
  std::vector<NodeWord> spare_;  // the radix sort's second table
};

}  // namespace quorvane
