// Directory listings kept between lookups of names in another letter case,
// so that a hub whose thousands of report files stand in lower case (as a
// mailer may leave them) is not listed once for every name. A kept listing
// is used only while the host's stamp of the directory is the one it was
// listed under, or while a watch of the directory, set before it was
// listed, says it saw every change since (the listing then takes those
// changes in); the caller checks that a name it takes from one is still
// there (DosFiles does).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/file_system.h"
#include "util/strings.h"

namespace quorvane {

// The names in a directory, sorted bytewise as ListDirectory gives them, with
// an index by the name with its letters folded to capitals (UpperCase), made
// when the listing serves a second lookup: a table of places in the listing
// by a hash of the folded name, without a string or an allocation for each
// name.
class DirectoryListing {
 public:
  explicit DirectoryListing(std::vector<std::string> names) : names_(std::move(names)) {}
  // Names with their kinds as the directory gives them.
  explicit DirectoryListing(host::ListedNames listed)
      : names_(std::move(listed.names)), kinds_(std::move(listed.kinds)) {}

  const std::vector<std::string>& names() const { return names_; }
  // The kind of the name at a place, as the directory gave it: nothing when
  // it gave none.
  std::optional<host::FileKind> KindAt(std::size_t place) const {
    return place < kinds_.size() ? kinds_[place] : std::nullopt;
  }
  // The places of the names that fold as spelling does, in the listing's
  // order, given to visit one by one until it returns true; whether one did.
  template <typename Visit>
  bool AnyFolded(std::string_view spelling, Visit visit) const;
  // Whether the name stands in the listing in this very spelling.
  bool Has(std::string_view name) const;
  // The names whose folded form is one of folded_forms, in the listing's
  // order.
  std::vector<std::string_view> FoldedTo(const std::vector<std::string>& folded_forms) const;
  // The first of the names that fold as spelling does, in the listing's
  // order; nothing when there is none.
  std::optional<std::string_view> FirstFolded(std::string_view spelling) const;
  // The names of one folded form as places in the listing (1 + the index;
  // 0 for none), in the listing's order: the first for any spelling of the
  // form, and the one after a place. For a caller that walks the names of
  // many forms without a vector for each; the index is made at the first
  // call.
  std::uint32_t FirstOfForm(std::string_view spelling) const {
    Indexed();
    return slots_[SlotOf(spelling)];
  }
  std::uint32_t NextOfForm(std::uint32_t place) const { return After(place); }
  const std::string& NameAt(std::uint32_t place) const { return names_[place - 1]; }
  // Has and FirstFolded for one spelling, from one look at the index.
  struct Spelled {
    bool exact = false;
    std::optional<std::string_view> first_folded;
  };
  Spelled SpelledAs(std::string_view spelling) const;

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<host::FileKind>> kinds_;  // empty when none were given
  // Lookups may come from more than one thread: the index is made once.
  mutable std::atomic<int> uses_{0};
  mutable std::once_flag index_made_;
  mutable std::atomic<bool> indexed_{false};
  // 1 + the place of the first name of each folded form (0: an empty slot),
  // at its hash or after it; a power of two of them, at least twice the
  // names.
  mutable std::vector<std::uint32_t> slots_;
  // The place of the next name of the same folded form, or kNoMore.
  mutable std::vector<std::uint32_t> next_;
  static constexpr std::uint32_t kNoMore = 0xFFFFFFFF;
  // The slot of a folded form: where its first name's place stands, or the
  // empty slot where it would.
  // Any spelling of the folded form will do: names are compared and hashed
  // with their letters folded.
  std::size_t SlotOf(std::string_view folded) const;
  // The 1 + place of the name after the one at 1 + place in its chain; 0
  // after the last.
  std::uint32_t After(std::uint32_t place) const { return next_[place - 1] == kNoMore ? 0 : next_[place - 1] + 1; }
  void MakeIndex() const;
  // Makes the index unless it is made.
  void Indexed() const;
};

template <typename Visit>
bool DirectoryListing::AnyFolded(std::string_view spelling, Visit visit) const {
  if (uses_.fetch_add(1) == 0) {
    for (std::size_t place = 0; place < names_.size(); ++place) {
      if (EqualIgnoringCase(names_[place], spelling) && visit(place)) return true;
    }
    return false;
  }
  Indexed();
  for (std::uint32_t place = slots_[SlotOf(spelling)]; place != 0; place = After(place)) {
    if (visit(std::size_t{place - 1})) return true;
  }
  return false;
}

class DirectoryListings {
 public:
  explicit DirectoryListings(host::FileSystem& file_system) : file_system_(file_system) {}

