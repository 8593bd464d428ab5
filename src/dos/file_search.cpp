// Looking files up by DOS name or pattern, with the answers as values.
#include "dos/file_search.h"

#include <string>
#include <utility>
#include <vector>

namespace quorvane {
namespace {

// What FileMissing gives for a file that is there.
constexpr int kFileFound = 0;

// The search takes its pattern as DOS callers pass it, ended by a NUL byte.
std::string NulEnded(std::string_view text) {
  std::string ended(text);
  ended.push_back('\0');
  return ended;
}

// What a code of the directory search says.
FileSearch SearchOutcome(int code) {
  switch (code) {
    case kSearchFound:
      return FileSearch::kFound;
    case kSearchNoMoreFiles:
      return FileSearch::kNoMatch;
    case kSearchPathNotFound:
      return FileSearch::kNoDirectory;
    case kSearchFileNotFound:
    default:
      return FileSearch::kNoFile;
  }
}

}  // namespace

FoundFile FindFile(const DosFiles& files, std::string_view pattern) {
  FoundFile found;
  found.search = SearchOutcome(files.FindFirstFile(found.entry, NulEnded(pattern), kOrdinaryFilesOnly));
  return found;
}

FoundFile FindFileTimes(const DosFiles& files, std::string_view pattern) {
  FoundFile found;
  found.search = SearchOutcome(files.FindFirstFileTimes(found.entry, NulEnded(pattern), kOrdinaryFilesOnly));
  return found;
}

std::vector<FoundFile> FindFilesTimes(const DosFiles& files, const std::vector<std::string>& names) {
  std::vector<DirectoryEntry> entries;
  std::vector<host::FileIdentity> identities;
  const std::vector<int> codes = files.FindFilesTimes(names, entries, &identities);
  std::vector<FoundFile> found(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    found[i].search = SearchOutcome(codes[i]);
    found[i].entry = std::move(entries[i]);
    found[i].identity = identities[i];
  }
  return found;
}

FileSearch MatchFile(const DosFiles& files, std::string_view pattern) {
  return SearchOutcome(files.MatchFirstFile(NulEnded(pattern), kOrdinaryFilesOnly));
}

std::vector<FileSearch> MatchFiles(const DosFiles& files, const std::vector<std::string_view>& names) {
  const std::vector<int> codes = files.MatchFiles(names);
  std::vector<FileSearch> searches;
  searches.reserve(codes.size());
  for (const int code : codes) searches.push_back(SearchOutcome(code));
  return searches;
}

bool FileExists(const DosFiles& files, std::string_view name) {
  return files.FileMissing(NulEnded(name)) == kFileFound;
}

}  // namespace quorvane
