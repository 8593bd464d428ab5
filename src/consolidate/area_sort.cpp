// Sorting the area lines by area name, and the progress the sort shows.
#include "consolidate/area_sort.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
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

// Areas are few beside their lines: each distinct key gets a number once and
// the numbers are ranked by the keys' byte order. The rank of each entry of
// the range; distinct: how many keys differ.
std::vector<std::size_t> KeyRanks(const std::vector<std::string>& table, std::size_t begin, std::size_t count,
                                  std::size_t& distinct) {
  std::unordered_map<std::string_view, std::size_t> number_of_key;
  std::vector<std::string_view> keys;
  std::vector<std::size_t> rank(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view key = AreaSortKey(table[begin + i]);
    const auto [entry, added] = number_of_key.try_emplace(key, keys.size());
    if (added) keys.push_back(key);
    rank[i] = entry->second;
  }
  std::vector<std::size_t> by_order(keys.size());
  for (std::size_t n = 0; n < keys.size(); ++n) by_order[n] = n;
  std::sort(by_order.begin(), by_order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::size_t> rank_of_number(keys.size());
  for (std::size_t r = 0; r < by_order.size(); ++r) rank_of_number[by_order[r]] = r;
  for (std::size_t& r : rank) r = rank_of_number[r];
  distinct = keys.size();
  return rank;
}

// A counting sort: the positions in order of rank, equal ranks in the order
// they stand.
std::vector<std::size_t> StableOrderByRank(const std::vector<std::size_t>& rank, std::size_t distinct) {
  std::vector<std::size_t> start(distinct + 1, 0);
  for (std::size_t r : rank) ++start[r + 1];
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  std::vector<std::size_t> order(rank.size());
  for (std::size_t i = 0; i < rank.size(); ++i) order[start[rank[i]]++] = i;
  return order;
}

}  // namespace

std::string_view AreaSortKey(std::string_view line) { return WordCursor(line).Next(); }

long long SortAreaRange(std::vector<std::string>& table, long long first, long long last) {
  if (last <= first) return 1;
  const auto begin = static_cast<std::size_t>(first);
  const std::size_t count = static_cast<std::size_t>(last - first) + 1;

  std::size_t distinct = 0;
  const std::vector<std::size_t> rank = KeyRanks(table, begin, count, distinct);
  const std::vector<std::size_t> order = StableOrderByRank(rank, distinct);
  const std::size_t current = distinct == 0 ? 0 : distinct - 1;

  FenwickTree seen(current + 1);
  long long most_greater_before = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const long long greater_before = static_cast<long long>(i) - seen.CountUpTo(rank[i]);
    most_greater_before = std::max(most_greater_before, greater_before);
    seen.Add(rank[i]);
  }

  // The keys point into the table: they are not used from here on.
  std::vector<std::string> sorted(count);
  for (std::size_t i = 0; i < count; ++i) sorted[i] = std::move(table[begin + order[i]]);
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
