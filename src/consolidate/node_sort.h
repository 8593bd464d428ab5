// Sorting each area's distribution nodes into byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

  // The record in the write form (in double quotes, then CR LF), handed to
  // write in pieces of at most kPieceBytes (a longer word alone whole), so
  // that a record of hundreds of megabytes is never held a second time.
  // Returns false, handing on nothing, when the line names no node.
  using Write = std::function<void(std::string_view)>;
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
  bool WriteRecordOf(std::string_view line, const Write& write);

  struct NodeWord;

 private:
  // What a form puts around the record.
  struct Enclosure {
    std::string_view before;
    std::string_view after;
  };
  // Sorts the line's nodes and hands the record, enclosed, to write.
  bool PutRecord(std::string_view line, const Enclosure& enclosure, const Write& write);
  // The line's nodes from the place from on (after its area name) into
  // heads_, each word its own eight bytes; false when a word does not fit
  // in them or one word stands side by side with itself too often, which
  // nodes_ holds better.
  bool CollectHeads(std::string_view line, std::size_t from);
  // The line's nodes into nodes_; true when a word stood side by side with
  // itself.
  bool CollectNodes(std::string_view line, WordCursor cursor);
  void SortNodes(std::string_view line, bool runs);
  // Gives back the tables of a very long list at once.
  void ReleaseLongTables();

  std::vector<std::uint64_t> heads_;
  std::vector<std::uint64_t> spare_heads_;  // the radix sort's second table
  std::vector<NodeWord> nodes_;
  std::vector<NodeWord> spare_;
  std::string piece_;  // the piece of the record being put together
  bool long_run_ = false;  // the heads form was left for a long run of one word
};

}  // namespace quorvane
