// The host file system's error names and its conveniences on Stat.
#include "host/file_system.h"

#include <filesystem>

#include "host/path.h"

namespace quorvane::host {

// A caller's not_found replaces only kNotFound; kNotDirectory stays kPathNotFound whatever was
// passed. The kinds without a DOS error of their own leave the switch and share the access error
// below it.
DosError ToDosError(FileError error, DosError not_found) {
  switch (error) {
    case FileError::kNotFound:
      return not_found;
    case FileError::kNotDirectory:
      return DosError::kPathNotFound;
    case FileError::kDiskFull:
      return DosError::kDiskFull;
    case FileError::kBadName:
      return DosError::kBadFileName;
    case FileError::kOutOfMemory:
      return DosError::kOutOfMemory;
    case FileError::kExists:
    case FileError::kNotOrdinaryFile:
    case FileError::kAccessDenied:
    case FileError::kOther:
      break;
  }
  return DosError::kAccessError;
}

FileStatus OutputFile::WriteJoined(const JoinedLine& line, std::string& scratch) {
  return Write(JoinedIn(line, scratch));
}

FileResult<std::unique_ptr<OutputFile>> FileSystem::CreateOrOverwrite(const std::string& path) {
  return CreateOrTruncate(path);
}

// Works on the text of the path alone, without asking the host, so it cannot tell whether the name
// exists.
std::string FileSystem::StoredName(const std::string& path) { return std::string(LastPathComponent(path)); }

// Since Stat follows links, a link whose target is missing counts as not existing.
bool FileSystem::Exists(const std::string& path) { return Stat(path).has_value(); }

bool FileSystem::IsDirectory(const std::string& path) {
  const std::optional<FileInfo> info = Stat(path);
  // The test of info comes first because a name without a status has no kind to read; it gives
  // false.
  return info && info->kind == FileKind::kDirectory;
}

bool FileSystem::IsOrdinaryFile(const std::string& path) {
  const std::optional<FileInfo> info = Stat(path);
  return info && info->kind == FileKind::kOrdinary;
}

namespace {

// Compares spelling only: "a/./b" and "a/x/../b" both become "a/b", but a relative path never
// equals its absolute form.
bool SamePathText(const std::string& a, const std::string& b) {
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

}  // namespace

bool FileSystem::SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileInfo> info_a = Stat(a);
  // Without a status for a, identities cannot be compared, so b is not looked up.
  const std::optional<FileInfo> info_b = info_a ? Stat(b) : std::nullopt;
  return SameFile(a, info_a, b, info_b);
}

bool FileSystem::SameFile(const std::string& a, const std::string& b, const std::optional<FileInfo>& info_b) {
  return SameFile(a, Stat(a), b, info_b);
}

bool FileSystem::SameFile(const std::string& a, const std::optional<FileInfo>& info_a, const std::string& b,
                          const std::optional<FileInfo>& info_b) {
  // Identity decides only when both statuses are there, so two hard links to one file match
  // despite different names. With either missing, the spelling decides.
  if (info_a && info_b) return info_a->identity == info_b->identity;
  return SamePathText(a, b);
}

}  // namespace quorvane::host
