// Sorting the area lines by area name, and the progress the sort shows.
#include "consolidate/area_sort.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

#include "util/byte_chunks.h"
#include "util/words.h"

namespace quorvane {
namespace {

// The entries' places are kept in 32 bits: a table of more entries than
// that would not fit in memory anyway, and the sort says so rather than
// sorting wrongly.
using Place = std::uint32_t;

// The lines are moved to their places a block of places at a time: 4,096
// views of 16 bytes fit the cache, and up to 4,096 blocks, each filled
// from its front, keep few cache lines in use at once.
constexpr int kBlockPlacesBits = 12;
constexpr std::size_t kMostBlocks = 4096;
// How far past a block's front its next places are asked for: two cache
// lines of views.
constexpr std::size_t kPrefetchAhead = 8;
// How many lines have their keys' slots asked for at once.
constexpr std::size_t kNumberedAtOnce = 16;

// A distinct key's number with its first 16 bytes as two numbers: most keys
// are put in order by those without reading the key's bytes, which lie far
// apart in the table.
struct NumberedKey {
  static constexpr std::size_t kHeld = 2 * sizeof(std::uint64_t);
  NumberedKey(std::string_view key, Place n)
      : high(chunks::LeadingBytes(key)),
        low(chunks::LeadingBytes(key.size() > sizeof high ? key.substr(sizeof high) : std::string_view())),
        number(n) {}
  std::uint64_t high;
  std::uint64_t low;
  Place number;
};

// Byte order of distinct keys; keys: the keys by number.
bool Before(const NumberedKey& a, const NumberedKey& b, std::span<const std::string_view> keys) {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  // The same first bytes, a short key padded with zero bytes: a key of no
  // more than 16 bytes is the start of the other one.
  const std::string_view a_key = keys[a.number];
  const std::string_view b_key = keys[b.number];
  if (a_key.size() <= NumberedKey::kHeld && b_key.size() <= NumberedKey::kHeld) return a_key.size() < b_key.size();
  return a_key.substr(std::min(a_key.size(), NumberedKey::kHeld)) <
         b_key.substr(std::min(b_key.size(), NumberedKey::kHeld));
}

// The bytes of text from at on as a number of type T (the bytes must be
// there).
template <typename T>
T Read(std::string_view text, std::size_t at) {
  T value = 0;
  std::memcpy(&value, text.data() + at, sizeof value);
  return value;
}

// A step of hashing: the bits of value spread over all of them.
std::uint64_t Mixed(std::uint64_t value) {
  constexpr std::uint64_t kMultiplier = 0xBF58476D1CE4E5B9;
  value *= kMultiplier;
  return value ^ (value >> 29);
}

// Numbers the distinct keys in the order they first come: an open-addressing
// table of the keys' numbers, probed one slot after another.
class KeyNumbers {
 public:
  // Half a hash is enough to tell keys apart before they are compared. An
  // area name is short: its bytes are read eight, four or one at a time
  // (the reads overlap rather than go past its end) and mixed by
  // multiplying, with no call.
  static std::uint32_t HashOf(std::string_view key) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15;
    const std::size_t size = key.size();
    std::uint64_t hash = size * kMix;
    std::size_t at = 0;
    for (; size - at > sizeof(std::uint64_t); at += sizeof(std::uint64_t))
      hash = Mixed(hash ^ Read<std::uint64_t>(key, at));
    if (size >= sizeof(std::uint64_t)) {
      hash = Mixed(hash ^ Read<std::uint64_t>(key, size - sizeof(std::uint64_t)));
    } else if (size >= sizeof(std::uint32_t)) {
      hash = Mixed(hash ^ (std::uint64_t{Read<std::uint32_t>(key, 0)} << 32 |
                           Read<std::uint32_t>(key, size - sizeof(std::uint32_t))));
    } else {
      for (char c : key) hash = Mixed(hash ^ static_cast<unsigned char>(c));
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }
  // Asks for the slot a key of that hash is looked for first.
  void Prefetch(std::uint32_t hash) const {
#if defined(__GNUC__) || defined(__clang__)
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & Mask()]);
#else
    (void)hash;
#endif
  }
  // The number of the key whose hash is given.
  Place NumberOf(std::string_view key, std::uint32_t hash) {
    if ((keys_.size() + 1) * 2 > slots_.size()) Grow();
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

// Whether a line begins with its key, the first word, and a blank follows
// it: the combine key is then the key and that blank.
bool Named(std::string_view line, std::string_view key) {
  return !key.empty() && key.data() == line.data() && key.size() < line.size();
}

// The number of each line's key, in rank, and which lines are named (see
// Named); returns the keys by number. The lines are taken a batch at a
// time and the slots of the batch's keys asked for first, so that waiting
// for a table too large for the cache overlaps from key to key.
std::vector<std::string_view> NumberLines(std::span<const std::string_view> lines, std::vector<Place>& rank,
                                          std::vector<bool>& named) {
  KeyNumbers numbers;
  std::array<std::string_view, kNumberedAtOnce> keys;
  std::array<std::uint32_t, kNumberedAtOnce> hashes{};
  for (std::size_t first = 0; first < lines.size(); first += kNumberedAtOnce) {
    const std::size_t batch = std::min(kNumberedAtOnce, lines.size() - first);
    for (std::size_t b = 0; b < batch; ++b) {
      keys[b] = AreaSortKey(lines[first + b]);
      hashes[b] = KeyNumbers::HashOf(keys[b]);
      numbers.Prefetch(hashes[b]);
    }
    for (std::size_t b = 0; b < batch; ++b) {
      rank[first + b] = numbers.NumberOf(keys[b], hashes[b]);
      if (Named(lines[first + b], keys[b])) named[first + b] = true;
    }
  }
  return numbers.TakeKeys();
}

// Areas are few beside their lines: each distinct key gets a number once and
// the numbers are ranked by the keys' byte order. The rank of each line;
// distinct: how many keys differ; named: which lines are (see Named).
std::vector<Place> KeyRanks(std::span<const std::string_view> lines, std::size_t& distinct, std::vector<bool>& named) {
  std::vector<Place> rank(lines.size());
  std::vector<NumberedKey> by_order;
  {
    std::vector<std::string_view> keys = NumberLines(lines, rank, named);
    by_order.reserve(keys.size());
    for (std::size_t n = 0; n < keys.size(); ++n) by_order.emplace_back(keys[n], static_cast<Place>(n));
    std::sort(by_order.begin(), by_order.end(),
              [&keys](const NumberedKey& a, const NumberedKey& b) { return Before(a, b, keys); });
  }
  std::vector<Place> rank_of_number(by_order.size());
  for (std::size_t r = 0; r < by_order.size(); ++r) rank_of_number[by_order[r].number] = static_cast<Place>(r);
  for (Place& r : rank) r = rank_of_number[r];
  distinct = by_order.size();
  return rank;
}

// A counting sort that turns each line's rank into its place in the sorted
// order, equal ranks in the order they stand; the first place of each rank
// is marked in area_begins (every rank has a line, so no two share one).
void RanksToPlaces(std::vector<Place>& rank, std::size_t distinct, std::vector<bool>& area_begins) {
  std::vector<Place> start(distinct + 1, 0);
  for (Place r : rank) ++start[r + 1];
  for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  for (std::size_t r = 0; r < distinct; ++r) area_begins[start[r]] = true;
  for (Place& r : rank) r = start[r]++;
}

// An exchange pass moves a line at most one place nearer the front, and the
// line with the most strictly greater lines before it has no smaller line
// after it (that one would have one more), so it moves exactly that many
// places: the passes are one more than the farthest any line moves forward.
long long ExchangePasses(const std::vector<Place>& place) {
  long long farthest = 0;
  for (std::size_t i = 0; i < place.size(); ++i) {
    farthest = std::max(farthest, static_cast<long long>(i) - static_cast<long long>(place[i]));
  }
  return farthest + 1;
}

// Asks for the bytes at a place of table to be brought into the cache; a
// place past the end is left alone.
template <typename T>
void PrefetchAt(std::span<T> table, std::size_t at) {
#if defined(__GNUC__) || defined(__clang__)
  if (at < table.size()) __builtin_prefetch(&table[at], 1);
#else
  (void)table;
  (void)at;
#endif
}

// Moves each line to its place in place. Following the cycles of the
// permutation across the whole table waits for memory at every step, so
// the lines are first dealt into the blocks of places they belong to, each
// block filled from its front (few cache lines in use at once, each asked
// for before it is reached), and then each block, which fits the cache, is
// copied out and put back in order.
void MoveToPlaces(std::span<std::string_view> lines, std::span<Place> place) {
  const std::size_t count = lines.size();
  if (count == 0) return;
  int shift = kBlockPlacesBits;
  while (((count - 1) >> shift) >= kMostBlocks) ++shift;
  const std::size_t blocks = ((count - 1) >> shift) + 1;
  std::vector<std::size_t> next(blocks);
  for (std::size_t b = 0; b < blocks; ++b) next[b] = b << shift;
  // The blocks before b hold their own lines only, so a line found in block
  // b belongs there or in a later block, which has room for it.
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t end = std::min(count, (b + 1) << shift);
    while (next[b] < end) {
      const std::size_t at = next[b];
      const std::size_t to_block = place[at] >> shift;
      if (to_block == b) {
        ++next[b];
        continue;
      }
      const std::size_t to = next[to_block]++;
      PrefetchAt(lines, to + kPrefetchAhead);
      PrefetchAt(place, to + kPrefetchAhead);
      std::swap(lines[at], lines[to]);
      std::swap(place[at], place[to]);
    }
  }
  std::vector<std::string_view> held(std::size_t{1} << shift);
  for (std::size_t begin = 0; begin < count; begin += held.size()) {
    const std::size_t end = std::min(count, begin + held.size());
    std::copy(lines.begin() + static_cast<std::ptrdiff_t>(begin), lines.begin() + static_cast<std::ptrdiff_t>(end),
              held.begin());
    for (std::size_t i = begin; i < end; ++i) lines[place[i]] = held[i - begin];
  }
}

}  // namespace

