// Host paths on Windows: "\" (or "/") separates components, a path begins
// at a drive's root ("D:\") or a network share's ("\\server\share\"), and the
// drive letters are the system's own.
#include <windows.h>

#include <algorithm>

#include "host/path.h"
#include "host/windows/wide.h"

namespace quorvane::host {
namespace {

constexpr char kSeparator = '\\';
constexpr char kSearchListSeparator = ';';
// The drive DOS programs see for a path that names none (a network share).
constexpr std::string_view kDefaultDrive = "C:";
constexpr std::size_t kDriveRootLength = 3;  // "D:\"

bool IsSeparatorChar(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the path begins with a drive letter and its colon.
bool HasDrive(std::string_view path) { return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':'; }

// How long the root at the start of a path is: "D:\" or
// "\\server\share\"; 0 when it begins at none.
std::size_t RootLength(std::string_view path) {
  if (HasDrive(path)) return path.size() >= kDriveRootLength && IsSeparatorChar(path[2]) ? kDriveRootLength : 0;
  if (path.size() < 2 || !IsSeparatorChar(path[0]) || !IsSeparatorChar(path[1])) return 0;
  // The server's name and the share's, each ended by a separator.
  std::size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    while (at < path.size() && !IsSeparatorChar(path[at])) ++at;
    if (at < path.size()) ++at;
  }
  return at;
}

std::string CurrentDirectoryOfProcess() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::wstring buffer(needed, L'\0');
  const DWORD got = GetCurrentDirectoryW(needed, buffer.data());
  buffer.resize(got < needed ? got : 0);
  return Narrow(buffer);
}

}  // namespace

bool IsPathSeparator(char c) { return IsSeparatorChar(c); }

char PathSeparator() { return kSeparator; }

char SearchListSeparator() { return kSearchListSeparator; }

std::string RootPath() {
  const std::string current = CurrentDirectoryOfProcess();
  const std::size_t length = RootLength(current);
  if (length == 0) return std::string(kDefaultDrive) + kSeparator;
  std::string root = current.substr(0, length);
  if (!IsSeparatorChar(root.back())) root += kSeparator;
  return root;
}

bool IsAbsolutePath(std::string_view path) { return RootLength(path) > 0; }

std::string RootOf(std::string_view path) {
  const std::size_t length = RootLength(path);
  if (length == 0) return RootPath();
  std::string root(path.substr(0, length));
  if (!IsSeparatorChar(root.back())) root += kSeparator;
  return root;
}

std::string DriveOf(std::string_view path) {
  if (!HasDrive(path)) return std::string(kDefaultDrive);
  return std::string{UpperLetter(path[0]), ':'};
}

std::optional<std::string> DriveRoot(char drive) {
  if (!IsDriveLetter(drive)) return std::nullopt;
  const char letter = UpperLetter(drive);
  if ((GetLogicalDrives() & (1UL << (letter - 'A'))) == 0) return std::nullopt;
  return std::string{letter, ':', kSeparator};
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  // Room for the whole path first: one allocation, not one for the
  // directory and another as the name is added.
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path += directory;
  if (path.empty() || !IsSeparatorChar(path.back())) path += kSeparator;
  path += name;
  return path;
}

std::string ParentPath(std::string_view path) {
  const std::size_t root = RootLength(path);
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string_view::npos) return HasDrive(path) ? std::string(path.substr(0, 2)) : ".";
  if (separator < root || separator == 0) return RootOf(path);
  return std::string(path.substr(0, separator));
}

std::string_view LastPathComponent(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string WithoutTrailingSeparators(std::string_view path) {
  if (path.empty()) return RootPath();
  const std::size_t root = RootLength(path);
  while (path.size() > std::max<std::size_t>(root, 1) && IsSeparatorChar(path.back())) path.remove_suffix(1);
  return std::string(path);
}

std::string_view PathBelowRoot(std::string_view path) { return path.substr(RootLength(path)); }

}  // namespace quorvane::host
