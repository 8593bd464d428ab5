// The host file system's error names and its conveniences on Stat.
#include "host/file_system.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "host/path.h"
#include "util/byte_chunks.h"

namespace quorvane::host {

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

std::optional<DirectoryStamp> FileSystem::SettledStamp(const std::string&) { return std::nullopt; }

std::optional<DirectoryLook> FileSystem::LookAtDirectory(const std::string& path) {
  std::optional<DirectoryStamp> settled = SettledStamp(path);
  if (settled) return DirectoryLook{.identity = settled->identity, .settled = settled};
  const std::optional<FileInfo> info = Stat(path);
  if (!info || info->kind != FileKind::kDirectory) return std::nullopt;
  return DirectoryLook{.identity = info->identity, .settled = std::nullopt};
}

std::unique_ptr<DirectoryWatch> FileSystem::WatchDirectory(const std::string&) { return nullptr; }
ListedNames FileSystem::ListDirectoryWithKinds(const std::string& path) {
  ListedNames listed;
  listed.names = ListDirectory(path);
  listed.kinds.assign(listed.names.size(), std::nullopt);
  return listed;
}
std::string FileSystem::StoredName(const std::string& path) { return std::string(LastPathComponent(path)); }

bool FileSystem::Exists(const std::string& path) { return Stat(path).has_value(); }

bool FileSystem::IsDirectory(const std::string& path) {
  const std::optional<FileInfo> info = Stat(path);
  return info && info->kind == FileKind::kDirectory;
}

bool FileSystem::IsOrdinaryFile(const std::string& path) {
  const std::optional<FileInfo> info = Stat(path);
  return info && info->kind == FileKind::kOrdinary;
}

namespace {

bool SamePathText(const std::string& a, const std::string& b) {
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

}  // namespace

bool FileSystem::SameFile(const std::string& a, const std::string& b) {
  const std::optional<FileInfo> info_a = Stat(a);
  const std::optional<FileInfo> info_b = info_a ? Stat(b) : std::nullopt;
  return SameFile(a, info_a, b, info_b);
}

bool FileSystem::SameFile(const std::string& a, const std::string& b, const std::optional<FileInfo>& info_b) {
  return SameFile(a, Stat(a), b, info_b);
}

bool FileSystem::SameFile(const std::string& a, const std::optional<FileInfo>& info_a, const std::string& b,
                          const std::optional<FileInfo>& info_b) {
  if (info_a && info_b) return info_a->identity == info_b->identity;
  return SamePathText(a, b);
}

namespace {

// The places of the names in their bytewise order.
std::vector<std::size_t> BytewiseOrder(const std::vector<std::string>& names) {
  struct Keyed {
    std::uint64_t key;
    std::size_t place;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) keyed.push_back(Keyed{chunks::LeadingBytes(names[i]), i});
  std::sort(keyed.begin(), keyed.end(), [&names](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return names[a.place] < names[b.place];
  });
  std::vector<std::size_t> order;
  order.reserve(keyed.size());
  for (const Keyed& entry : keyed) order.push_back(entry.place);
  return order;
}

// The items put in that order.
template <typename T>
void Reorder(std::vector<T>& items, const std::vector<std::size_t>& order) {
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const std::size_t place : order) sorted.push_back(std::move(items[place]));
  items = std::move(sorted);
}

}  // namespace

void SortNamesBytewise(std::vector<std::string>& names) { Reorder(names, BytewiseOrder(names)); }

void SortNamesBytewise(ListedNames& listed) {
  const std::vector<std::size_t> order = BytewiseOrder(listed.names);
  Reorder(listed.names, order);
  Reorder(listed.kinds, order);
}

}  // namespace quorvane::host
