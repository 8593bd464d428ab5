// Files by DOS name on the host file system.
#include "dos/dos_files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "host/path.h"
#include "util/strings.h"

namespace quorvane {
namespace {

// DOS takes either slash between the components of a name.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// SplitName drops trailing separators, so "sub\" and "sub" both give "sub" as the last component;
// callers that must tell the two apart ask this as well.
bool EndsInSeparator(std::string_view name) { return !name.empty() && IsSeparator(name.back()); }

// Takes off one NUL at most. A NUL left inside the name makes SplitName refuse it with
// kBadFileName.
std::string_view WithoutNul(std::string_view text) {
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

// Whether a last component names an entry by its own spelling (not the
// start directory, "." or "..").
bool NamesEntry(std::string_view last) { return !last.empty() && last != "." && last != ".."; }

// The attribute bits of a directory entry.
constexpr int kReadOnlyAttribute = 0x01;
constexpr int kArchiveAttribute = 0x20;
// An entry counts its years from 1900; its date shows the last two digits.
constexpr int kEntryYearBase = 1900;
// Also the upper bound for AddTwoDigits and IsTwoDigits: 99 still fits in two digits, 100 does
// not.
constexpr int kYearsShown = 100;

// Adds a number of 0 to 99 as two digits; others as printf's "%02d" has
// them.
void AddTwoDigits(std::string& out, int value) {
  // The two pushes below hold only for 0 to 99. Outside that range the text grows as needed: 100
  // gives "100" and -5 gives "-5".
  if (value < 0 || value >= kYearsShown) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    out += text;
    return;
  }
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// Two numbers as AddTwoDigits has them, with a separator between, or three.
void AddJoinedTwoDigits(std::string& out, char separator, std::initializer_list<int> values) {
  bool first = true;
  for (const int value : values) {
    if (!first) out.push_back(separator);
    first = false;
    AddTwoDigits(out, value);
  }
}

// Whether AddTwoDigits gives a value as two digits of its own.
bool IsTwoDigits(int value) { return value >= 0 && value < kYearsShown; }

// The bytes of AddTwoDigits for a value that IsTwoDigits takes.
char TensDigit(int value) { return static_cast<char>('0' + value / 10); }
char OnesDigit(int value) { return static_cast<char>('0' + value % 10); }

}  // namespace

// A file's time shows its parts as two digits each, added at once.
void AddEntryDateText(std::string& out, const DosDateTime& local) {
  // 2024 gives 124 and then 24; 1999 gives 99. A year before 1900 stays negative, since the C++
  // remainder takes the sign of the dividend: 1895 gives -5, which the test below sends to the
  // slower path.
  const int year = (local.year - kEntryYearBase) % kYearsShown;
  // TensDigit and OnesDigit give real digits only for 0 to 99, so one part outside that range
  // sends the whole date through AddJoinedTwoDigits. For values in range both paths give the same
  // text, such as "03/07/24" for 7 March 2024.
  if (!IsTwoDigits(local.month) || !IsTwoDigits(local.day) || !IsTwoDigits(year)) {
    AddJoinedTwoDigits(out, '/', {local.month, local.day, year});
    return;
  }
  const std::array<char, 8> text = {TensDigit(local.month), OnesDigit(local.month), '/',
                                    TensDigit(local.day),   OnesDigit(local.day),   '/',
                                    TensDigit(year),        OnesDigit(year)};
  // The array has no closing NUL, so its length has to be passed along.
  out.append(text.data(), text.size());
}

void AddEntryTimeText(std::string& out, const DosDateTime& local) {
  if (!IsTwoDigits(local.hour) || !IsTwoDigits(local.minute)) {
    AddJoinedTwoDigits(out, ':', {local.hour, local.minute});
    return;
  }
  const std::array<char, 5> text = {TensDigit(local.hour), OnesDigit(local.hour), ':', TensDigit(local.minute),
                                    OnesDigit(local.minute)};
  out.append(text.data(), text.size());
}

std::string EntryDateText(const DosDateTime& local) {
  std::string text;
  AddEntryDateText(text, local);
  return text;
}

std::string EntryTimeText(const DosDateTime& local) {
  std::string text;
  AddEntryTimeText(text, local);
  return text;
}

namespace {
constexpr std::string_view kTemporaryPrefix = ".quorvane-";
constexpr std::string_view kTemporarySuffix = ".tmp";
}  // namespace

// "A.QVL" and process 123 give ".quorvane-A.QVL.123.tmp". IsReplacementTemporaryName takes this
// form apart again, so the two must change together.
std::string ReplacementTemporaryName(std::string_view final_name, long long process_id) {
  return std::string(kTemporaryPrefix) + std::string(final_name) + "." + std::to_string(process_id) +
         std::string(kTemporarySuffix);
}

// Works inward from both ends: ".quorvane-A.QVL.123.tmp" loses prefix and suffix, and "A.QVL.123"
// is cut at its last point into "A.QVL" and "123". Cutting at the last point lets the final name
// hold points of its own.
bool IsReplacementTemporaryName(std::string_view name, std::string_view final_name) {
  // The prefix ends in "-", which the suffix does not contain, so the two cannot overlap in a
  // short name and both removals below stay within its length.
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  // What is left is the final name, a point and the process id's digits.
  const std::size_t point = name.rfind('.');
  // Refuses a rest without a point, with no final name before it, or with no digits after it.
  if (point == std::string_view::npos || point == 0 || point + 1 == name.size()) return false;
  const std::string_view digits = name.substr(point + 1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  // The final name is compared byte for byte, so one in another letter case does not match.
  return final_name.empty() || name.substr(0, point) == final_name;
}

// Members are set in the order the class declares them, not the order written here.
// working_directory_ and root_ are made from host_directory_, so it must stay declared before
// them. Copies of the object share one name index through shared_.
DosFiles::DosFiles(host::FileSystem& file_system, std::string_view host_directory)
    : file_system_(&file_system),
      host_directory_(host::WithoutTrailingSeparators(host_directory)),
      working_directory_(host_directory_),
      root_(host::RootOf(host_directory_)),
      shared_(std::make_shared<Shared>(file_system)) {}

DosFiles::DosFiles(const std::string& host_directory)
    : DosFiles(host::RealFileSystem(), std::string_view(host_directory)) {}

// Only working_directory_ becomes relative. host_directory_ and root_ keep what the path gave at
// this call, so a name that begins with a separator is still resolved from the root.
DosFiles DosFiles::ForProcess(host::FileSystem& file_system) {
  DosFiles files(file_system, file_system.CurrentDirectory());
  // A hub directory renamed or swapped while the run works must not send
  // the run's later files to another directory: names are resolved from
  // the directory the process works in, never from its path.
  files.working_directory_ = kProcessDirectory;
  return files;
}

std::string DosFiles::CurrentDrive() const { return host::DriveOf(host_directory_); }

std::string DosFiles::CurrentDirectory() const {
  std::string directory(host::PathBelowRoot(host_directory_));
  std::replace_if(directory.begin(), directory.end(), host::IsPathSeparator, '\\');
  return directory;
}

// Compares the identities of what the two paths lead to, not the paths, so a new directory put
// under the old name is told apart. Without ForProcess both paths are the same, and the result is
// false only when that path is gone or is no directory.
bool DosFiles::StillInStartDirectory() const {
  const std::optional<host::FileInfo> start = file_system_->Stat(host_directory_);
  const std::optional<host::FileInfo> working = file_system_->Stat(working_directory_);
  return start && working && start->kind == host::FileKind::kDirectory && start->identity == working->identity;
}

// Works on the text alone, apart from asking the host for a drive's root; whether the components
// exist is left to ResolveDirectory and FindIn. The views point into name, which must therefore
// outlive the result. "a\b\c.txt" gives directories "a\b\" and last "c.txt"; "\" gives the root as
// start and both views empty.
DosFiles::Split DosFiles::SplitName(std::string_view name) const {
  Split split;
  // Returns with the default error, kBadFileName, as does a character before the colon that is no
  // letter.
  if (name.empty() || name.find('\0') != std::string_view::npos) return split;
  std::string_view rest = name;
  bool other_drive = false;
  // A name on another drive than the current one begins at that drive's
  // root, with or without a backslash.
  if (rest.size() >= 2 && rest[1] == ':') {
    const char drive = UpperCaseByte(rest[0]);
    if (drive < 'A' || drive > 'Z') return split;
    std::optional<std::string> drive_root = host::DriveRoot(drive);
    if (!drive_root) {
      split.error = DosError::kPathNotFound;
      return split;
    }
    // The current drive's own letter changes nothing: with "C:" current, "c:x" begins in the
    // working directory and "c:\x" at root_, just as "x" and "\x" do.
    other_drive = !EqualIgnoringCase(std::string(1, drive) + ":", CurrentDrive());
    if (other_drive) split.start = std::move(*drive_root);
    rest.remove_prefix(2);
  }
  if (!other_drive) {
    const bool from_root = !rest.empty() && IsSeparator(rest[0]);
    split.start = from_root ? root_ : working_directory_;
  }
  // Two scans from the right: the first passes over trailing separators, the second finds where
  // the last component begins. For "a\b\" they stop at 3 and 2, giving last "b" and directories
  // "a\".
  std::size_t end = rest.size();
  while (end > 0 && IsSeparator(rest[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && !IsSeparator(rest[begin - 1])) --begin;
  split.last = rest.substr(begin, end - begin);
  split.directories = rest.substr(0, begin);
  split.ok = true;
  return split;
}

template <typename Wanted>
std::optional<DosFiles::Found> DosFiles::FindIn(const std::string& directory, std::string_view last,
                                                Wanted wanted) const {
  Found found;
  const std::optional<std::string> spelling = shared_->index.Find(directory, last, [&](const std::string& candidate) {
    const std::string path = host::JoinPath(directory, candidate);
    // A link that leads nowhere (or round in a loop) is still there.
    std::optional<host::FileInfo> info = file_system_->Stat(path);
    if (!info) info = file_system_->StatLink(path);
    // kMissing says that nothing stands under the candidate's name; kPassed says that something
    // does, but not of the kind wanted.
    if (!info) return Look::kMissing;
    if (!wanted(*info)) return Look::kPassed;
    found.info = *info;
    return Look::kTaken;
  });
  if (!spelling) return std::nullopt;
  found.path = StoredPath(directory, *spelling, last);
  return found;
}

std::string DosFiles::HostPathShown(std::string_view path) const {
  if (path == working_directory_) return host_directory_;
  // With "/hub" as the start path, "./x.txt" is shown as "/hub/x.txt". A path that climbs out,
  // such as "../x.txt", has a point in second place and is returned unchanged.
  if (working_directory_ == kProcessDirectory && path.size() > 2 && path[0] == '.' && host::IsPathSeparator(path[1])) {
    return host::JoinPath(host_directory_, path.substr(2));
  }
  return std::string(path);
}

// Only a spelling equal to the one asked needs the extra question: asked for "report.txt", such a
// host opens a file stored as "REPORT.TXT" without saying so. A spelling that differs from the one
// asked is kept as it is.
std::string DosFiles::StoredPath(const std::string& directory, const std::string& spelling,
                                 std::string_view asked) const {
  std::string path = host::JoinPath(directory, spelling);
  // A host whose names ignore letter case finds the name as asked; the
  // directory tells how it is stored.
  if (spelling == asked) path = host::JoinPath(directory, file_system_->StoredName(path));
  return path;
}

// Each component is looked up in the directory found for those before it, so path carries their
// letter case as stored. "." and ".." are joined on without a lookup. With no components the start
// directory is returned, and it is not checked to exist.
HostName DosFiles::ResolveDirectory(const Split& split) const {
  HostName result;
  std::string path = split.start;
  const std::string_view directories = split.directories;
  for (std::size_t at = 0; at < directories.size();) {
    std::size_t end = at;
    while (end < directories.size() && !IsSeparator(directories[end])) ++end;
    const std::string_view component = directories.substr(at, end - at);
    at = end + 1;
    // Leading or doubled separators give empty components: "\a\\b\" walks just "a" and "b".
    if (component.empty()) continue;
    if (!NamesEntry(component)) {
      path = host::JoinPath(path, component);
      continue;
    }
    // A file standing where a directory is needed is passed over, so it ends in kPathNotFound just
    // as a missing name does.
    const std::optional<Found> found =
        FindIn(path, component, [](const host::FileInfo& info) { return info.kind == host::FileKind::kDirectory; });
    if (!found) {
      result.error = DosError::kPathNotFound;
      return result;
    }
    path = found->path;
  }
  result.ok = true;
  result.path = path;
  return result;
}

// The error field means something only when ok is false; results that succeed carry a filler
// there. Entries of any kind are accepted, so callers that need an ordinary file must check for it
// themselves.
HostName DosFiles::ResolveExisting(std::string_view name) const {
  const Split split = SplitName(WithoutNul(name));
  if (!split.ok) return HostName{false, split.error, {}};
  HostName directory = ResolveDirectory(split);
  // An empty last component means the name was only a root or a drive, and the start directory
  // itself is the answer.
  if (!directory.ok || split.last.empty()) return directory;
  if (!NamesEntry(split.last))
    return HostName{true, DosError::kFileNotFound, host::JoinPath(directory.path, split.last)};
  const std::optional<Found> found = FindIn(directory.path, split.last, [](const host::FileInfo&) { return true; });
  if (!found) return HostName{false, DosError::kFileNotFound, {}};
  return HostName{true, DosError::kFileNotFound, found->path};
}

HostName DosFiles::ResolveForCreate(std::string_view name) const {
  // Without the separator test "sub\" would be taken as a file named "sub", since SplitName drops
  // the separator.
  if (EndsInSeparator(name) || HasWildcard(name)) return HostName{false, DosError::kBadFileName, {}};
  const Split split = SplitName(name);
  if (!split.ok) return HostName{false, split.error, {}};
  if (split.last.empty()) return HostName{false, DosError::kBadFileName, {}};
  HostName directory = ResolveDirectory(split);
  if (!directory.ok) return directory;
  if (NamesEntry(split.last)) {
    // Takes any kind of entry, so the path returned may be that of a directory; ok promises a
    // place for the name, not that a file can be written there.
    const std::optional<Found> found = FindIn(directory.path, split.last, [](const host::FileInfo&) { return true; });
    if (found) return HostName{true, DosError::kFileNotFound, found->path};
  }
  return HostName{true, DosError::kFileNotFound, host::JoinPath(directory.path, split.last)};
}

std::vector<FoundFile> DosFiles::SpellingsOf(std::string_view name) const {
  const FoundFile first = Search(name);
  if (!first.found()) return {};
  std::vector<FoundFile> spellings = {first};
  for (FoundFile& other : SpellingsBeside(first.path)) spellings.push_back(std::move(other));
  return spellings;
}

std::vector<FoundFile> DosFiles::SpellingsBeside(const std::string& host_path) const {
  const std::string directory = host::ParentPath(host_path);
  // The index is asked only after a listing of this batch: a directory whose
  // names were all found as written has none, and one from an earlier batch
  // may miss a spelling that came since.
  (void)shared_->index.Names(directory);
  std::vector<FoundFile> others;
  for (const std::string& other : shared_->index.OtherSpellings(directory, host::LastPathComponent(host_path))) {
    const std::string path = host::JoinPath(directory, other);
    const std::optional<host::FileInfo> info = file_system_->Stat(path);
    // The index knows names only, so each is looked at again: a directory under another spelling,
    // or one gone since the listing, is left out.
    if (info && info->kind == host::FileKind::kOrdinary) {
      others.push_back(FoundFile{.search = FileSearch::kFound, .path = path, .info = *info});
    }
  }
  return others;
}

// Goes from split to directory to last component, and the step that fails picks the result: a
// missing drive or directory gives kNoDirectory, a name SplitName refuses otherwise gives kNoFile,
// and a directory without a fitting entry gives kNoMatch.
FoundFile DosFiles::Search(std::string_view pattern, int attribute_mask) const {
  FoundFile result;
  const Split split = SplitName(pattern);
  if (!split.ok) {
    result.search = split.error == DosError::kPathNotFound ? FileSearch::kNoDirectory : FileSearch::kNoFile;
    return result;
  }
  if (split.last.empty() || EndsInSeparator(pattern)) return result;
  const HostName directory = ResolveDirectory(split);
  if (!directory.ok) {
    result.search = FileSearch::kNoDirectory;
    return result;
  }
  // The mask widens the search and never narrows it: ordinary files match whatever it holds, 0x10
  // adds directories and 0x02 adds names beginning with a point. Other bits have no effect here.
  const bool want_directories = (attribute_mask & kDirectoryAttribute) != 0;
  const bool want_hidden = (attribute_mask & kHiddenAttribute) != 0;
  auto wanted = [&](const host::FileInfo& info) {
    return info.kind == host::FileKind::kOrdinary || (want_directories && info.kind == host::FileKind::kDirectory);
  };
  result.search = FileSearch::kNoMatch;
  const std::string_view last = split.last;
  if (!HasWildcard(last)) {
    // "." and ".." and hidden names are found only when asked for.
    if (!NamesEntry(last) || (last[0] == '.' && !want_hidden)) return result;
    if (std::optional<Found> found = FindIn(directory.path, last, wanted)) {
      result.search = FileSearch::kFound;
      result.path = std::move(found->path);
      result.info = found->info;
    }
    return result;
  }
  host::FileInfo info;
  const std::optional<std::string> name =
      shared_->index.FindMatch(directory.path, last, want_hidden, [&](const std::string& candidate) {
        // Only Stat is asked, so a link that leads nowhere counts as missing for a wildcard, while
        // FindIn also looks at the link itself.
        const std::optional<host::FileInfo> looked = file_system_->Stat(host::JoinPath(directory.path, candidate));
        if (!looked) return Look::kMissing;
        if (!wanted(*looked)) return Look::kPassed;
        info = *looked;
        return Look::kTaken;
      });
  if (name) {
    result.search = FileSearch::kFound;
    result.path = host::JoinPath(directory.path, *name);
    result.info = info;
  }
  return result;
}

bool DosFiles::Exists(std::string_view name) const { return !name.empty() && ResolveExisting(name).ok; }

int DosFiles::FileMissing(std::string_view path) const { return Exists(WithoutNul(path)) ? 0 : -1; }

// entry is written only once a file is found; with any other code it keeps what the caller had in
// it.
int DosFiles::FindFirstFile(DirectoryEntry& entry, std::string_view pattern, int attribute_mask, Clock& clock) const {
  // A pattern that is just the NUL passes this test, becomes empty, is refused by SplitName and so
  // ends as kSearchFileNotFound.
  if (pattern.empty() || pattern.back() != '\0') return kSearchNotMade;
  pattern.remove_suffix(1);
  const FoundFile found = Search(pattern, attribute_mask);
  switch (found.search) {
    case FileSearch::kNoMatch:
      return kSearchNoMoreFiles;
    case FileSearch::kNoDirectory:
      return kSearchPathNotFound;
    case FileSearch::kNoFile:
      return kSearchFileNotFound;
    case FileSearch::kFound:
      break;
  }
  const DosDateTime local = clock.LocalTimeOf(found.info.modified);
  entry.name = std::string(host::LastPathComponent(found.path));
  entry.date_text = EntryDateText(local);
  entry.time_text = EntryTimeText(local);
  // The entry holds 32 bits of the size, so it is kept modulo 2^32: 4,294,967,297 bytes show as 1.
  entry.size = static_cast<std::uint32_t>(found.info.size);
  // The kind sets one bit and the read-only bit is added to it: a file that cannot be written has
  // 0x21, a writable directory 0x10.
  entry.attribute = found.info.kind == host::FileKind::kDirectory ? kDirectoryAttribute : kArchiveAttribute;
  if (!file_system_->Writable(found.path)) entry.attribute |= kReadOnlyAttribute;
  entry.month = local.month;
  entry.day = local.day;
  // Not cut to two digits as in date_text: 2024 is 124 here and "24" there.
  entry.year = local.year - kEntryYearBase;
  entry.hour = local.hour;
  entry.minute = local.minute;
  return kSearchFound;
}

void DosFiles::DeleteFiles(std::string_view pattern) const {
  pattern = WithoutNul(pattern);
  const std::string subject(pattern);
  const Split split = SplitName(pattern);
  if (!split.ok) throw RunError(split.error, subject);
  if (split.last.empty() || EndsInSeparator(pattern)) throw RunError(DosError::kFileNotFound, subject);
  const HostName directory = ResolveDirectory(split);
  if (!directory.ok) throw RunError(directory.error, subject);
  if (!HasWildcard(split.last)) {
    // A plain name deletes the one file it resolves to (an exact match
    // winning), never its namesakes in other letter cases.
    const HostName existing = ResolveExisting(pattern);
    // A directory of that name is reported as not found, never removed.
    if (!existing.ok || !file_system_->IsOrdinaryFile(existing.path)) throw RunError(DosError::kFileNotFound, subject);
    if (const std::optional<DosError> refused = RemoveFile(existing.path)) throw RunError(*refused, subject);
    return;
  }
  // The whole list is made before the first removal, so deleting cannot disturb the listing, and a
  // pattern without a match is reported with nothing touched.
  std::vector<std::string> doomed;
  for (const std::string& name : file_system_->ListDirectory(directory.path)) {
    // Keeps names beginning with a point, and with them the temporary files of replacements, out
    // of reach of every wildcard, even ".*".
    if (name[0] == '.') continue;
    std::string path = host::JoinPath(directory.path, name);
    if (DosPatternMatches(split.last, name) && file_system_->IsOrdinaryFile(path)) doomed.push_back(path);
  }
  if (doomed.empty()) throw RunError(DosError::kFileNotFound, subject);
  for (const std::string& path : doomed) {
    // The first refusal ends the work; files removed before it stay removed.
    if (const std::optional<DosError> refused = RemoveFile(path)) throw RunError(*refused, subject);
  }
}

std::optional<DosError> DosFiles::RemoveFile(const std::string& path) const {
  const host::FileStatus removed = file_system_->Remove(path);
  if (!removed.ok()) return host::ToDosError(removed.error(), DosError::kFileNotFound);
  // Told only after the removal succeeded; earlier, a refused removal would have the index told
  // that a file still there was gone.
  NoteRemoved(path);
  return std::nullopt;
}

// A directory is listed at most once in a batch, so a file made after that listing has to be
// reported to the index here.
void DosFiles::NoteAdded(const std::string& path) const {
  shared_->index.Added(host::ParentPath(path), host::LastPathComponent(path));
}

void DosFiles::NoteRemoved(const std::string& path) const {
  shared_->index.Removed(host::ParentPath(path), host::LastPathComponent(path));
}

}  // namespace quorvane
