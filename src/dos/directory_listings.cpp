// Directory listings kept between lookups while the directory's stamp shows
// them valid.
#include "dos/directory_listings.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <string_view>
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
  std::optional<std::string_view> first;
  AnyFolded(spelling, [&](std::size_t place) {
    first = names_[place];
    return true;
  });
  return first;
}

DirectoryListing::Spelled DirectoryListing::SpelledAs(std::string_view spelling) const {
  // The names of the same folded form, in the listing's order, are the
  // only ones the spelling can be.
  Spelled spelled;
  AnyFolded(spelling, [&](std::size_t place) {
    if (!spelled.first_folded) spelled.first_folded = names_[place];
    spelled.exact = names_[place] == spelling;
    return spelled.exact;
  });
  return spelled;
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

namespace {

// The names of a listing, with their kinds, and changes taken in, sorted
// as before: of the changes of one name, the last says whether it is
// there. A change that the listing shows already (a name made while it was
// being listed) leaves it as it is. A name added has no kind given: it is
// looked at where its kind matters.
host::ListedNames WithChanges(const DirectoryListing& listing, const std::vector<host::DirectoryChange>& changes) {
  std::map<std::string_view, bool> there;
  for (const host::DirectoryChange& change : changes) there[change.name] = change.added;
  const std::vector<std::string>& names = listing.names();
  host::ListedNames changed;
  changed.names.reserve(names.size() + there.size());
  changed.kinds.reserve(names.size() + there.size());
  std::size_t place = 0;
  auto keep = [&] {
    changed.names.push_back(names[place]);
    changed.kinds.push_back(listing.KindAt(place));
    ++place;
  };
  for (const auto& [changed_name, added] : there) {
    while (place < names.size() && std::string_view(names[place]) < changed_name) keep();
    const bool listed = place < names.size() && names[place] == changed_name;
    if (added) {
      changed.names.emplace_back(changed_name);
      // A name listed and made again may be of another kind now.
      changed.kinds.emplace_back(std::nullopt);
    }
    if (listed) ++place;
  }
  while (place < names.size()) keep();
  return changed;
}

}  // namespace

std::shared_ptr<const DirectoryListing> DirectoryListings::Current(Kept& kept,
                                                                   const std::optional<host::DirectoryLook>& look) {
  if (!look) return nullptr;
  // Unchanged since a stamp taken before the listing was last shown
  // current: the watch, if any, has nothing to give.
  if (look->settled && kept.stamp == look->settled) return kept.listing;
  if (!kept.watch) return nullptr;
  // The watch stands in for the stamp only while the path names the
  // directory watched. It gives every change made before it is read (the
  // host queues a change before the call making it returns); a change made
  // while a lookup runs comes after that lookup, as with stamps.
  std::vector<host::DirectoryChange> changes;
  if (kept.watch->identity() != look->identity || !kept.watch->TakeChanges(changes)) {
    kept.watch.reset();
    return nullptr;
  }
  if (!changes.empty()) {
    kept.listing = std::make_shared<const DirectoryListing>(WithChanges(*kept.listing, changes));
  }
  kept.stamp = look->settled;
  return kept.listing;
}

std::unique_ptr<host::DirectoryWatch> DirectoryListings::WatchToList(Kept* kept, const std::string& directory,
                                                                     const std::optional<host::DirectoryLook>& look) {
  if (!look) return nullptr;
  std::unique_ptr<host::DirectoryWatch> watch = kept != nullptr ? std::move(kept->watch) : nullptr;
  // A watch kept from before has its changes dropped: the new listing shows
  // them. Set (or emptied) before the listing, it gives whatever changes
  // the listing may miss; taken in again, a change the listing shows
  // changes nothing.
  std::vector<host::DirectoryChange> dropped;
  if (watch && (watch->identity() != look->identity || !watch->TakeChanges(dropped))) watch.reset();
  if (!watch) watch = file_system_.WatchDirectory(directory);
  if (watch && watch->identity() != look->identity) watch.reset();
  return watch;
}

std::shared_ptr<const DirectoryListing> DirectoryListings::ListAnew(const std::string& directory,
                                                                    const std::optional<host::DirectoryLook>& look,
                                                                    std::unique_ptr<host::DirectoryWatch> watch) {
  if (kept_.size() >= kMostDirectories && !kept_.contains(directory)) kept_.clear();
  Kept& kept = kept_[directory];
  kept.stamp = look ? look->settled : std::nullopt;
  kept.listing = std::make_shared<const DirectoryListing>(file_system_.ListDirectoryWithKinds(directory));
  kept.watch = std::move(watch);
  return kept.listing;
}

DirectoryListings::Listed DirectoryListings::Valid(const std::string& directory) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const std::optional<host::DirectoryLook> look = file_system_.LookAtDirectory(directory);
  const std::optional<host::DirectoryStamp> stamp = look ? look->settled : std::nullopt;
  const auto kept = kept_.find(directory);
  if (kept != kept_.end()) {
    if (std::shared_ptr<const DirectoryListing> listing = Current(kept->second, look)) {
      return Listed{.listing = std::move(listing), .kept = true, .stamp = stamp};
    }
  }
  return Listed{.listing = nullptr, .kept = false, .stamp = stamp};
}

DirectoryListings::Listed DirectoryListings::Of(const std::string& directory, bool anew, Unstamped unstamped) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Stamped before it is listed: a change while it is listed moves the stamp.
  const std::optional<host::DirectoryLook> look = file_system_.LookAtDirectory(directory);
  const std::optional<host::DirectoryStamp> stamp = look ? look->settled : std::nullopt;
  const auto kept = kept_.find(directory);
  if (!anew && kept != kept_.end()) {
    if (std::shared_ptr<const DirectoryListing> listing = Current(kept->second, look)) {
      return Listed{.listing = std::move(listing), .kept = true, .stamp = stamp};
    }
  }
  std::unique_ptr<host::DirectoryWatch> watch =
      WatchToList(kept != kept_.end() ? &kept->second : nullptr, directory, look);
  if (!stamp && !watch && unstamped == Unstamped::kSkip) return Listed{};
  return Listed{.listing = ListAnew(directory, look, std::move(watch)), .kept = false, .stamp = stamp};
}

std::shared_ptr<const DirectoryListing> DirectoryListings::Latest(const std::string& directory) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto kept = kept_.find(directory);
  return kept == kept_.end() ? nullptr : kept->second.listing;
}

bool DirectoryListings::StillCurrent(const std::string& directory,
                                     const std::shared_ptr<const DirectoryListing>& listing) {
  // A change taken in from the watch makes a new listing: the same one is
  // current only while nothing changed.
  return listing != nullptr && Valid(directory).listing == listing;
}

std::optional<DirectoryListings::Lacking> DirectoryListings::ValidLacking(const std::string& directory,
                                                                          std::string_view name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto kept = kept_.find(directory);
  if (kept == kept_.end()) return std::nullopt;
  // Looked at under the lock: the listing answers for the directory as it
  // is now.
  const std::optional<host::DirectoryLook> look = file_system_.LookAtDirectory(directory);
  std::shared_ptr<const DirectoryListing> listing = Current(kept->second, look);
  if (!listing) return std::nullopt;
  const DirectoryListing::Spelled spelled = listing->SpelledAs(name);
  if (spelled.exact) return std::nullopt;
  return Lacking{.listed = Listed{.listing = std::move(listing), .kept = true, .stamp = look->settled},
                 .first_folded = spelled.first_folded};
}

}  // namespace quorvane
