// Files by DOS name on the host file system.
//
// "\" and "/" both separate components; each component is matched against
// what exists without regard to letter case by the rule of NameIndex (the
// name's own spelling winning on a case-sensitive host; a host without
// letter case in its names finds the file itself); a file that does not
// exist yet is created with the name as given. The drive letters are the
// host's (host/path.h): on a POSIX host "C:" stands for the root and any
// other letter gives "Path not found".
//
// Names in the current directory are resolved from the directory the
// process works in (host paths relative to it), never from a path string
// taken at start: a hub directory renamed or swapped while the run works
// does not send the run's later files into another directory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dos/file_search.h"
#include "dos/name_index.h"
#include "host/clock.h"
#include "host/file_system.h"
#include "util/dos_error.h"
#include "util/text_forms.h"

namespace quorvane {

// What a directory search reports for the file it found, as DOS fills it.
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
};

// A directory entry's date text (mm/dd/yy) and time text (hh:mm) for a
// file time shown in local time.
std::string EntryDateText(const DosDateTime& local);
std::string EntryTimeText(const DosDateTime& local);
// The same texts added at the end of out.
void AddEntryDateText(std::string& out, const DosDateTime& local);
void AddEntryTimeText(std::string& out, const DosDateTime& local);

// The codes of the DOS directory search (FindFirstFile), as DOS gives them.
inline constexpr int kSearchFound = 0;
inline constexpr int kSearchFileNotFound = 2;  // the pattern names no file at all
inline constexpr int kSearchPathNotFound = 3;  // its directory does not exist
inline constexpr int kSearchNoMoreFiles = 18;  // the directory exists, nothing matches
inline constexpr int kSearchNotMade = -1;      // the pattern was not ended by a NUL byte
// The search's attribute mask for ordinary files only: no directories,
// hidden or system files.
inline constexpr int kOrdinaryFilesOnly = 0;
// The attribute bits of a directory entry that a search mask may hold.
inline constexpr int kHiddenAttribute = 0x02;
inline constexpr int kDirectoryAttribute = 0x10;

