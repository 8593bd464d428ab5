// Directory listings kept between lookups while the directory's stamp shows
// them valid.
#include "dos/directory_listings.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

#include "util/byte_chunks.h"
#include "util/strings.h"

namespace quorvane {

std::vector<std::string_view> DirectoryListing::FoldedTo(const std::vector<std::string>& folded_forms) const {
  std::vector<std::string_view> names;
  if (uses_.fetch_add(1) == 0) {
    // Used once: one pass over the names costs less than an index.
    for (const std::string& name : names_) {
      if (std::any_of(folded_forms.begin(), folded_forms.end(),
                      [&](const std::string& folded) { return EqualIgnoringCase(name, folded); })) {
        names.emplace_back(name);
      }
    }
    return names;
  }
  Indexed();
  if (folded_forms.size() == 1) {
    // One chain runs in the listing's order already.
    for (std::uint32_t place = slots_[SlotOf(folded_forms.front())]; place != 0; place = After(place)) {
      names.emplace_back(names_[place - 1]);
    }
    return names;
  }
  std::vector<std::size_t> places;
  for (const std::string& folded : folded_forms) {
    for (std::uint32_t place = slots_[SlotOf(folded)]; place != 0; place = After(place)) places.push_back(place - 1);
  }
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  names.reserve(places.size());
  for (const std::size_t place : places) names.emplace_back(names_[place]);
  return names;
}

std::optional<std::string_view> DirectoryListing::FirstFolded(std::string_view spelling) const {
  if (uses_.fetch_add(1) == 0) {
    for (const std::string& name : names_) {
      if (EqualIgnoringCase(name, spelling)) return name;
    }
    return std::nullopt;
  }
  Indexed();
  const std::uint32_t place = slots_[SlotOf(spelling)];
  if (place == 0) return std::nullopt;
  return names_[place - 1];
}

void DirectoryListing::Indexed() const {
  if (indexed_.load(std::memory_order_acquire)) return;
  std::call_once(index_made_, [this] {
    MakeIndex();
    indexed_.store(true, std::memory_order_release);
  });
}

namespace {

// Eight bytes with a to z made capitals, as UpperCaseByte makes each, all at
// once: a byte below 0x80 whose low seven bits lie from 'a' to 'z' loses 0x20.
std::uint64_t FoldedChunk(std::uint64_t chunk) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const std::uint64_t low_bits = chunk & ~kHighBits;
  // No lane carries into the next: each sum stays below 0x100.
  const std::uint64_t from_a = low_bits + (0x80 - 'a') * kOnes;
  const std::uint64_t past_z = low_bits + (0x80 - 'z' - 1) * kOnes;
  const std::uint64_t lower_case = from_a & ~past_z & ~chunk & kHighBits;
  return chunk - (lower_case >> 2);
}

// The fewer than eight bytes at the end of a name, the first lowest, as
// chunks::Load would hold them, the rest zero.
std::uint64_t TailChunk(std::string_view tail) {
  std::uint64_t chunk = 0;
  for (std::size_t i = tail.size(); i-- > 0;) chunk = (chunk << CHAR_BIT) | static_cast<unsigned char>(tail[i]);
  return chunk;
}

// EqualIgnoringCase, eight bytes at a time.
bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= a.size(); at += sizeof(std::uint64_t)) {
    if (FoldedChunk(chunks::Load(a.data() + at)) != FoldedChunk(chunks::Load(b.data() + at))) return false;
  }
  return at == a.size() || FoldedChunk(TailChunk(a.substr(at))) == FoldedChunk(TailChunk(b.substr(at)));
}

// A hash of the name folded by UpperCaseByte, eight bytes at a time; its
// low bits pick the slot, so the last steps spread the high bits down.
std::size_t FoldedHash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
  constexpr std::uint64_t kFinal = 0xD6E8FEB86659FD93ULL;
  constexpr int kHalf = 32;
  std::uint64_t hash = name.size();
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= name.size(); at += sizeof(std::uint64_t)) {
    hash = (hash ^ FoldedChunk(chunks::Load(name.data() + at))) * kMultiplier;
  }
  if (at < name.size()) hash = (hash ^ FoldedChunk(TailChunk(name.substr(at)))) * kMultiplier;
  hash ^= hash >> kHalf;
  hash *= kFinal;
  hash ^= hash >> kHalf;
  return static_cast<std::size_t>(hash);
}

}  // namespace

std::size_t DirectoryListing::SlotOf(std::string_view folded) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = FoldedHash(folded) & mask;
  while (slots_[slot] != 0 && !FoldedEqual(names_[slots_[slot] - 1], folded)) slot = (slot + 1) & mask;
  return slot;
}

void DirectoryListing::MakeIndex() const {
  constexpr std::size_t kFewestSlots = 16;
  std::size_t size = kFewestSlots;
  while (size < 2 * names_.size()) size *= 2;
  slots_.assign(size, 0);
  next_.assign(names_.size(), kNoMore);
  // From the last name to the first, each put before the others of its
  // folded form: every chain runs in the listing's order.
  for (std::size_t i = names_.size(); i-- > 0;) {
    std::uint32_t& slot = slots_[SlotOf(names_[i])];
    if (slot != 0) next_[i] = slot - 1;
    slot = static_cast<std::uint32_t>(i + 1);
  }
}

bool DirectoryListing::Has(std::string_view name) const {
  // Once the index is made, the names of the same folded form are the only
  // ones the name can be.
  if (indexed_.load(std::memory_order_acquire)) {
    for (std::uint32_t place = slots_[SlotOf(name)]; place != 0; place = After(place)) {
      if (names_[place - 1] == name) return true;
    }
    return false;
  }
  return std::binary_search(names_.begin(), names_.end(), name,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

DirectoryListings::Listed DirectoryListings::Valid(const std::string& directory) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::optional<host::DirectoryStamp> stamp = file_system_.SettledStamp(directory);
  const auto kept = kept_.find(directory);
  if (stamp && kept != kept_.end() && kept->second.stamp == stamp) {
    return Listed{.listing = kept->second.listing, .kept = true, .stamp = stamp};
  }
  return Listed{.listing = nullptr, .kept = false, .stamp = stamp};
}

DirectoryListings::Listed DirectoryListings::Of(const std::string& directory, bool anew, Unstamped unstamped) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Stamped before it is listed: a change while it is listed moves the stamp.
  const std::optional<host::DirectoryStamp> stamp = file_system_.SettledStamp(directory);
  if (!stamp && unstamped == Unstamped::kSkip) return Listed{};
  const auto kept = kept_.find(directory);
  if (!anew && stamp && kept != kept_.end() && kept->second.stamp == stamp) {
    return Listed{.listing = kept->second.listing, .kept = true, .stamp = stamp};
  }
  auto listing = std::make_shared<const DirectoryListing>(file_system_.ListDirectoryWithKinds(directory));
  if (kept == kept_.end() && kept_.size() >= kMostDirectories) kept_.clear();
  kept_[directory] = Kept{.stamp = stamp, .listing = listing};
  return Listed{.listing = std::move(listing), .kept = false, .stamp = stamp};
}

std::shared_ptr<const DirectoryListing> DirectoryListings::Latest(const std::string& directory) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto kept = kept_.find(directory);
  return kept == kept_.end() ? nullptr : kept->second.listing;
}

}  // namespace quorvane