  struct Listed {
    std::shared_ptr<const DirectoryListing> listing;
    bool kept = false;  // an earlier listing, still valid by the directory's stamp
    // The stamp the directory showed before it was looked at: none when it
    // had just changed.
    std::optional<host::DirectoryStamp> stamp;
  };

  // What Of does when neither the host's stamp of the directory (it has just
  // changed) nor a watch of it can show a listing made now still current
  // later (StillCurrent), as a caller that checks its answers needs.
  enum class Unstamped {
    kList,  // list it all the same
    kSkip,  // give no listing: the caller has a cheaper way to its answer
  };
  // The names in a directory: the kept listing while the directory's stamp
  // is unchanged or its watch gives every change since, else a new one,
  // which is kept when the host gives a stamp or a watch.
  // anew: list the directory whatever its stamp or its watch says.
  Listed Of(const std::string& directory, bool anew, Unstamped unstamped = Unstamped::kList);
  // The kept listing while the directory's stamp is unchanged or its watch
  // gives every change since; never a new one. Without it, the listing is
  // null and the stamp is the one taken now.
  Listed Valid(const std::string& directory);
  // The last listing of a directory, however old, valid or not; none when
  // it was never listed. A name it offers may be gone, and names added
  // since are missing from it: it serves only to find some name to try.
  std::shared_ptr<const DirectoryListing> Latest(const std::string& directory);
  // Whether listing, handed out by Of or Valid, is still the directory's
  // listing valid now: nothing changed in the directory since it was shown
  // current. A caller that answered names from it checks this afterwards.
  bool StillCurrent(const std::string& directory, const std::shared_ptr<const DirectoryListing>& listing);
  // The kept listing of a directory, valid now, when it lacks the name in
  // its own spelling, with the first of its names that fold as the name
  // does (none: the name is there in no spelling). Nothing when no listing
  // is kept, when it has the name, or when neither the directory's stamp
  // nor its watch shows it current.
  struct Lacking {
    Listed listed;
    std::optional<std::string_view> first_folded;  // a name of listed.listing
  };
  std::optional<Lacking> ValidLacking(const std::string& directory, std::string_view name);

 private:
  struct Kept {
    // A settled stamp taken before the listing was last shown current; none:
    // the stamp shows it valid for no later lookup.
    std::optional<host::DirectoryStamp> stamp;
    std::shared_ptr<const DirectoryListing> listing;
    // Set before the listing was made; none: the stamp alone shows it valid.
    std::unique_ptr<host::DirectoryWatch> watch;
  };
  // The kept listing, with the changes its watch saw taken in, when the
  // stamp looked at (before this) or the watch shows it current; null
  // otherwise (and a watch that cannot say is let go).
  static std::shared_ptr<const DirectoryListing> Current(Kept& kept, const std::optional<host::DirectoryLook>& look);
  // The watch a new listing of the directory is to be kept with, set
  // before it is listed: the kept entry's, its changes dropped, or a new
  // one; none when the host gives none.
  std::unique_ptr<host::DirectoryWatch> WatchToList(Kept* kept, const std::string& directory,
                                                    const std::optional<host::DirectoryLook>& look);
  // Lists the directory into its kept entry, kept with watch.
  std::shared_ptr<const DirectoryListing> ListAnew(const std::string& directory,
                                                   const std::optional<host::DirectoryLook>& look,
                                                   std::unique_ptr<host::DirectoryWatch> watch);
  // A run looks names up in a few directories only; past this many the kept
  // listings are dropped.
  static constexpr std::size_t kMostDirectories = 16;

  host::FileSystem& file_system_;
  std::mutex mutex_;  // lookups may come from more than one thread
  std::map<std::string, Kept> kept_;
};

}  // namespace quorvane
