// What a search for a file by DOS name or pattern found, as a value: the
// answers of DosFiles::Search.
#pragma once

#include <string>

#include "host/file_system.h"

namespace quorvane {

// How a search for the first file that matches a pattern went.
enum class FileSearch {
  kFound,        // the file is described
  kNoMatch,      // the directory exists, but nothing in it matches
  kNoDirectory,  // the directory part names no directory
  kNoFile,       // the pattern names no file at all: empty, a bad name, ending in a backslash
};

struct FoundFile {
  FileSearch search = FileSearch::kNoFile;
  std::string path;     // the host path, when found
  host::FileInfo info;  // what it is, when found
  bool found() const { return search == FileSearch::kFound; }
};

}  // namespace quorvane
