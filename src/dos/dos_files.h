// Files by DOS name on the host file system.
//
// "\" and "/" both separate components; each component is matched against
// what exists without regard to letter case, an exact match winning (on a
// case-sensitive host; a host without letter case in its names finds the
// file itself); a file that does not exist yet is created with the name as
// given. The drive letters are the host's (host/path.h): on a POSIX host
// "C:" stands for the root and any other letter gives "Path not found".
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/directory_listings.h"
#include "host/file_system.h"
#include "util/dos_error.h"
#include "util/text_forms.h"

namespace quorvane {

// What a directory search reports for the file it found.
struct DirectoryEntry {
  std::string name;       // the name as it stands on the host
  std::string date_text;  // mm/dd/yy
  std::string time_text;  // hh:mm
  std::uint32_t size = 0;
  std::uint16_t attribute = 0;
  int month = 0;
  int day = 0;
  int year = 0;  // the year minus 1900
  int hour = 0;
  int minute = 0;

  // The 41-byte DOS record: name (12, blank-padded), date text (8), time
  // text (5), size (4), attribute, month, day, year, hour, minute (2 each),
  // numbers least significant byte first.
  std::string Bytes() const;
};

// A directory entry's date text (mm/dd/yy) and time text (hh:mm) for a
// file time shown in local time.
std::string EntryDateText(const DosDateTime& local);
std::string EntryTimeText(const DosDateTime& local);
// The same texts added at the end of out.
void AddEntryDateText(std::string& out, const DosDateTime& local);
void AddEntryTimeText(std::string& out, const DosDateTime& local);

// The codes of the directory search (FindFirstFile and the searches like
// it), as DOS gives them.
inline constexpr int kSearchFound = 0;
inline constexpr int kSearchFileNotFound = 2;  // the pattern names no file at all
inline constexpr int kSearchPathNotFound = 3;  // its directory does not exist
inline constexpr int kSearchNoMoreFiles = 18;  // the directory exists, nothing matches
inline constexpr int kSearchNotMade = -1;      // the pattern was not ended by a NUL byte
// The search's attribute mask for ordinary files only: no directories,
// hidden or system files.
inline constexpr int kOrdinaryFilesOnly = 0;

// What a search for one of many names found (DosFiles::FindFilesModified):
// the search's code (as FindFirstFile gives it) and, for a code of
// kSearchFound, what the file found is: its time, size and identity.
struct FileTime {
  int code = kSearchNotMade;
  host::FileInfo info;
  bool found() const { return code == kSearchFound; }
};

// A name resolved onto the host.
struct HostName {
  bool ok = false;
  DosError error = DosError::kFileNotFound;
  std::string path;  // the host path, when ok
};

// A directory's stamp as a lookup took it, for a caller that asks about the
// same directory right after (OpenFiles), so that it is not taken twice.
struct TakenStamp {
  // The host path, a view of the start of the host path the lookup gave
  // back with it (valid while that stays as it is); empty when none was
  // taken.
  std::string_view directory;
  std::optional<host::DirectoryStamp> stamp;
};

// Whether a DOS name (no path) matches a DOS pattern with "*" and "?", each
// applied within the name and within the extension, letters of either case.
bool DosPatternMatches(std::string_view pattern, std::string_view name);

// Whether a DOS name holds a pattern character.
bool HasWildcard(std::string_view name);

// The name a replacement (DosFiles::OpenReplacement) is written under until
// it is complete, in the directory of the file it replaces:
// ".quorvane-" + final name + "." + process id + ".tmp". The leading dot
// keeps it out of every directory search, so no control file can list it.
std::string ReplacementTemporaryName(std::string_view final_name, long long process_id);
// Whether a host name has that pattern: for the given final name, or for
// any final name when final_name is empty.
bool IsReplacementTemporaryName(std::string_view name, std::string_view final_name = {});

class DosFiles {
 public:
  // host_directory: the absolute host path that is the current directory,
  // on the given file system, which must outlive every copy.
  DosFiles(host::FileSystem& file_system, std::string_view host_directory);
  // The same on the host's real file system.
  explicit DosFiles(const std::string& host_directory);

