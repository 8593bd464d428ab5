// Sorting the area lines by area name, and the progress the sort shows.
#include "consolidate/area_sort.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "util/words.h"

namespace quorvane {
namespace {

// Counts of ranks seen so far, for "how many earlier keys are greater".
class FenwickTree {
 public:
  explicit FenwickTree(std::size_t size) : counts_(size + 1, 0) {}
  void Add(std::size_t rank) {
    for (std::size_t i = rank + 1; i < counts_.size(); i += i & (~i + 1)) ++counts_[i];
  }
  // How many ranks up to and including rank have been added.
  long long CountUpTo(std::size_t rank) const {
    long long sum = 0;
    for (std::size_t i = rank + 1; i > 0; i -= i & (~i + 1)) sum += counts_[i];
    return sum;
  }

 private:
  std::vector<long long> counts_;
};

}  // namespace

std::string_view AreaSortKey(std::string_view line) { return WordCursor(line).Next(); }

long long SortAreaRange(std::vector<std::string>& table, long long first, long long last) {
  if (last <= first) return 1;
  const auto begin = static_cast<std::size_t>(first);
  const std::size_t count = static_cast<std::size_t>(last - first) + 1;

  struct Keyed {
    std::string_view key;
    std::size_t position;  // within the range, from 0
  };
  std::vector<Keyed> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = {AreaSortKey(table[begin + i]), i};
  std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });

  // Equal keys share a rank, so only strictly greater keys count as before.
  std::vector<std::size_t> rank(count);
  std::size_t current = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0 && order[i - 1].key != order[i].key) ++current;
    rank[order[i].position] = current;
  }
  FenwickTree seen(current + 1);
  long long most_greater_before = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const long long greater_before = static_cast<long long>(i) - seen.CountUpTo(rank[i]);
    most_greater_before = std::max(most_greater_before, greater_before);
    seen.Add(rank[i]);
  }

  // The views point into the table: move the lines out before moving them back.
  std::vector<std::string> sorted(count);
  for (std::size_t i = 0; i < count; ++i) sorted[i] = std::move(table[begin + order[i].position]);
  for (std::size_t i = 0; i < count; ++i) table[begin + i] = std::move(sorted[i]);
  return most_greater_before + 1;
}

long long SortPercentage(long long pass, long long records_read) {
  if (records_read <= 0) return 100;
  const long long percent = pass * 100 / records_read;
  return std::min<long long>(percent, 100);
}

std::vector<long long> ShownPercentages(const SortProgress& progress) {
  std::vector<long long> shown;
  for (long long pass = progress.first_pass; pass <= progress.last_pass; ++pass) {
    const long long percent = SortPercentage(pass, progress.records_read);
    if (shown.empty() || shown.back() != percent) shown.push_back(percent);
  }
  return shown;
}

}  // namespace quorvane
