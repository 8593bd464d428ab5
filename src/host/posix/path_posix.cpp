// Host paths on POSIX: "/" separates components and begins absolute paths.
#include "host/path.h"

namespace quorvane::host {
namespace {

// Works on the characters of a path alone: the file system is not asked, and "." and ".." are not
// resolved. LastPathComponent and PathBelowRoot return views into the caller's characters, which
// must outlive them; the other path results are new strings.
constexpr char kSeparator = '/';
constexpr std::string_view kRoot = "/";
constexpr char kSearchListSeparator = ':';
// The one drive DOS programs see: the whole file system.
constexpr char kOnlyDrive = 'C';
constexpr std::string_view kOnlyDriveName = "C:";

}  // namespace

bool IsPathSeparator(char c) { return c == kSeparator; }

char PathSeparator() { return kSeparator; }

char SearchListSeparator() { return kSearchListSeparator; }

std::string RootPath() { return std::string(kRoot); }

bool IsAbsolutePath(std::string_view path) { return path.starts_with(kRoot); }

std::string RootOf(std::string_view /*path*/) { return std::string(kRoot); }

std::string DriveOf(std::string_view /*path*/) { return std::string(kOnlyDriveName); }

std::optional<std::string> DriveRoot(char drive) {
  // Either case matches: 'C' - 'A' + 'a' is 'c'.
  if (drive != kOnlyDrive && drive != kOnlyDrive - 'A' + 'a') return std::nullopt;
  return std::string(kRoot);
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  // Room for the whole path first: one allocation, not one for the
  // directory and another as the name is added.
  std::string path;
  path.reserve(directory.size() + 1 + name.size());
  path += directory;
  if (path.empty() || path.back() != kSeparator) path += kSeparator;
  path += name;
  return path;
}

std::string ParentPath(std::string_view path) {
  const std::size_t separator = path.rfind(kSeparator);
  if (separator == std::string_view::npos) return ".";
  // A separator at 0 is the root itself, so "/x" gives "/" instead of an empty string.
  return separator == 0 ? std::string(kRoot) : std::string(path.substr(0, separator));
}

// Empty when the path ends in a separator, as for "a/".
std::string_view LastPathComponent(std::string_view path) {
  const std::size_t separator = path.rfind(kSeparator);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string WithoutTrailingSeparators(std::string_view path) {
  if (path.empty()) return std::string(kRoot);
  while (path.size() > 1 && path.back() == kSeparator) path.remove_suffix(1);
  return std::string(path);
}

std::string_view PathBelowRoot(std::string_view path) {
  // Takes off one separator only: "//a" becomes "/a".
  if (path.starts_with(kRoot)) path.remove_prefix(kRoot.size());
  return path;
}

}  // namespace quorvane::host
