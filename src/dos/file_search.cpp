// Looking files up by DOS name or pattern, with the answers as values.
#include "dos/file_search.h"

#include <string>

namespace quorvane {
namespace {

// The codes the DOS directory search returns.
constexpr int kSearchFound = 0;
constexpr int kSearchFileNotFound = 2;
constexpr int kSearchPathNotFound = 3;
constexpr int kSearchNoMoreFiles = 18;
// Ordinary files only: no directories, hidden or system files.
constexpr int kOrdinaryFiles = 0;
constexpr int kFileFound = 0;

// The search takes its pattern as DOS callers pass it, ended by a NUL byte.
std::string NulEnded(std::string_view text) {
  std::string ended(text);
  ended.push_back('\0');
  return ended;
}

}  // namespace

FoundFile FindFile(const DosFiles& files, std::string_view pattern) {
  FoundFile found;
  switch (files.FindFirstFile(found.entry, NulEnded(pattern), kOrdinaryFiles)) {
    case kSearchFound:
      found.search = FileSearch::kFound;
      break;
    case kSearchNoMoreFiles:
      found.search = FileSearch::kNoMatch;
      break;
    case kSearchPathNotFound:
      found.search = FileSearch::kNoDirectory;
      break;
    case kSearchFileNotFound:
    default:
      found.search = FileSearch::kNoFile;
      break;
  }
  return found;
}

bool FileExists(const DosFiles& files, std::string_view name) {
  return files.FileMissing(NulEnded(name)) == kFileFound;
}

}  // namespace quorvane
