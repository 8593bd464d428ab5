// Looking files up by DOS name or pattern, with the answers as values: the
// directory search of DosFiles without its NUL-ended pattern and its DOS
// result codes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"

namespace quorvane {

// What a search for the first ordinary file that matches a pattern found.
enum class FileSearch {
  kFound,        // entry describes the file
  kNoMatch,      // the directory exists, but nothing in it matches
  kNoDirectory,  // the directory part names no directory
  kNoFile,       // the pattern names no file at all: empty, a bad name, ending in a backslash
};

struct FoundFile {
  FileSearch search = FileSearch::kNoFile;
  DirectoryEntry entry;  // when found
  // Which file was found (FindFilesTimes only).
  host::FileIdentity identity;
};

// The first ordinary file that matches the pattern ("*" and "?" allowed in
// the last component; an exact name wins over names in other letter cases).
FoundFile FindFile(const DosFiles& files, std::string_view pattern);
// The same search for a caller that shows only the name, size and times of
// the file: the entry's attribute is left 0 (DosFiles::FindFirstFileTimes).
FoundFile FindFileTimes(const DosFiles& files, std::string_view pattern);
// FindFileTimes for each name in turn, as though each were searched by
// itself; names in the current directory cost one look each at the file
// found while the directory does not change (DosFiles::FindFilesTimes).
std::vector<FoundFile> FindFilesTimes(const DosFiles& files, const std::vector<std::string>& names);
// The same search, without the entry: for a caller that needs only to know
// whether a file matches, so that nothing more of the file is looked up
// (DosFiles::MatchFirstFile).
FileSearch MatchFile(const DosFiles& files, std::string_view pattern);
// MatchFile for each name in turn, as though each were searched by itself;
// many names in the current directory are answered from one listing
// (DosFiles::MatchFiles).
std::vector<FileSearch> MatchFiles(const DosFiles& files, const std::vector<std::string_view>& names);

// Whether a file or directory of that name exists; false for an empty name.
bool FileExists(const DosFiles& files, std::string_view name);

}  // namespace quorvane