std::string_view AreaSortKey(std::string_view line) { return WordCursor(line).Next(); }

AreaPlaces SortAreaPlaces(std::span<std::string_view> lines) {
  if (lines.size() > std::numeric_limits<Place>::max()) throw std::bad_alloc();
  const std::size_t count = lines.size();
  AreaPlaces places;
  std::vector<bool> named(count, false);
  std::size_t distinct = 0;
  std::vector<Place> place = KeyRanks(lines, distinct, named);
  std::vector<bool> area_begins(count, false);
  RanksToPlaces(place, distinct, area_begins);
  places.passes = ExchangePasses(place);
  places.named.assign(count, false);
  for (std::size_t i = 0; i < count; ++i) {
    if (named[i]) places.named[place[i]] = true;
  }
  MoveToPlaces(lines, place);
  places.same_area.assign(count, false);
  for (std::size_t k = 1; k < count; ++k) {
    places.same_area[k] = places.named[k] && places.named[k - 1] && !area_begins[k];
  }
  return places;
}

AreaPlaces PlacesAsTheyStand(std::span<const std::string_view> lines) {
  AreaPlaces places;
  places.named.assign(lines.size(), false);
  places.same_area.assign(lines.size(), false);
  std::string_view key_before;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string_view key = AreaSortKey(lines[k]);
    places.named[k] = Named(lines[k], key);
    places.same_area[k] = k > 0 && places.named[k] && places.named[k - 1] && key == key_before;
    key_before = key;
  }
  return places;
}

long long SortAreaViews(std::span<std::string_view> lines) { return SortAreaPlaces(lines).passes; }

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
