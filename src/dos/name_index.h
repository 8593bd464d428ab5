// Which entry of a directory a DOS name means. DOS names ignore letter case
// and the host's may not, so a name is looked up by one rule, kept here
// alone: the name's own spelling first, then the other spellings of its
// folded form (letters in capitals) in byte order, and a name without an
// extension also matches the names of that form with a point at their end
// ("NAME" finds "name.").
//
// A directory is looked at name by name until one of its names is missed;
// from then on it has an index: one listing, held as a map of folded names
// to the spellings the directory holds. An index never answers "missing" by
// itself alone: a miss lists the directory again, unless it was listed
// already in the current batch of lookups, so a file that arrives while a
// run works is found by the next batch on any file system, with no clock,
// no stamp and no watch; and a control file that names many missing files
// costs one listing of the directory, not one for each.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"

namespace quorvane {

// Whether a DOS name (no path) matches a DOS pattern with "*" and "?", each
// applied within the name and within the extension, letters of either case.
bool DosPatternMatches(std::string_view pattern, std::string_view name);

// Whether a DOS name holds a pattern character.
bool HasWildcard(std::string_view name);

// What a look at one spelling of a name found.
enum class Look {
  kTaken,    // it is what the caller wants
  kPassed,   // it exists, but is not what the caller wants (a directory where a file is wanted)
  kMissing,  // nothing stands under that spelling
};

// Called with each spelling to try (a name in the directory), in the order
// of the rule, until one is taken.
using LookAtSpelling = std::function<Look(const std::string& spelling)>;

class NameIndex {
 public:
  explicit NameIndex(host::FileSystem& file_system) : file_system_(file_system) {}

  // A batch of lookups, from its making until it goes: within it each
  // directory is listed at most once. Lookups made outside a batch are each
  // a batch of their own. Batches do not nest: an inner one is part of the
  // outer.
  class [[nodiscard]] Batch {
   public:
    explicit Batch(NameIndex& index);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    NameIndex* index_;
    bool outermost_;
  };

  // The spelling of name (a component without separators, neither "." nor
  // "..") in directory that look takes; nothing when none is. Before the
  // directory has an index only the name's own spelling is looked at,
  // unless look passes it. Once it has one, the index is asked first: the
  // spellings it holds are looked at in the rule's order; where it holds
  // none of the name's folded form, the name's own spelling is looked at.
  std::optional<std::string> Find(const std::string& directory, std::string_view name, const LookAtSpelling& look);

  // The first name in directory that matches a DOS pattern ("*" and "?"),
  // in byte order, and that look takes; names beginning with a point only
  // when with_hidden. Wildcards need the directory's names, so it is listed
  // unless it was listed in this batch; a miss on an older index lists it
  // again, as Find does.
  std::optional<std::string> FindMatch(const std::string& directory, std::string_view pattern, bool with_hidden,
                                       const LookAtSpelling& look);

  // The spellings of name's folded forms that the index of directory holds
  // besides name itself, in byte order; empty when the directory has no
  // index. For telling the operator that two spellings stand side by side.
  std::vector<std::string> OtherSpellings(const std::string& directory, std::string_view name) const;

  // The names of directory as a listing made in this batch has them, in
  // byte order (listed now when it was not listed in this batch).
  const std::vector<std::string>& Names(const std::string& directory);

  // What the run itself did to a directory's names: an index is kept in
  // step (a directory without an index is left without one).
  void Added(const std::string& directory, std::string_view name);
  void Removed(const std::string& directory, std::string_view name);

 private:
  // A spelling under its folded form.
  struct Folded {
    std::string folded;
    std::string spelling;
    auto operator<=>(const Folded&) const = default;
  };
  struct Listing {
    std::vector<std::string> names;  // in byte order
    // Every name under its folded form, in the order of the folded forms
    // and, within one, of the spellings: a name's spellings are one range,
    // in byte order, and a name the run makes or removes is put in or
    // taken out where it stands.
    std::vector<Folded> by_folded;
    std::size_t batch = 0;  // the batch it was made in
  };
  // The index of a directory; null when it has none.
  Listing* IndexOf(const std::string& directory);
  const Listing* IndexOf(const std::string& directory) const;
  // Lists directory now, in the current batch.
  Listing& List(const std::string& directory);
  static void IndexNames(Listing& listing);
  // The spellings of name that listing holds, in the rule's order: name
  // itself first when held, then the others of both folded forms in byte
  // order.
  static std::vector<std::string> HeldSpellings(const Listing& listing, std::string_view name);
  // Starts a batch for a lookup made outside one.
  void BeginLookup();

  host::FileSystem& file_system_;
  std::map<std::string, Listing, std::less<>> listings_;
  std::size_t batch_ = 0;
  bool in_batch_ = false;
};

}  // namespace quorvane
