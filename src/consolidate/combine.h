// Combining the lines of one area, which the area sort has put side by side,
// into the first line of their run.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "consolidate/area_sort.h"
#include "util/text_table.h"

namespace quorvane {

// The combine key of a line: its characters up to and including the first
// blank at position 2 or later (positions from 1). Empty when there is no
// such blank: an empty line, one character, a single word. For an area
// record it is the area name and one blank.
std::string_view CombineKey(std::string_view line);

// Combines the first count entries of table: each base entry in turn,
// emptied ones included, takes in the entries right after it while their
// combine key equals its own (taken afresh after every addition), appending
// the tail that begins with the blank ending the key, or the whole line when
// the key is empty, and empties them. The look-ahead never goes past the
// first count entries (count is at most the table's size). Runs of emptied
// entries are not rescanned, so the cost is linear in the number of entries
// and the bytes appended.
void CombineRuns(std::vector<std::string>& table, std::size_t count);

// The same on a table of area lines, without copying them: an entry that
// takes others in is kept as its own text followed by the tails of the
// entries it took in, and is put together only when asked for; only an
// entry without a key that takes others in gets a joined text of its own.
// The table must outlive the result and stay as it is.
class CombinedLines {
 public:
  // The first count entries as they stand in the table.
  CombinedLines(const TextTable& lines, std::size_t count);
  // The same on the lines the area sort left, with what it told of their
  // places: a line it found named is not read again to find its key.
  CombinedLines(const TextTable& lines, AreaPlaces places, std::size_t count);

  // The entries, those after the first count as they are.
  std::size_t size() const { return lines_->size(); }
  // The text of entry k as combining left it: a view of the table's own
  // bytes when the entry took nothing in, else put together in scratch. The
  // view is valid until scratch changes.
  std::string_view TextOf(std::size_t k, std::string& scratch) const;

 private:
  // An entry with a key that took in the entries first to end - 1, each
  // from tail_from on.
  struct Run {
    std::size_t base = 0;
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t tail_from = 0;
  };
  std::string_view Current(std::size_t k) const { return emptied_[k] ? std::string_view() : (*lines_)[k]; }
  // Whether entry k, not emptied, begins with its area name and a blank.
  bool Named(std::size_t k) const { return k < places_.named.size() && places_.named[k]; }
  // Take in what follows base, which has a key or has none; return the
  // first entry not taken in.
  std::size_t TakeInWithKey(std::size_t base);
  std::size_t TakeInWithoutKey(std::size_t base);

  const TextTable* lines_;
  AreaPlaces places_;
  std::size_t count_;  // of the entries combined
  // Every entry after the base and before this one has been emptied by an
  // earlier base's look-ahead (that base stood before the current one and
  // emptied everything from its successor up to there).
  std::size_t emptied_end_ = 0;
  std::vector<bool> emptied_;
  std::vector<Run> runs_;  // by base
  // The joined texts of the entries without a key that took others in, by
  // entry, in order.
  std::vector<std::size_t> joined_entries_;
  TextTable joined_;
};

// How many of the entries still hold text once trailing blanks are removed:
// the separate areas combining leaves.
long long EntriesHoldingText(std::span<const std::string> entries);

}  // namespace quorvane
