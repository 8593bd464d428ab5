// Files by DOS name on a case-sensitive host file system.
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

// DOS matching within one field: "*" matches the rest of the field, "?" one
// byte or the end of the field.
bool FieldMatches(std::string_view pattern, std::string_view field) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
    if (pattern[i] == '?') {
      if (j < field.size()) ++j;
    } else if (j < field.size() && UpperCaseByte(pattern[i]) == UpperCaseByte(field[j])) {
      ++j;
    } else {
      return false;
    }
  }
  return j == field.size();
}

// A name's base and extension, the point between them left out.
struct NameParts {
  std::string_view base;
  std::string_view extension;
};

NameParts SplitExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {.base = name, .extension = {}};
  return {.base = name.substr(0, dot), .extension = name.substr(dot + 1)};
}

// The folded forms (UpperCase) of every name that a name without wildcards
// matches as a pattern: the name itself, and when it has no extension, the
// name with and without a point at its end.
std::vector<std::string> FoldedSpellings(std::string_view name) {
  const NameParts parts = SplitExtension(name);
  if (!parts.extension.empty()) return {UpperCase(name)};
  const std::string base = UpperCase(parts.base);
  return {base, base + "."};
}

std::string_view WithoutNul(std::string_view text) {
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

// The attribute bits of a directory entry.
constexpr int kReadOnlyAttribute = 0x01;
constexpr int kHiddenAttribute = 0x02;
constexpr int kDirectoryAttribute = 0x10;
constexpr int kArchiveAttribute = 0x20;
// An entry counts its years from 1900; its date shows the last two digits.
constexpr int kEntryYearBase = 1900;
constexpr int kYearsShown = 100;

// Adds a number of 0 to 99 as two digits; others as printf's "%02d" has
// them.
void AddTwoDigits(std::string& out, int value) {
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

// The bytes that make a name more than a plain name in the current
// directory: a drive's colon, a separator, a pattern character, and the NUL
// that SplitName refuses; one look each in a table.
constexpr std::array<bool, 256> kPlainNameSpecial = [] {
  std::array<bool, 256> special{};
  for (const char c : std::string_view(":\\/*?\0", 6)) special[static_cast<unsigned char>(c)] = true;
  return special;
}();

bool IsPlainNameSpecial(char c) { return kPlainNameSpecial[static_cast<unsigned char>(c)]; }

bool EndsInSeparator(std::string_view name) { return !name.empty() && IsSeparator(name.back()); }

// What a path is, links followed: what a look at the name itself found when
// that was no link, else what the host says now.
std::optional<host::FileInfo> Followed(host::FileSystem& file_system, const std::string& path,
                                       const std::optional<host::FileInfo>& looked) {
  if (looked && looked->kind != host::FileKind::kSymbolicLink) return looked;
  return file_system.Stat(path);
}

bool IsDirectoryKind(const std::optional<host::FileInfo>& info) {
  return info && info->kind == host::FileKind::kDirectory;
}

// The names of a listing whose folded form is one of folded_forms, all of
// them when there are none, in the listing's order.
std::vector<std::string_view> Candidates(const DirectoryListing& listing,
                                         const std::vector<std::string>& folded_forms) {
  if (!folded_forms.empty()) return listing.FoldedTo(folded_forms);
  return {listing.names().begin(), listing.names().end()};
}

// A directory that has just changed is looked at spelling by spelling, not
// listed, while a name has no more spellings in other letter cases than
// this: a report file's name holds the three letters of its extension.
constexpr std::size_t kMostSpellings = 16;

// How many spellings the folded forms have (each ASCII letter in either
// case), or more than kMostSpellings.
std::size_t SpellingCount(const std::vector<std::string>& folded_forms) {
  std::size_t count = 0;
  for (const std::string& folded : folded_forms) {
    std::size_t spellings = 1;
    for (const char c : folded) {
      if (LowerCaseByte(c) != c) spellings *= 2;
      if (spellings > kMostSpellings) return kMostSpellings + 1;
    }
    count += spellings;
  }
  return count;
}

// Every spelling of the folded forms, in bytewise order.
std::vector<std::string> SpellingsOf(const std::vector<std::string>& folded_forms) {
  std::vector<std::string> spellings;
  for (const std::string& folded : folded_forms) {
    const std::size_t first = spellings.size();
    spellings.push_back(folded);
    for (std::size_t i = 0; i < folded.size(); ++i) {
      if (LowerCaseByte(folded[i]) == folded[i]) continue;
      const std::size_t so_far = spellings.size();
      for (std::size_t j = first; j < so_far; ++j) {
        std::string other = spellings[j];
        other[i] = LowerCaseByte(other[i]);
        spellings.push_back(std::move(other));
      }
    }
  }
  std::sort(spellings.begin(), spellings.end());
  spellings.erase(std::unique(spellings.begin(), spellings.end()), spellings.end());
  return spellings;
}

// The low kBytes bytes of value, the lowest first.
template <int kBytes>
void PutLittleEndian(std::string& out, unsigned long value) {
  for (int i = 0; i < kBytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string DirectoryEntry::Bytes() const {
  std::string out = name.substr(0, 12);
  out.resize(12, ' ');
  out += date_text.substr(0, 8);
  out.resize(20, ' ');
  out += time_text.substr(0, 5);
  out.resize(25, ' ');
  PutLittleEndian<4>(out, size);
  PutLittleEndian<2>(out, attribute);
  for (int v : {month, day, year, hour, minute}) PutLittleEndian<2>(out, static_cast<unsigned long>(v) & 0xFFFF);
  return out;
}

// A file's time shows its parts as two digits each, added at once.
void AddEntryDateText(std::string& out, const DosDateTime& local) {
  const int year = (local.year - kEntryYearBase) % kYearsShown;
  if (!IsTwoDigits(local.month) || !IsTwoDigits(local.day) || !IsTwoDigits(year)) {
    AddJoinedTwoDigits(out, '/', {local.month, local.day, year});
    return;
  }
  const std::array<char, 8> text = {TensDigit(local.month), OnesDigit(local.month), '/', TensDigit(local.day),
                                    OnesDigit(local.day),   '/',                    TensDigit(year), OnesDigit(year)};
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

bool DosPatternMatches(std::string_view pattern, std::string_view name) {
  const NameParts pattern_parts = SplitExtension(pattern);
  const NameParts name_parts = SplitExtension(name);
  return FieldMatches(pattern_parts.base, name_parts.base) &&
         FieldMatches(pattern_parts.extension, name_parts.extension);
}

bool HasWildcard(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c == '*' || c == '?'; });
}

namespace {
constexpr std::string_view kTemporaryPrefix = ".quorvane-";
constexpr std::string_view kTemporarySuffix = ".tmp";
}  // namespace

std::string ReplacementTemporaryName(std::string_view final_name, long long process_id) {
  return std::string(kTemporaryPrefix) + std::string(final_name) + "." + std::to_string(process_id) +
         std::string(kTemporarySuffix);
}

bool IsReplacementTemporaryName(std::string_view name, std::string_view final_name) {
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(kTemporaryPrefix.size());
  name.remove_suffix(kTemporarySuffix.size());
  // What is left is the final name, a point and the process id's digits.
  const std::size_t point = name.rfind('.');
  if (point == std::string_view::npos || point == 0 || point + 1 == name.size()) return false;
  const std::string_view digits = name.substr(point + 1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return final_name.empty() || name.substr(0, point) == final_name;
}

DosFiles::DosFiles(host::FileSystem& file_system, std::string_view host_directory)
    : file_system_(&file_system),
      host_directory_(host::WithoutTrailingSeparators(host_directory)),
      root_(host::RootOf(host_directory_)),
      listings_(std::make_shared<DirectoryListings>(file_system)),
      temporaries_cleared_(std::make_shared<std::atomic<bool>>(false)) {}

DosFiles::DosFiles(const std::string& host_directory)
    : DosFiles(host::RealFileSystem(), std::string_view(host_directory)) {}

DosFiles DosFiles::ForProcess() {
  host::FileSystem& file_system = host::RealFileSystem();
  return DosFiles(file_system, file_system.CurrentDirectory());
}

std::string DosFiles::CurrentDrive() const { return host::DriveOf(host_directory_); }

std::string DosFiles::CurrentDirectory() const {
  std::string directory(host::PathBelowRoot(host_directory_));
  std::replace_if(directory.begin(), directory.end(), host::IsPathSeparator, '\\');
  return directory;
}

DosFiles::Split DosFiles::SplitName(std::string_view name) const {
  Split split;
  if (name.empty() || name.find('\0') != std::string_view::npos) return split;
  std::string_view rest = name;
  // A name on another drive than the current one begins at that drive's
  // root, with or without a backslash.
  if (rest.size() >= 2 && rest[1] == ':') {
    char drive = UpperCaseByte(rest[0]);
    if (drive < 'A' || drive > 'Z') return split;
    std::optional<std::string> drive_root = host::DriveRoot(drive);
    if (!drive_root) {
      split.error = DosError::kPathNotFound;
      return split;
    }
    split.on_other_drive = !EqualIgnoringCase(std::string(1, drive) + ":", CurrentDrive());
    if (split.on_other_drive) split.other_root = std::move(*drive_root);
    rest.remove_prefix(2);
  }
  const bool from_root = !rest.empty() && IsSeparator(rest[0]);
  split.current_start = from_root ? std::string_view(root_) : std::string_view(host_directory_);
  std::size_t end = rest.size();
  while (end > 0 && IsSeparator(rest[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && !IsSeparator(rest[begin - 1])) --begin;
  split.last = rest.substr(begin, end - begin);
  split.directories = rest.substr(0, begin);
  split.ok = true;
  return split;
}

HostName DosFiles::ResolveDirectory(const Split& split) const {
  HostName result;
  std::string path(split.start());
  const std::string_view directories = split.directories;
  for (std::size_t at = 0; at < directories.size();) {
    std::size_t end = at;
    while (end < directories.size() && !IsSeparator(directories[end])) ++end;
    const std::string component(directories.substr(at, end - at));
    at = end + 1;
    if (component.empty()) continue;
    std::string exact = host::JoinPath(path, component);
    if (component == "." || component == "..") {
      path = exact;
      continue;
    }
    if (file_system_->IsDirectory(exact)) {
      path = host::JoinPath(path, file_system_->StoredName(exact));
      continue;
    }
    const std::optional<std::string> entry =
        FirstListed(path, {UpperCase(component)}, [&](const std::string& name, const Looked& looked) {
          return EqualIgnoringCase(name, component) &&
                 IsDirectoryKind(Followed(*file_system_, host::JoinPath(path, name), looked));
        });
    if (!entry) {
      result.error = DosError::kPathNotFound;
      return result;
    }
    path = host::JoinPath(path, *entry);
  }
  result.ok = true;
  result.path = path;
  return result;
}

DosFiles::Walked DosFiles::Walk(std::string_view name) const {
  Walked walked;
  const Split split = SplitName(WithoutNul(name));
  if (!split.ok) {
    walked.directory.error = split.error;
    return walked;
  }
  if (split.last.empty()) {
    walked.directory = HostName{true, DosError::kFileNotFound, std::string(split.start())};
    return walked;
  }
  walked.directory = ResolveDirectory(split);
  walked.last = split.last;
  return walked;
}

HostName DosFiles::ResolveExisting(std::string_view name) const { return ResolveWalked(Walk(name), false); }

HostName DosFiles::ResolveWalked(const Walked& walked, bool exact_missing) const {
  if (!walked.directory.ok || walked.last.empty()) return walked.directory;
  const std::string& directory = walked.directory.path;
  const std::string& last = walked.last;
  std::string exact = host::JoinPath(directory, last);
  if (!NamesEntry(last)) return HostName{true, DosError::kFileNotFound, exact};
  std::optional<DirectoryListings::Listed> without;
  if (!exact_missing) {
    without = ListingWithout(directory, last);
    if (!without && file_system_->Exists(exact)) {
      return HostName{true, DosError::kFileNotFound, host::JoinPath(directory, file_system_->StoredName(exact))};
    }
  }
  const std::optional<std::string> entry = FirstListed(
      directory, {UpperCase(last)},
      [&](const std::string& name, const Looked&) { return EqualIgnoringCase(name, last); },
      without ? &*without : nullptr);
  if (!entry) return HostName{false, DosError::kFileNotFound, {}};
  return HostName{true, DosError::kFileNotFound, host::JoinPath(directory, *entry)};
}

std::optional<DirectoryListings::Listed> DosFiles::ListingWithout(const std::string& directory,
                                                                  std::string_view name) const {
  const std::shared_ptr<const DirectoryListing> latest = listings_->Latest(directory);
  if (!latest || latest->Has(name)) return std::nullopt;
  DirectoryListings::Listed listed = listings_->Valid(directory);
  // Another lookup may have listed the directory meanwhile.
  if (!listed.listing || (listed.listing != latest && listed.listing->Has(name))) return std::nullopt;
  return listed;
}

std::optional<std::string> DosFiles::FirstListed(const std::string& directory,
                                                 const std::vector<std::string>& folded_forms,
                                                 const std::function<bool(const std::string&, const Looked&)>& accept,
                                                 const DirectoryListings::Listed* first_listed) const {
  // A listing made while the directory shows no settled stamp would serve
  // this lookup alone: for a name with few spellings, looking at each costs
  // far less than listing a directory of thousands of names.
  const DirectoryListings::Unstamped unstamped = !folded_forms.empty() && SpellingCount(folded_forms) <= kMostSpellings
                                                     ? DirectoryListings::Unstamped::kSkip
                                                     : DirectoryListings::Unstamped::kList;
  for (const bool anew : {false, true}) {
    const DirectoryListings::Listed listed =
        !anew && first_listed != nullptr ? *first_listed : listings_->Of(directory, anew, unstamped);
    if (!listed.listing) return FirstSpelled(directory, folded_forms, accept);
    const std::vector<std::string_view> candidates = Candidates(*listed.listing, folded_forms);
    bool gone = false;
    for (const std::string_view candidate : candidates) {
      std::string name(candidate);
      Looked looked;
      if (listed.kept) {
        looked = file_system_->StatLink(host::JoinPath(directory, name));
        if (!looked) {
          gone = true;
          break;
        }
      }
      if (accept(name, looked)) return name;
    }
    if (!gone) break;
  }
  return std::nullopt;
}

std::optional<std::string> DosFiles::FirstSpelled(
    const std::string& directory, const std::vector<std::string>& folded_forms,
    const std::function<bool(const std::string&, const Looked&)>& accept) const {
  for (const std::string& name : SpellingsOf(folded_forms)) {
    const Looked looked = file_system_->StatLink(host::JoinPath(directory, name));
    if (looked && accept(name, looked)) return name;
  }
  return std::nullopt;
}

HostName DosFiles::ResolveForCreate(std::string_view name) const {
  if (EndsInSeparator(name) || HasWildcard(name)) return HostName{false, DosError::kBadFileName, {}};
  Split split = SplitName(name);
  if (!split.ok) return HostName{false, split.error, {}};
  if (split.last.empty()) return HostName{false, DosError::kBadFileName, {}};
  HostName existing = ResolveExisting(name);
  if (existing.ok) return existing;
  HostName directory = ResolveDirectory(split);
  if (!directory.ok) return directory;
  return HostName{true, DosError::kFileNotFound, host::JoinPath(directory.path, split.last)};
}

DirectoryListings::Listed DosFiles::ListCurrentDirectory() const { return listings_->Of(host_directory_, false); }

HostName DosFiles::ResolveForCreateFrom(std::string_view name, const DirectoryListings::Listed& listed) const {
  const std::optional<std::string_view> plain = ListedLast(name);
  if (!listed.listing || !plain) return ResolveForCreate(name);
  const std::string_view last = *plain;
  const std::vector<std::string_view> spellings = listed.listing->FoldedTo({UpperCase(last)});
  if (spellings.size() > 1) return ResolveForCreate(name);
  std::string path = host::JoinPath(host_directory_, spellings.empty() ? last : spellings.front());
  // A kept listing may offer a name that went since: the name's own lookup
  // has the last word then.
  if (!spellings.empty() && listed.kept && !file_system_->StatLink(path)) return ResolveForCreate(name);
  return HostName{true, DosError::kFileNotFound, std::move(path)};
}

int DosFiles::FileMissing(std::string_view path) const {
  path = WithoutNul(path);
  if (path.empty()) return -1;
  return ResolveExisting(path).ok ? 0 : -1;
}

int DosFiles::FindFirst(DirectoryEntry& entry, std::string_view pattern, int attribute_mask,
                        bool with_attribute) const {
  std::string path;
  host::FileInfo info;
  const int code = SearchFirst(pattern, attribute_mask, false, path, info);
  if (code == kSearchFound) FillEntry(path, info, with_attribute, entry);
  return code;
}

int DosFiles::FindFirstFile(DirectoryEntry& entry, std::string_view pattern, int attribute_mask) const {
  return FindFirst(entry, pattern, attribute_mask, true);
}

int DosFiles::FindFirstFileTimes(DirectoryEntry& entry, std::string_view pattern, int attribute_mask) const {
  return FindFirst(entry, pattern, attribute_mask, false);
}

std::vector<int> DosFiles::FindFilesTimes(const std::vector<std::string>& names, std::vector<DirectoryEntry>& entries,
                                          std::vector<host::FileIdentity>* identities) const {
  std::vector<std::string> spellings;
  const std::vector<FileTime> times = FindFilesModified(names, &spellings);
  std::vector<int> codes(names.size(), -1);
  entries.assign(names.size(), DirectoryEntry{});
  if (identities != nullptr) identities->assign(names.size(), host::FileIdentity{});
  std::optional<std::pair<std::int64_t, DosDateTime>> last_local;
  for (std::size_t i = 0; i < names.size(); ++i) {
    codes[i] = times[i].code;
    if (!times[i].found()) continue;
    FillEntry(spellings[i], times[i].info, false, entries[i], &last_local);
    if (identities != nullptr) (*identities)[i] = times[i].info.identity;
  }
  return codes;
}

std::vector<FileTime> DosFiles::FindFilesModified(const std::vector<std::string>& names,
                                                  std::vector<std::string>* spellings) const {
  std::vector<FileTime> times(names.size());
  if (spellings != nullptr) spellings->assign(names.size(), std::string());
  // The last components of the names one listing can answer (empty for the
  // others), and where the run of such names ends, for each name.
  std::vector<std::string_view> lasts(names.size());
  std::vector<std::size_t> run_ends(names.size() + 1, names.size());
  for (std::size_t i = names.size(); i-- > 0;) {
    const std::optional<std::string_view> last = ListedLast(names[i]);
    if (last) lasts[i] = *last;
    run_ends[i] = last ? run_ends[i + 1] : i;
  }
  std::size_t next = 0;
  // A directory that has just changed has the next name searched by itself;
  // one that changed while the names were looked up, all that are left.
  bool changed = false;
  while (next < names.size()) {
    const std::size_t last = changed ? next : run_ends[next];
    if (last > next) {
      const ListedSearch search = ListedTimes(lasts, next, last, times, spellings);
      if (search == ListedSearch::kDone) {
        next = last;
        continue;
      }
      changed = search == ListedSearch::kChanged;
    }
    times[next] = FindFileModified(names[next], spellings != nullptr ? &(*spellings)[next] : nullptr);
    ++next;
  }
  return times;
}

FileTime DosFiles::FindFileModified(std::string_view name, std::string* spelling) const {
  std::string path;
  FileTime time;
  time.code = SearchFirst(std::string(name) + '\0', kOrdinaryFilesOnly, false, path, time.info);
  if (time.found() && spelling != nullptr) *spelling = std::string(host::LastPathComponent(path));
  return time;
}

std::optional<std::string_view> DosFiles::ListedLast(std::string_view name) const {
  // A name without a drive, a separator or a pattern character is its own
  // last component (the report files of a control file, as a rule).
  if (!name.empty() && name[0] != '.' &&
      std::none_of(name.begin(), name.end(), [](char c) { return IsPlainNameSpecial(c); })) {
    return name;
  }
  const Split split = SplitName(name);
  if (!split.ok || split.start() != host_directory_ ||
      split.directories.find_first_not_of("\\/") != std::string_view::npos || EndsInSeparator(name) ||
      !NamesEntry(split.last) || HasWildcard(name) || name[0] == '.') {
    return std::nullopt;
  }
  return split.last;
}

DosFiles::ListedSearch DosFiles::ListedTimes(const std::vector<std::string_view>& lasts, std::size_t first,
                                             std::size_t last, std::vector<FileTime>& times,
                                             std::vector<std::string>* spellings) const {
  const DirectoryListings::Listed listed = listings_->Of(host_directory_, false, DirectoryListings::Unstamped::kSkip);
  if (!listed.listing) return ListedSearch::kUnsettled;
  LookRoom room;
  room.path = host::JoinPath(host_directory_, {});
  room.directory_size = room.path.size();
  for (std::size_t i = first; i < last; ++i) {
    const std::optional<FileTime> time =
        ListedTime(*listed.listing, lasts[i], room, spellings != nullptr ? &(*spellings)[i] : nullptr);
    if (!time) return ListedSearch::kChanged;  // listed, and gone
    times[i] = *time;
  }
  // Unchanged since it was shown current: every answer held throughout.
  if (!listings_->StillCurrent(host_directory_, listed.listing)) return ListedSearch::kChanged;
  return ListedSearch::kDone;
}

std::optional<FileTime> DosFiles::ListedTime(const DirectoryListing& listing, std::string_view wanted, LookRoom& room,
                                             std::string* spelling) const {
  // The names a plain name matches are those of its folded form and, when
  // it has no extension, those of the form with a point at its end; none of
  // them begins with a point, since the name does not.
  const std::uint32_t form = listing.FirstOfForm(wanted);
  std::uint32_t dotted_form = 0;
  if (SplitExtension(wanted).extension.empty()) {
    room.dotted.assign(wanted);
    room.dotted.push_back('.');
    dotted_form = listing.FirstOfForm(room.dotted);
  }
  std::uint32_t exact = form;
  while (exact != 0 && listing.NameAt(exact) != wanted) exact = listing.NextOfForm(exact);
  std::string& path = room.path;
  FileTime time;
  time.code = kSearchNoMoreFiles;
  // The exact spelling first, then the others in the listing's order, as
  // the search of one name has them: the two forms' names are merged by
  // their places.
  std::uint32_t next = form;
  std::uint32_t next_dotted = dotted_form;
  for (std::uint32_t place = exact; place != 0 || next != 0 || next_dotted != 0; place = 0) {
    if (place == 0) {
      std::uint32_t& taken = next_dotted == 0 || (next != 0 && next < next_dotted) ? next : next_dotted;
      place = taken;
      taken = listing.NextOfForm(taken);
      if (place == exact) continue;
    }
    const std::string& name = listing.NameAt(place);
    path.resize(room.directory_size);
    path += name;
    const Looked looked = file_system_->StatLink(path);
    if (!looked) return std::nullopt;
    const std::optional<host::FileInfo> info = Followed(*file_system_, path, looked);
    if (info && info->kind == host::FileKind::kOrdinary) {
      time.code = kSearchFound;
      time.info = *info;
      if (spelling != nullptr) *spelling = name;
      break;
    }
  }
  return time;
}

namespace {

// A look at a file costs about as much as listing this many names: a
// listing pays for names that many times fewer than the directory holds.
constexpr std::size_t kListedNamesPerLook = 4;
// A directory never listed is listed for at least this many names.
constexpr std::size_t kFewestNamesToList = 64;
// After a directory was found changing, this many names are searched one
// by one before its listing is tried again.
constexpr std::size_t kNamesBetweenTries = 256;

// Whether visit takes one of the places of a listing's names whose folded
// form is one of those FoldedSpellings gives for a plain name, visited form
// by form, without a string for each form.
template <typename Visit>
bool AnyOfFoldedForms(const DirectoryListing& listing, std::string_view wanted, Visit visit) {
  const NameParts parts = SplitExtension(wanted);
  if (!parts.extension.empty()) return listing.AnyFolded(wanted, visit);
  if (listing.AnyFolded(parts.base, visit)) return true;
  std::string with_point(parts.base);
  with_point.push_back('.');
  return listing.AnyFolded(with_point, visit);
}

}  // namespace

std::vector<int> DosFiles::MatchFiles(const std::vector<std::string_view>& names) const {
  std::vector<int> codes(names.size(), -1);
  // The last component of each name that one listing can answer; where the
  // run of such names ends, for each name.
  std::vector<std::string_view> lasts(names.size());
  std::vector<std::size_t> run_ends(names.size() + 1, names.size());
  for (std::size_t i = names.size(); i-- > 0;) {
    const std::string_view name = names[i];
    if (const std::optional<std::string_view> last = ListedLast(name)) lasts[i] = *last;
    run_ends[i] = lasts[i].empty() ? i : run_ends[i + 1];
  }
  std::size_t alone_until = 0;
  for (std::size_t next = 0; next < names.size();) {
    const std::size_t run_end = run_ends[next];
    if (next >= alone_until && run_end > next) {
      const ListedSearch search = ListedMatches(lasts, next, run_end, codes);
      if (search == ListedSearch::kDone) {
        next = run_end;
        continue;
      }
      // Too few names to list the directory for are searched alone; a
      // directory that is changing is given a moment to settle.
      alone_until = search == ListedSearch::kUnlisted ? run_end : next + kNamesBetweenTries;
    }
    if (lasts[next].empty() || !MatchedByLatest(lasts[next])) {
      std::string pattern(names[next]);
      pattern.push_back('\0');
      codes[next] = MatchFirstFile(pattern, kOrdinaryFilesOnly);
    } else {
      codes[next] = kSearchFound;
    }
    ++next;
  }
  return codes;
}

DosFiles::ListedSearch DosFiles::ListedMatches(const std::vector<std::string_view>& wanted_names, std::size_t first,
                                               std::size_t last, std::vector<int>& codes) const {
  // A valid kept listing serves any number of names; a new one only many.
  const std::shared_ptr<const DirectoryListing> latest = listings_->Latest(host_directory_);
  const std::size_t count = last - first;
  const bool worth_listing =
      latest ? count * kListedNamesPerLook >= latest->names().size() : count >= kFewestNamesToList;
  const DirectoryListings::Listed listed = worth_listing
                                               ? listings_->Of(host_directory_, false, DirectoryListings::Unstamped::kSkip)
                                               : listings_->Valid(host_directory_);
  // No listing: without a stamp the directory is still changing (and no
  // watch can show answers held); with one, none is valid now and the
  // names are too few to list it for.
  if (!listed.listing) return listed.stamp ? ListedSearch::kUnlisted : ListedSearch::kUnsettled;
  const DirectoryListing& listing = *listed.listing;
  std::vector<int> found(count, kSearchNoMoreFiles);
  for (std::size_t i = first; i < last; ++i) {
    auto ordinary = [&](std::size_t place) { return ListedOrdinary(listing, place); };
    if (AnyOfFoldedForms(listing, wanted_names[i], ordinary)) found[i - first] = kSearchFound;
  }
  // Unchanged since it was shown current: every answer held throughout.
  if (!listings_->StillCurrent(host_directory_, listed.listing)) return ListedSearch::kChanged;
  std::copy(found.begin(), found.end(), codes.begin() + static_cast<std::ptrdiff_t>(first));
  return ListedSearch::kDone;
}

bool DosFiles::MatchedByLatest(std::string_view wanted) const {
  auto ordinary_now = [&](std::string_view name) {
    const std::optional<host::FileInfo> info = file_system_->Stat(host::JoinPath(host_directory_, name));
    return info && info->kind == host::FileKind::kOrdinary;
  };
  // The search looks at the name itself first unless the last listing
  // lacks it; then it looks at the names that listing offers.
  const std::shared_ptr<const DirectoryListing> latest = listings_->Latest(host_directory_);
  if (!latest || latest->Has(wanted)) return ordinary_now(wanted);
  return AnyOfFoldedForms(*latest, wanted, [&](std::size_t place) {
    const std::string& name = latest->names()[place];
    return !name.empty() && name[0] != '.' && ordinary_now(name);
  });
}

bool DosFiles::ListedOrdinary(const DirectoryListing& listing, std::size_t place) const {
  const std::string& name = listing.names()[place];
  if (name.empty() || name[0] == '.') return false;
  std::optional<host::FileKind> kind = listing.KindAt(place);
  // A link is what it names now; a name of no given kind is looked at.
  if (!kind || *kind == host::FileKind::kSymbolicLink) {
    const std::optional<host::FileInfo> info = file_system_->Stat(host::JoinPath(host_directory_, name));
    kind = info ? std::optional(info->kind) : std::nullopt;
  }
  return kind == host::FileKind::kOrdinary;
}

int DosFiles::MatchFirstFile(std::string_view pattern, int attribute_mask) const {
  std::string path;
  host::FileInfo info;
  return SearchFirst(pattern, attribute_mask, true, path, info);
}

int DosFiles::SearchFirst(std::string_view pattern, int attribute_mask, bool any_match, std::string& path,
                          host::FileInfo& info) const {
  if (pattern.empty() || pattern.back() != '\0') return kSearchNotMade;
  pattern.remove_suffix(1);
  Split split = SplitName(pattern);
  if (!split.ok) return split.error == DosError::kPathNotFound ? kSearchPathNotFound : kSearchFileNotFound;
  if (split.last.empty() || EndsInSeparator(pattern)) return kSearchFileNotFound;
  HostName directory = ResolveDirectory(split);
  if (!directory.ok) return kSearchPathNotFound;
  const std::string wanted(split.last);
  const bool want_directories = (attribute_mask & kDirectoryAttribute) != 0;
  const bool want_hidden = (attribute_mask & kHiddenAttribute) != 0;

  // Whether the search reports the file of that name; info says what it is.
  auto acceptable = [&](const std::string& name, const Looked& looked) {
    if (name.empty() || (name[0] == '.' && !want_hidden)) return false;
    path = host::JoinPath(directory.path, name);
    const std::optional<host::FileInfo> found = Followed(*file_system_, path, looked);
    const bool wanted_kind = found && (found->kind == host::FileKind::kOrdinary ||
                                       (want_directories && found->kind == host::FileKind::kDirectory));
    if (wanted_kind) info = *found;
    return wanted_kind;
  };

  // An exact name wins over names that only match without regard to case.
  // It is looked up directly: listing the directory for every name would
  // make a control file naming thousands of report files take time growing
  // with the square of their number.
  const bool plain_name = !HasWildcard(wanted);
  const bool exact_named = plain_name && wanted != "." && wanted != "..";
  auto exact_acceptable = [&] {
    if (!acceptable(wanted, std::nullopt)) return false;
    path = host::JoinPath(directory.path, file_system_->StoredName(path));
    return true;
  };
  // When any match will do, a listing of any age offers names to try: one
  // that is there now and matches is a match, whatever changed since. Only
  // to say that nothing matches does the directory need a listing that is
  // valid now (a directory that has just changed would be listed anew).
  // Where that listing lacks the exact name, the names it offers are tried
  // before it: a hub whose files stand in another letter case than the
  // control file has them is answered by one look at each.
  const std::shared_ptr<const DirectoryListing> latest = any_match ? listings_->Latest(directory.path) : nullptr;
  const bool offered_first = latest && exact_named && !latest->Has(wanted);
  // For the first match only a listing valid now can stand in for the look
  // at the exact name.
  const std::optional<DirectoryListings::Listed> without =
      !any_match && exact_named ? ListingWithout(directory.path, wanted) : std::nullopt;
  if (exact_named && !offered_first && !without && exact_acceptable()) return kSearchFound;
  const std::vector<std::string> folded_forms = plain_name ? FoldedSpellings(wanted) : std::vector<std::string>{};
  auto matches = [&](const std::string& name, const Looked& looked) {
    return DosPatternMatches(wanted, name) && acceptable(name, looked);
  };
  if (latest) {
    for (const std::string_view candidate : Candidates(*latest, folded_forms)) {
      if (matches(std::string(candidate), std::nullopt)) return kSearchFound;
    }
  }
  if (offered_first && exact_acceptable()) return kSearchFound;
  return FirstListed(directory.path, folded_forms, matches, without ? &*without : nullptr) ? kSearchFound
                                                                                          : kSearchNoMoreFiles;
}

void DosFiles::DeleteFiles(std::string_view pattern) const {
  pattern = WithoutNul(pattern);
  std::string subject(pattern);
  Split split = SplitName(pattern);
  if (!split.ok) throw RunError(split.error, subject);
  if (split.last.empty() || EndsInSeparator(pattern)) throw RunError(DosError::kFileNotFound, subject);
  HostName directory = ResolveDirectory(split);
  if (!directory.ok) throw RunError(directory.error, subject);
  if (!HasWildcard(split.last)) {
    // A plain name deletes the one file it resolves to (an exact match
    // winning), never its namesakes in other letter cases.
    HostName existing = ResolveExisting(pattern);
    if (!existing.ok || !file_system_->IsOrdinaryFile(existing.path)) throw RunError(DosError::kFileNotFound, subject);
    if (const std::optional<DosError> refused = RemoveFile(existing.path)) throw RunError(*refused, subject);
    return;
  }
  std::vector<std::string> doomed;
  for (const std::string& name : file_system_->ListDirectory(directory.path)) {
    if (name[0] == '.') continue;
    std::string path = host::JoinPath(directory.path, name);
    if (DosPatternMatches(split.last, name) && file_system_->IsOrdinaryFile(path)) doomed.push_back(path);
  }
  if (doomed.empty()) throw RunError(DosError::kFileNotFound, subject);
  for (const std::string& path : doomed) {
    if (const std::optional<DosError> refused = RemoveFile(path)) throw RunError(*refused, subject);
  }
}

std::optional<DosError> DosFiles::RemoveFile(const std::string& path) const {
  const host::FileStatus removed = file_system_->Remove(path);
  if (!removed.ok()) return host::ToDosError(removed.error(), DosError::kFileNotFound);
  return std::nullopt;
}

void DosFiles::FillEntry(const std::string& path, const host::FileInfo& info, bool with_attribute,
                         DirectoryEntry& entry, std::optional<std::pair<std::int64_t, DosDateTime>>* last_local) const {
  std::optional<std::pair<std::int64_t, DosDateTime>> here;
  std::optional<std::pair<std::int64_t, DosDateTime>>& last = last_local != nullptr ? *last_local : here;
  if (!last || last->first != info.modified) last.emplace(info.modified, file_system_->LocalTime(info.modified));
  const DosDateTime& local = last->second;
  entry.name = std::string(host::LastPathComponent(path));
  entry.date_text = EntryDateText(local);
  entry.time_text = EntryTimeText(local);
  entry.size = static_cast<std::uint32_t>(info.size);
  entry.attribute = 0;
  if (with_attribute) {
    entry.attribute = info.kind == host::FileKind::kDirectory ? kDirectoryAttribute : kArchiveAttribute;
    if (!file_system_->Writable(path)) entry.attribute |= kReadOnlyAttribute;
  }
  entry.month = local.month;
  entry.day = local.day;
  entry.year = local.year - kEntryYearBase;
  entry.hour = local.hour;
  entry.minute = local.minute;
}

}  // namespace quorvane