// A name resolved onto the host.
struct HostName {
  bool ok = false;
  DosError error = DosError::kFileNotFound;
  std::string path;  // the host path, when ok
};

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
  // host_directory: the absolute host path of the current directory, on the
  // given file system, which must outlive every copy; names in the current
  // directory are resolved under that path.
  DosFiles(host::FileSystem& file_system, std::string_view host_directory);
  // The same on the host's real file system.
  explicit DosFiles(const std::string& host_directory);

  // The current directory of the real process, on the real file system:
  // its names are resolved relative to the directory the process works in,
  // whatever its path comes to name; host_directory() is the path it had
  // when this was made.
  static DosFiles ForProcess(host::FileSystem& file_system = host::RealFileSystem());

  // The path the current directory had at start: for messages, the flow
  // file's attach lines and the check that the directory was not moved.
  const std::string& host_directory() const { return host_directory_; }
  // Where names in the current directory are resolved, as a host path: the
  // directory a program the run starts works in.
  const std::string& working_directory() const { return working_directory_; }
  // A host path as the operator knows it: what the run names relative to
  // the directory it works in, under the start path; any other as it is.
  std::string HostPathShown(std::string_view path) const;
  // Where the files are.
  host::FileSystem& file_system() const { return *file_system_; }

  // The drive of the current directory: "C:" on a host without drives.
  std::string CurrentDrive() const;
  // The current directory without drive and leading backslash, "\" between
  // components; empty at the root.
  std::string CurrentDirectory() const;
  // Whether the start path still names the directory the process works in
  // (the same file); false when it was renamed, removed or replaced.
  bool StillInStartDirectory() const;

  // Lookups made while the batch lives list each directory at most once
  // (NameIndex::Batch): the control file's check of its report files, the
  // feed phase, the trailer's dates.
  NameIndex::Batch StartBatch() const { return NameIndex::Batch(shared_->index); }
  // The ordinary files that stand under the spellings of an existing file's
  // name, as a listing of its directory made in this batch shows them: the
  // one the name finds first, then the others in byte order. Fewer than two
  // when no other spelling stands beside it (a mailer that writes
  // "250-13.qvl" beside last month's "250-13.QVL").
  std::vector<FoundFile> SpellingsOf(std::string_view name) const;
  // The ordinary files that stand under the other spellings of the file at a
  // host path the run found (SpellingsOf without the lookup of the file
  // itself): empty when none stand beside it, the common case, which costs
  // no look at the disk once the directory is listed in this batch.
  std::vector<FoundFile> SpellingsBeside(const std::string& host_path) const;

  // The host path of an existing file or directory.
  HostName ResolveExisting(std::string_view name) const;
  // The host path for a file to create or replace: its directory must exist;
  // an existing file of that name in another letter case is reused.
  HostName ResolveForCreate(std::string_view name) const;

  // The first file that matches a pattern (a name, or "*" and "?" in its
  // last component): ordinary files, and directories or names beginning
  // with a point when the DOS attribute mask asks for them.
  FoundFile Search(std::string_view pattern, int attribute_mask = kOrdinaryFilesOnly) const;
  // Whether a file or directory of that name exists; false for an empty name.
  bool Exists(std::string_view name) const;

  // The DOS interface itself, for callers that speak it: FileMissing gives 0
  // when a file or directory of that name exists, -1 otherwise (a trailing
  // NUL byte, as DOS callers pass it, is not part of the name).
  int FileMissing(std::string_view path) const;
  // The first file that matches the pattern (which must end in a NUL byte;
  // kSearchNotMade otherwise, and for an empty pattern): kSearchFound and
  // entry filled when found, its time in the clock's local time, else one
  // of the other kSearch codes.
  int FindFirstFile(DirectoryEntry& entry, std::string_view pattern, int attribute_mask, Clock& clock) const;

  // Deletes every ordinary file that matches the pattern; a name without
  // "*" or "?" deletes just the file it resolves to. "File not found" when
  // none matches.
  void DeleteFiles(std::string_view pattern) const;

  // Opens an ordinary file for reading; stops the run with the error's name.
  // host_path: where it was found; info: what the open file is.
  std::unique_ptr<ByteSource> OpenInput(std::string_view name, std::string* host_path,
                                        host::FileInfo* info = nullptr) const;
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
  int RemoveStaleTemporaryFiles() const;

 private:
  // The directory the process works in, as a host path relative to itself.
  static constexpr char kProcessDirectory[] = ".";
  // A name taken apart; its views are into the name.
  struct Split {
    bool ok = false;
    DosError error = DosError::kBadFileName;
    std::string start;             // the host directory the components begin in
    std::string_view directories;  // the components before the last, with their separators
    std::string_view last;         // the last component; empty when there is none
  };
  Split SplitName(std::string_view name) const;
  // Walks all components but the last as directories. Path not found when
  // one is missing.
  HostName ResolveDirectory(const Split& split) const;
  // The spelling of last in directory whose status wanted takes, with that
  // status; nothing when none (NameIndex::Find).
  struct Found {
    std::string path;
    host::FileInfo info;
  };
  template <typename Wanted>
  std::optional<Found> FindIn(const std::string& directory, std::string_view last, Wanted wanted) const;
  // The host path of a spelling found: the name as the directory stores it
  // (its own letter case on a host whose names ignore it).
  std::string StoredPath(const std::string& directory, const std::string& spelling, std::string_view asked) const;
  // The host path a file opened for writing goes to (resolved, when the
  // caller resolved the name already); stops the run when the name gives
  // none or a directory. The index is told of the name.
  std::string WritablePath(std::string_view name, const HostName* resolved) const;
  // Removes the file at a host path; the DOS error when it cannot.
  std::optional<DosError> RemoveFile(const std::string& path) const;
  // Removes the temporary files of replacements in a directory: of one final
  // name, or of any when final_name is empty. Only ordinary files are touched.
  int RemoveTemporaries(const std::string& directory, std::string_view final_name) const;
  // The index is told of a name the run made or removed at a host path.
  void NoteAdded(const std::string& path) const;
  void NoteRemoved(const std::string& path) const;

  // What the copies share: they look names up on the same file system.
  struct Shared {
    explicit Shared(host::FileSystem& file_system) : index(file_system) {}
    NameIndex index;
    // Set once RemoveStaleTemporaryFiles has cleared the current
    // directory: a replacement there then finds no leftovers of a killed
    // run to remove (only one run works in a hub directory, and its own
    // temporaries go with their sinks), so it lists nothing for them.
    bool temporaries_cleared = false;
  };

  host::FileSystem* file_system_;
  std::string host_directory_;
  // Where names in the current directory are resolved: host_directory_, or
  // kProcessDirectory for the process's own.
  std::string working_directory_;
  std::string root_;  // the root of the current drive
  std::shared_ptr<Shared> shared_;
};

}  // namespace quorvane
