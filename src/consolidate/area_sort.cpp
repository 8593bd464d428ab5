// Sorting the area lines by area name, and the progress the sort shows.
#include "consolidate/area_sort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <functional>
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

// The entries' places are kept in 32 bits: a table of more entries than
// that would not fit in memory anyway, and the sort says so rather than
// sorting wrongly.
using Place = std::uint32_t;

// Numbers the distinct keys in the order they first come: an open-addressing
// table of the keys' numbers, probed one slot after another.
class KeyNumbers {
 public:
  Place NumberOf(std::string_view key) {
    if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
    // Half the hash is enough to tell keys apart before they are compared.
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
    for (std::size_t slot = hash & Mask();; slot = (slot + 1) & Mask()) {
      Slot& at = slots_[slot];
      if (at.number == kFree) {
        at = {.hash = hash, .number = static_cast<Place>(keys_.size())};
        keys_.push_back(key);
        return at.number;
      }
      if (at.hash == hash && keys_[at.number] == key) return at.number;
    }
  }
  // The keys by number; the table is empty afterwards.
  std::vector<std::string_view> TakeKeys() {
    slots_ = {};
    return std::move(keys_);
  }

 private:
  static constexpr Place kFree = std::numeric_limits<Place>::max();
  struct Slot {
    std::uint32_t hash = 0;
    Place number = kFree;
  };
  std::size_t Mask() const { return slots_.size() - 1; }
  void Grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(64, slots_.size() * 2)));
    for (const Slot& entry : old) {
      if (entry.number == kFree) continue;
      std::size_t slot = entry.hash & Mask();
      while (slots_[slot].number != kFree) slot = (slot + 1) & Mask();
      slots_[slot] = entry;
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::string_view> keys_;
};

// Areas are few beside their lines: each distinct key gets a number once and
// the numbers are ranked by the keys' byte order. The rank of each line;
// distinct: how many keys differ.
std::vector<Place> KeyRanks(std::span<const std::string_view> lines, std::size_t& distinct) {
  std::vector<Place> rank(lines.size());
  std::vector<std::pair<std::string_view, Place>> by_order;
  {
    KeyNumbers numbers;
    for (std::size_t i = 0; i < lines.size(); ++i) rank[i] = numbers.NumberOf(AreaSortKey(lines[i]));
    std::vector<std::string_view> keys = numbers.TakeKeys();
    by_order.reserve(keys.size());
    for (std::size_t n = 0; n < keys.size(); ++n) by_order.emplace_back(keys[n], static_cast<Place>(n));
  }
  // The keys are distinct: their order is the order of the pairs.
  std::sort(by_order.begin(), by_order.end());
  std::vector<Place> rank_of_number(by_order.size());
  for (std::size_t r = 0; r < by_order.size(); ++r) rank_of_number[by_order[r].second] = static_cast<Place>(r);
  for (Place& r : rank) r = rank_of_number[r];
  distinct = by_order.size();
  return rank;
}

// One more than the largest number of earlier lines with a strictly greater
// rank that any line has: equal keys share a rank, so only strictly greater
// keys count as before.
long long ExchangePasses(const std::vector<Place>& rank, std::size_t distinct) {
  FenwickTree seen(distinct);
  long long most_greater_before = 0;
  for (std::size_t i = 0; i < rank.size(); ++i) {
    const long long greater_before = static_cast<long long>(i) - seen.CountUpTo(rank[i]);
    most_greater_before = std::max(most_greater_before, greater_before);
    seen.Add(rank[i]);
  }
  return most_greater_before + 1;
}

// A counting sort that turns each line's rank into its place in the sorted
// order, equal ranks in the order they stand.
void RanksToPlaces(std::vector<Place>& rank, std::size_t distinct) {
  std::vector<Place> start(distinct + 1, 0);
  for (Place r : rank) ++start[r + 1];
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  for (Place& r : rank) r = start[r]++;
}

// Moves each line to its place in place, one cycle of the permutation at a
// time; a line in its place has its own index as its place.
void MoveToPlaces(std::span<std::string_view> lines, std::vector<Place>& place) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    while (place[i] != i) {
      const Place to = place[i];
      std::swap(lines[i], lines[to]);
      std::swap(place[i], place[to]);
    }
  }
}

}  // namespace

std::string_view AreaSortKey(std::string_view line) { return WordCursor(line).Next(); }

long long SortAreaViews(std::span<std::string_view> lines) {
  if (lines.size() < 2) return 1;
  if (lines.size() > std::numeric_limits<Place>::max()) throw std::bad_alloc();
  std::size_t distinct = 0;
  std::vector<Place> rank = KeyRanks(lines, distinct);
  const long long passes = ExchangePasses(rank, distinct);
  RanksToPlaces(rank, distinct);
  MoveToPlaces(lines, rank);
  return passes;
}

long long SortAreaRange(std::vector<std::string>& table, long long first, long long last) {
  if (last <= first) return 1;
  const auto begin = table.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = table.begin() + static_cast<std::ptrdiff_t>(last) + 1;
  std::vector<std::string_view> views(begin, end);
  const long long passes = SortAreaViews(views);
  // The views point into the table: the lines are copied out before the
  // table takes them back.
  std::vector<std::string> sorted(views.begin(), views.end());
  std::move(sorted.begin(), sorted.end(), begin);
  return passes;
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