  // The current directory of the real process, on the real file system.
  static DosFiles ForProcess();

  const std::string& host_directory() const { return host_directory_; }
  // Where the files are.
  host::FileSystem& file_system() const { return *file_system_; }

  // The drive of the current directory: "C:" on a host without drives.
  std::string CurrentDrive() const;
  // The current directory without drive and leading backslash, "\" between
  // components; empty at the root.
  std::string CurrentDirectory() const;

  // The host path of an existing file or directory. The exact name is
  // looked up first; only when it is not there is the directory listed (or
  // a listing kept from an earlier lookup used, while valid).
  HostName ResolveExisting(std::string_view name) const;
  // The host path for a file to create or replace: its directory must exist;
  // an existing file of that name in another letter case is reused.
  HostName ResolveForCreate(std::string_view name) const;
  // One listing of the current directory, for the names a caller resolves
  // at the same moment (ResolveForCreateFrom) and the stale temporaries it
  // removes (RemoveStaleTemporaryFiles): a directory of thousands of report
  // files is listed once for them all, not once for each. The listing is
  // kept for later lookups under the usual stamp rule.
  DirectoryListings::Listed ListCurrentDirectory() const;
  // ResolveForCreate answered from listed: a plain name in the current
  // directory is the one spelling of it the listing holds (checked to be
  // still there when the listing is a kept one), or the name as given when
  // it holds none. Any other name, or one with several spellings there, is
  // looked up as ResolveForCreate does.
  HostName ResolveForCreateFrom(std::string_view name, const DirectoryListings::Listed& listed) const;

  // 0 when a file or directory of that name exists, -1 otherwise. A trailing
  // NUL byte (as DOS callers pass it) is not part of the name.
  int FileMissing(std::string_view path) const;

  // The first ordinary file that matches the pattern (which must end in a NUL
  // byte; kSearchNotMade otherwise, and for an empty pattern): kSearchFound
  // and entry filled when found, else one of the other kSearch codes.
  int FindFirstFile(DirectoryEntry& entry, std::string_view pattern, int attribute_mask) const;
  // The same search for a caller that shows only the file's name, size and
  // times: the entry's attribute is left 0, so that whether the file may be
  // written is not asked of the host for every file.
  int FindFirstFileTimes(DirectoryEntry& entry, std::string_view pattern, int attribute_mask) const;
  // FindFirstFileTimes for ordinary files of each name in turn (no NUL at
  // their ends): the codes, and entries[i] for a code 0. Plain names in the
  // current directory are answered from one listing while the directory's
  // stamp is the same before and after them all, so that each costs one
  // look at the file found; the others are searched one by one.
  // identities: what each file found is, when asked for.
  std::vector<int> FindFilesTimes(const std::vector<std::string>& names, std::vector<DirectoryEntry>& entries,
                                  std::vector<host::FileIdentity>* identities = nullptr) const;
  // The same search for a caller that needs no entry, only what each file
  // found is (its time above all): no text and no name is made for a name,
  // so that a control file of thousands of report files costs one look at
  // each. spellings: the name each file found stands under, when asked for.
  std::vector<FileTime> FindFilesModified(const std::vector<std::string>& names,
                                          std::vector<std::string>* spellings = nullptr) const;
  // FindFilesModified for one name, searched by itself.
  FileTime FindFileModified(std::string_view name, std::string* spelling = nullptr) const;

  // Deletes every ordinary file that matches the pattern; a name without
  // "*" or "?" deletes just the file it resolves to. "File not found" when
  // none matches.
  void DeleteFiles(std::string_view pattern) const;

