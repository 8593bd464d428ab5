// Which entry of a directory a DOS name means, with one listing per
// directory held as a map of folded names.
#include "dos/name_index.h"

#include <algorithm>

#include "host/path.h"
#include "util/strings.h"

namespace quorvane {
namespace {

// Whether DOS sees a name as having an extension: a point that is not its
// first byte ("NAME" and "NAME." are one name to DOS, ".PROFILE" has none).
bool HasExtension(std::string_view name) {
  const std::size_t point = name.rfind('.');
  return point != std::string_view::npos && point + 1 < name.size();
}

// DOS matching within one field: "*" matches the rest of the field, "?" one
// byte or the end of the field.
bool FieldMatches(std::string_view pattern, std::string_view field) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // What the pattern holds after the star is not looked at, so "A*Z" matches "AB".
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') {
      if (j < field.size()) ++j;
    } else if (j < field.size() && UpperCaseByte(pattern[i]) == UpperCaseByte(field[j])) {
      ++j;
    } else {
      return false;
    }
  }
  // Bytes left over in the field refuse the match: "AB" against "ABC" ends at 2 of 3. An empty
  // pattern matches only an empty field.
  return j == field.size();
}

// Both views point into the name that was split, so they must not outlive its bytes.
struct NameParts {
  std::string_view base;
  std::string_view extension;
};

// Cuts at the last point: "A.B.C" gives "A.B" and "C". "NAME" and "NAME." both give "NAME" with an
// empty extension, so matching cannot tell them apart.
NameParts SplitExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {.base = name, .extension = {}};
  return {.base = name.substr(0, dot), .extension = name.substr(dot + 1)};
}

}  // namespace

// Each field must match by itself: "*" has an empty extension and so refuses "A.TXT", while "*.*"
// also matches "NAME".
bool DosPatternMatches(std::string_view pattern, std::string_view name) {
  const NameParts pattern_parts = SplitExtension(pattern);
  const NameParts name_parts = SplitExtension(name);
  return FieldMatches(pattern_parts.base, name_parts.base) &&
         FieldMatches(pattern_parts.extension, name_parts.extension);
}

bool HasWildcard(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c == '*' || c == '?'; });
}

// Only the outermost batch raises batch_, which turns the listings made before it old. An inner
// one leaves the number alone, so what the outer one has listed stays current.
NameIndex::Batch::Batch(NameIndex& index) : index_(&index), outermost_(!index.in_batch_) {
  if (!outermost_) return;
  index_->in_batch_ = true;
  ++index_->batch_;
}

NameIndex::Batch::~Batch() {
  if (outermost_) index_->in_batch_ = false;
}

// Has to come before a listing's batch is compared with batch_; otherwise a lookup outside a batch
// would take an earlier lookup's listing for its own.
void NameIndex::BeginLookup() {
  if (!in_batch_) ++batch_;
}

NameIndex::Listing* NameIndex::IndexOf(const std::string& directory) {
  const auto found = listings_.find(directory);
  return found == listings_.end() ? nullptr : &found->second;
}

const NameIndex::Listing* NameIndex::IndexOf(const std::string& directory) const {
  const auto found = listings_.find(directory);
  return found == listings_.end() ? nullptr : &found->second;
}

// Refills the directory's entry in place; a map does not move its entries, so pointers from
// IndexOf stay good. The names have to arrive in byte order, because Added and Removed find their
// place by binary search.
NameIndex::Listing& NameIndex::List(const std::string& directory) {
  Listing& listing = listings_[directory];
  listing.names = file_system_.ListDirectory(directory);
  listing.batch = batch_;
  IndexNames(listing);
  return listing;
}

void NameIndex::IndexNames(Listing& listing) {
  listing.by_folded.clear();
  listing.by_folded.reserve(listing.names.size());
  for (const std::string& name : listing.names) listing.by_folded.push_back({UpperCase(name), name});
  std::sort(listing.by_folded.begin(), listing.by_folded.end());
}

std::vector<std::string> NameIndex::HeldSpellings(const Listing& listing, std::string_view name) {
  std::vector<std::string> spellings;
  auto add_form = [&](const std::string& folded) {
    const auto first =
        std::lower_bound(listing.by_folded.begin(), listing.by_folded.end(), folded,
                         [](const Folded& entry, const std::string& form) { return entry.folded < form; });
    for (auto at = first; at != listing.by_folded.end() && at->folded == folded; ++at) {
      // "A.QVL." folds as "A.QVL" with a point added, but names another
      // file: only the names that name matches as DOS matches names are its
      // own.
      if (DosPatternMatches(name, at->spelling)) spellings.push_back(at->spelling);
    }
  };
  if (HasExtension(name)) {
    add_form(UpperCase(name));
  } else {
    // "NAME" and "NAME." both come to the base "NAME" here, so asking for either one searches both
    // forms.
    const std::string base = UpperCase(SplitExtension(name).base);
    add_form(base);
    add_form(base + ".");
    // The two forms' spellings, merged into byte order.
    std::sort(spellings.begin(), spellings.end());
  }
  // The name's own spelling first.
  const auto own = std::find(spellings.begin(), spellings.end(), name);
  // The others keep their order: for "name", the list "NAME", "NAME.", "name" becomes "name",
  // "NAME", "NAME.".
  if (own != spellings.end()) std::rotate(spellings.begin(), own, own + 1);
  return spellings;
}

