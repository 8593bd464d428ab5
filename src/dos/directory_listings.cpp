// Directory listings kept between lookups while the directory's stamp shows
// them valid.
#include "dos/directory_listings.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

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

DirectoryListing::Spelled DirectoryListing::SpelledAs(std::string_view spelling) const {
  Spelled spelled;
  if (uses_.fetch_add(1) == 0) {
    spelled.exact = std::binary_search(names_.begin(), names_.end(), spelling,
                                       [](std::string_view a, std::string_view b) { return a < b; });
    const auto first = std::find_if(names_.begin(), names_.end(),
                                    [&](const std::string& name) { return EqualIgnoringCase(name, spelling); });
    if (first != names_.end()) spelled.first_folded = *first;
    return spelled;
  }
  Indexed();
  // The names of the same folded form, in the listing's order, are the
  // only ones the spelling can be.
  const std::uint32_t first = slots_[SlotOf(spelling)];
  if (first != 0) spelled.first_folded = names_[first - 1];
  for (std::uint32_t place = first; place != 0 && !spelled.exact; place = After(place)) {
    spelled.exact = names_[place - 1] == spelling;
  }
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

// FNV-1a over the bytes folded by UpperCaseByte.
std::size_t FoldedHash(std::string_view name) {
  constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  std::uint64_t hash = kOffsetBasis;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(UpperCaseByte(c))) * kPrime;
  return static_cast<std::size_t>(hash);
}

}  // namespace

std::size_t DirectoryListing::SlotOf(std::string_view folded) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = FoldedHash(folded) & mask;
  while (slots_[slot] != 0 && !EqualIgnoringCase(names_[slots_[slot] - 1], folded)) slot = (slot + 1) & mask;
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

// The names of a listing with changes taken in, sorted as before: of the
// changes of one name, the last says whether it is there. A change that
// the listing shows already (a name made while it was being listed) leaves
// it as it is.
std::vector<std::string> WithChanges(const std::vector<std::string>& names,
                                     const std::vector<host::DirectoryChange>& changes) {
  std::map<std::string_view, bool> there;
  for (const host::DirectoryChange& change : changes) there[change.name] = change.added;
  std::vector<std::string> changed;
  changed.reserve(names.size() + there.size());
  auto name = names.begin();
  for (const auto& [changed_name, added] : there) {
    for (; name != names.end() && std::string_view(*name) < changed_name; ++name) changed.push_back(*name);
    if (name != names.end() && *name == changed_name) ++name;
    if (added) changed.emplace_back(changed_name);
  }
  changed.insert(changed.end(), name, names.end());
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
    kept.listing = std::make_shared<const DirectoryListing>(WithChanges(kept.listing->names(), changes));
  }
  kept.stamp = look->settled;
  return kept.listing;
}

std::shared_ptr<const DirectoryListing> DirectoryListings::ListAnew(const std::string& directory,
                                                                    const std::optional<host::DirectoryLook>& look) {
  if (kept_.size() >= kMostDirectories && !kept_.contains(directory)) kept_.clear();
  Kept& kept = kept_[directory];
  std::unique_ptr<host::DirectoryWatch> watch = std::move(kept.watch);
  // A watch kept from before has its changes dropped: the new listing shows
  // them. Set (or emptied) before the listing, it gives whatever changes
  // the listing may miss; taken in again, a change the listing shows
  // changes nothing.
  std::vector<host::DirectoryChange> dropped;
  if (watch && (!look || watch->identity() != look->identity || !watch->TakeChanges(dropped))) watch.reset();
  if (!watch && look) watch = file_system_.WatchDirectory(directory);
  if (watch && watch->identity() != look->identity) watch.reset();
  kept.stamp = look ? look->settled : std::nullopt;
  kept.listing = std::make_shared<const DirectoryListing>(file_system_.ListDirectory(directory));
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
  // A caller that skips an unstamped directory re-checks what a listing
  // answered by the stamp, which a watch cannot stand in for.
  if (!stamp && unstamped == Unstamped::kSkip) return Listed{};
  const auto kept = kept_.find(directory);
  if (!anew && kept != kept_.end()) {
    if (std::shared_ptr<const DirectoryListing> listing = Current(kept->second, look)) {
      return Listed{.listing = std::move(listing), .kept = true, .stamp = stamp};
    }
  }
  return Listed{.listing = ListAnew(directory, look), .kept = false, .stamp = stamp};
}

std::shared_ptr<const DirectoryListing> DirectoryListings::Latest(const std::string& directory) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto kept = kept_.find(directory);
  return kept == kept_.end() ? nullptr : kept->second.listing;
}

std::optional<DirectoryListings::Lacking> DirectoryListings::ValidLacking(const std::string& directory,
                                                                          std::string_view name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto kept = kept_.find(directory);
  if (kept == kept_.end() || !kept->second.stamp) return std::nullopt;
  const DirectoryListing::Spelled spelled = kept->second.listing->SpelledAs(name);
  if (spelled.exact) return std::nullopt;
  // Stamped after the listing was asked, under the lock: the listing
  // answers for the directory as it is now only while the stamps agree.
  const std::optional<host::DirectoryStamp> stamp = file_system_.SettledStamp(directory);
  if (!stamp || kept->second.stamp != stamp) return std::nullopt;
  return Lacking{.listed = Listed{.listing = kept->second.listing, .kept = true, .stamp = stamp},
                 .first_folded = spelled.first_folded};
}

}  // namespace quorvane
