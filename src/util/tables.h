// The shared tables: numbered entries from 0 to an upper bound.
#pragma once

#include <vector>

namespace quorvane {

// Gives the table the entries 0 to upper, every one empty (or 0).
template <typename T>
void Redimension(std::vector<T>& table, long long upper) {
  table.assign(upper < 0 ? 0 : static_cast<std::size_t>(upper) + 1, T{});
}

// Stores value at index, growing the table when the index lies beyond it, so
// that no count of report files, exclusions or areas is ever a limit.
template <typename T>
void StoreGrowing(std::vector<T>& table, long long index, T value) {
  const auto at = static_cast<std::size_t>(index);
  if (at >= table.size()) table.resize(at < 16 ? 32 : at * 2);
  table[at] = std::move(value);
}

}  // namespace quorvane