// Makes at most two passes over the spellings: one on the index as it stands and, if that is old,
// one on a new listing. A spelling that look finds missing or passes does not end the search.
std::optional<std::string> NameIndex::Find(const std::string& directory, std::string_view name,
                                           const LookAtSpelling& look) {
  BeginLookup();
  const std::string own(name);
  std::vector<std::string> looked;  // spellings found missing or passed by this lookup
  Listing* listing = IndexOf(directory);
  if (listing == nullptr) {
    if (look(own) == Look::kTaken) return own;
    looked.push_back(own);
    listing = &List(directory);
  }
  for (;;) {
    std::vector<std::string> spellings = HeldSpellings(*listing, name);
    // A name the index holds nothing of may have come since under its own
    // spelling.
    if (spellings.empty()) spellings.push_back(own);
    for (const std::string& spelling : spellings) {
      // After a new listing only spellings not yet tried are looked at, so look is called once at
      // most for each.
      if (std::find(looked.begin(), looked.end(), spelling) != looked.end()) continue;
      if (look(spelling) == Look::kTaken) return spelling;
      looked.push_back(spelling);
    }
    // With a listing from batch 3 and a lookup in batch 4, the first miss lists again and marks it
    // 4; the second miss ends here.
    if (listing->batch == batch_) return std::nullopt;
    listing = &List(directory);
  }
}

std::optional<std::string> NameIndex::FindMatch(const std::string& directory, std::string_view pattern,
                                                bool with_hidden, const LookAtSpelling& look) {
  BeginLookup();
  Listing* listing = IndexOf(directory);
  if (listing == nullptr) listing = &List(directory);
  std::vector<std::string> looked;
  for (;;) {
    // This walks the listing itself, not a copy, so look must not change or renew this directory's
    // index.
    for (const std::string& name : listing->names) {
      if (name.empty() || (name[0] == '.' && !with_hidden) || !DosPatternMatches(pattern, name)) continue;
      if (std::find(looked.begin(), looked.end(), name) != looked.end()) continue;
      if (look(name) == Look::kTaken) return name;
      looked.push_back(name);
    }
    if (listing->batch == batch_) return std::nullopt;
    listing = &List(directory);
  }
}

// Reads the index as it stands, however old, and neither lists the directory nor starts a batch.
std::vector<std::string> NameIndex::OtherSpellings(const std::string& directory, std::string_view name) const {
  const Listing* listing = IndexOf(directory);
  if (listing == nullptr) return {};
  std::vector<std::string> spellings = HeldSpellings(*listing, name);
  std::erase(spellings, std::string(name));
  return spellings;
}

// An old index will not do here, since the caller gets the whole list and no miss would renew it.
// The reference shows later changes to the index, and its elements may move with them.
const std::vector<std::string>& NameIndex::Names(const std::string& directory) {
  BeginLookup();
  Listing* listing = IndexOf(directory);
  if (listing == nullptr || listing->batch != batch_) listing = &List(directory);
  return listing->names;
}

// Puts the name into both orders, which can differ: "B" stands before "a" in names, but after it
// in by_folded. The listing's batch stays as it was, so an old index remains old.
void NameIndex::Added(const std::string& directory, std::string_view name) {
  Listing* listing = IndexOf(directory);
  if (listing == nullptr) return;
  const auto at = std::lower_bound(listing->names.begin(), listing->names.end(), name);
  if (at != listing->names.end() && *at == name) return;
  listing->names.insert(at, std::string(name));
  Folded entry{UpperCase(name), std::string(name)};
  listing->by_folded.insert(std::lower_bound(listing->by_folded.begin(), listing->by_folded.end(), entry),
                            std::move(entry));
}

// Takes out this exact spelling only; removing "name" leaves "NAME" in the index.
void NameIndex::Removed(const std::string& directory, std::string_view name) {
  Listing* listing = IndexOf(directory);
  if (listing == nullptr) return;
  const auto at = std::lower_bound(listing->names.begin(), listing->names.end(), name);
  if (at == listing->names.end() || *at != name) return;
  listing->names.erase(at);
  const Folded entry{UpperCase(name), std::string(name)};
  const auto folded = std::lower_bound(listing->by_folded.begin(), listing->by_folded.end(), entry);
  if (folded != listing->by_folded.end() && *folded == entry) listing->by_folded.erase(folded);
}

}  // namespace quorvane