  // The code FindFirstFile gives, without its entry: for a caller that only
  // needs to know whether a file matches, so that no time or attribute of
  // the file is looked up. Any match will do, not only the first: a name
  // that an earlier listing offers and that matches now answers it, so only
  // "nothing matches" needs a listing that is valid now.
  int MatchFirstFile(std::string_view pattern, int attribute_mask) const;
  // MatchFirstFile for ordinary files of each name in turn (no NUL at their
  // ends), as though each were searched by itself: the codes. Plain names in
  // the current directory are answered together from one listing, by the
  // kinds the directory gives its names (only a link, or a name of no given
  // kind, is looked at), while the directory's stamp taken before it was
  // listed is the same after the answers. A listing is made for them only
  // when they are many against the names the directory last had; the
  // others, and all while the directory is changing, are searched one by one.
  std::vector<int> MatchFiles(const std::vector<std::string_view>& names) const;

  // Opens a file for reading; stops the run with the error's name. The name's
  // own spelling is opened straight away; only when nothing has it is the
  // directory searched; but a listing valid now that lacks that spelling
  // names the file to open straight away. info: what the open file is (its
  // identity). taken: the stamp of the file's directory when one was taken
  // just before the open (given only with host_path, whose start it views).
  std::unique_ptr<ByteSource> OpenInput(std::string_view name, std::string* host_path, host::FileInfo* info = nullptr,
                                        TakenStamp* taken = nullptr) const;
  // Creates or empties (append = false) or opens for adding at its end
  // (append = true; a Ctrl-Z among the last 128 bytes is where writing
  // continues) a file; stops the run with the error's name.
  // resolved: what ResolveForCreate gave for name a moment ago, when the
  // caller asked it already.
  std::unique_ptr<ByteSink> OpenOutput(std::string_view name, bool append, std::string* host_path,
                                       const HostName* resolved = nullptr) const;
  // As OpenOutput without append, but an existing file is written over in
  // place and cut to what was written when it is closed or the run stops
  // (host::FileSystem::CreateOrOverwrite): for a large work file that no
  // other program reads.
  std::unique_ptr<ByteSink> OpenOverwrite(std::string_view name, std::string* host_path,
                                          const HostName* resolved = nullptr) const;
  // A file that takes the place of name only once it is whole, so that a
  // mailer or a reader never sees it half-written and a stopped run leaves
  // the old file as it was. It is written under its temporary name beside
  // the file name resolves to (beside the link's target when that is a
  // symbolic link), which a signal ending the run removes. Close() flushes
  // it to the disk, gives it the old file's mode, owner and group (a new
  // file keeps what the umask gives), renames it over the old file, whose
  // name keeps its letter case, and flushes the directory. Destroyed without
  // Close(), or when Close() fails ("Disk full"), the temporary file is
  // removed and the old file is untouched. host_path: the resolved name.
  std::unique_ptr<ByteSink> OpenReplacement(std::string_view name, std::string* host_path,
                                            const HostName* resolved = nullptr) const;
  // Removes the temporary files that replacements of a run killed outright
  // (or cut short by a power loss) left in the current directory. Only one
  // run works in a hub directory at a time, so every such file is stale.
  // Returns how many were removed.
  // listed: the current directory's listing taken a moment ago
  // (ListCurrentDirectory), which serves instead of one made here.
  int RemoveStaleTemporaryFiles(const DirectoryListings::Listed* listed = nullptr) const;

