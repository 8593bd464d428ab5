// Combining the lines of one area, which the area sort has put side by side,
// into the first line of their run.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// How many of the entries still hold text once trailing blanks are removed:
// the separate areas combining leaves.
long long EntriesHoldingText(std::span<const std::string> entries);

}  // namespace quorvane