 private:
  // A name taken apart; its views are into the name and this DosFiles.
  struct Split {
    bool ok = false;
    DosError error = DosError::kBadFileName;
    bool on_other_drive = false;
    std::string other_root;          // the root the components begin in, on another drive
    std::string_view current_start;  // the host directory they begin in, on the current drive
    std::string_view directories;    // the components before the last, with their separators
    std::string_view last;           // the last component; empty when there is none
    std::string_view start() const { return on_other_drive ? std::string_view(other_root) : current_start; }
  };
  Split SplitName(std::string_view name) const;
  // Walks all components but the last as directories. Path not found when
  // one is missing.
  HostName ResolveDirectory(const Split& split) const;
  // A name walked to the directory of its last component.
  struct Walked {
    HostName directory;  // not ok: why the name resolves to nothing
    std::string last;    // the last component; empty when there is none
  };
  Walked Walk(std::string_view name) const;
  // ResolveExisting for a walked name. exact_missing: its exact spelling was
  // just found not to exist, so only the listing is searched.
  HostName ResolveWalked(const Walked& walked, bool exact_missing) const;
  // The listing of a directory, valid now, when the last listing of it lacks
  // the name in its own spelling: the name is then searched in the listing
  // without being looked up by itself first (on a host that keeps no record
  // of names found missing, the first look for a missing name is the
  // costly one). Nothing when the last listing has the name, or none is
  // valid now.
  std::optional<DirectoryListings::Listed> ListingWithout(const std::string& directory, std::string_view name) const;
  // The host path a file opened for writing goes to (resolved, when the
  // caller resolved the name already); stops the run when the name gives
  // none or a directory.
  std::string WritablePath(std::string_view name, const HostName* resolved) const;
  // Whether a last component names a file by its own spelling (not the start
  // directory, "." or "..").
  static bool NamesEntry(std::string_view last) { return !last.empty() && last != "." && last != ".."; }
  // Whether a name is an entry of the current directory as it stands: no
  // drive, no directory part, no NUL, not "." or "..".
  static bool IsPlainEntryName(std::string_view name) {
    return NamesEntry(name) && std::none_of(name.begin(), name.end(), [](char c) {
             return c == '\\' || c == '/' || c == ':' || c == '\0';
           });
  }
  // What a name offered by a listing is, when it was looked at (links not
  // followed) to see that it is still there; nothing when it was not.
  using Looked = std::optional<host::FileInfo>;
  // The first name in the directory's listing, in its bytewise order, whose
  // folded form is one of folded_forms (any name when there are none) and
  // that accept takes. A kept listing serves while the directory's stamp is
  // unchanged, each name it offers checked to be still there; one that is
  // gone has the directory listed anew and the search made again.
  // listed: the directory's listing as the caller just had it, for the
  // first search.
  std::optional<std::string> FirstListed(const std::string& directory, const std::vector<std::string>& folded_forms,
                                         const std::function<bool(const std::string&, const Looked&)>& accept,
                                         const DirectoryListings::Listed* listed = nullptr) const;
  // FirstListed without a listing, for a directory that has just changed
  // (a listing made now would serve this lookup alone): every spelling of
  // the folded forms in other letter cases, in bytewise order, is looked at
  // by its own name, links not followed, and offered to accept as FirstListed
  // offers the names of a kept listing.
  std::optional<std::string> FirstSpelled(const std::string& directory, const std::vector<std::string>& folded_forms,
                                          const std::function<bool(const std::string&, const Looked&)>& accept) const;
  // How a search of many names in one listing went.
  enum class ListedSearch {
    kDone,
    kUnsettled,  // the directory had just changed: nothing was looked up
    kChanged,    // it changed meanwhile (its stamp moved, a listed name went): nothing kept
    kUnlisted,   // no listing valid now, and too few names to list it for
  };
  // FindFilesModified for names[first, last), plain names in the current
  // directory (their last components in lasts), from the listing of a
  // settled directory.
  ListedSearch ListedTimes(const std::vector<std::string_view>& lasts, std::size_t first, std::size_t last,
                           std::vector<FileTime>& times, std::vector<std::string>* spellings) const;
  // The room ListedTime works in, kept from name to name so that its
  // strings keep their size: the host path looked at, and a name with a
  // point added.
  struct LookRoom {
    std::string path;
    std::size_t directory_size = 0;  // of the path's directory and its separator
    std::string dotted;
  };
  // The first name in listing that a plain name in the current directory
  // finds: its own spelling, then the names of its folded forms in the
  // listing's order, each looked at (links not followed) until one is an
  // ordinary file. Nothing found is a code of "no more files"; a listed
  // name that is gone, nullopt.
  std::optional<FileTime> ListedTime(const DirectoryListing& listing, std::string_view wanted, LookRoom& room,
                                     std::string* spelling) const;
  // The last component of a name that is searched for in the current
  // directory's listing alone (a plain name there); nothing for any other.
  std::optional<std::string_view> ListedLast(std::string_view name) const;
  // FindFilesTimes for names[first, last), plain names in the current
  // directory, from the listing of a settled directory.
  ListedSearch ListedTimes(const std::vector<std::string>& names, std::size_t first, std::size_t last,
                           std::vector<int>& codes, std::vector<DirectoryEntry>& entries,
                           std::vector<host::FileIdentity>& identities,
                           std::optional<std::pair<std::int64_t, DosDateTime>>& last_local) const;
  // MatchFiles for names[first, last), plain names in the current
  // directory (wanted_names: their last components), from the listing of a
  // settled directory.
  ListedSearch ListedMatches(const std::vector<std::string_view>& wanted_names, std::size_t first, std::size_t last,
                             std::vector<int>& codes) const;
  // MatchFirstFile's search of a plain name in the current directory, its
  // first looks alone: the name itself, or where the last listing (however
  // old) lacks it, the names of its folded forms that listing offers. True
  // when one is an ordinary file now (looked at, links followed); false
  // leaves the answer to the whole search.
  bool MatchedByLatest(std::string_view wanted) const;
  // Whether a listed name of the folded form of a plain name is an ordinary
  // file the search reports: by the kind the listing gives it, else by a
  // look. (A name without wildcards matches as a pattern exactly the names
  // of its folded forms, so nothing more of the name is checked.)
  bool ListedOrdinary(const DirectoryListing& listing, std::size_t place) const;
  // FindFirstFile's search: the code, and for 0 the file's path and what it
  // is. any_match: any file that matches will do, not only the first.
  int SearchFirst(std::string_view pattern, int attribute_mask, bool any_match, std::string& path,
                  host::FileInfo& info) const;
  // FindFirstFile, its entry's attribute filled only when with_attribute.
  int FindFirst(DirectoryEntry& entry, std::string_view pattern, int attribute_mask, bool with_attribute) const;
  // Removes the file at a host path; the DOS error when it cannot.
  std::optional<DosError> RemoveFile(const std::string& path) const;
  // The search's entry for the file at path; its attribute only when
  // with_attribute.
  // last_local: the file time last shown and its local time, kept from call
  // to call by a search of many names (report files that came in the same
  // second cost one conversion).
  void FillEntry(const std::string& path, const host::FileInfo& info, bool with_attribute, DirectoryEntry& entry,
                 std::optional<std::pair<std::int64_t, DosDateTime>>* last_local = nullptr) const;
  // Removes the temporary files of replacements in a directory: of one final
  // name, or of any when final_name is empty. Only ordinary files are touched.
  int RemoveTemporaries(const std::string& directory, std::string_view final_name,
                        const DirectoryListing& listing) const;

  host::FileSystem* file_system_;
  std::string host_directory_;
  std::string root_;  // the root of the current drive
  // Shared by the copies, which look names up on the same file system.
  std::shared_ptr<DirectoryListings> listings_;
  // Set once RemoveStaleTemporaryFiles has cleared the current directory:
  // a replacement there then finds no leftovers of a killed run to remove
  // (only one run works in a hub directory, and its own temporaries go with
  // their sinks), so it lists nothing for them. Shared by the copies.
  std::shared_ptr<std::atomic<bool>> temporaries_cleared_;
};

}  // namespace quorvane
