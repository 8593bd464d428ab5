// Host paths put together and taken apart, in the host's own spelling: the
// one place that knows the host's separator and root.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane::host {

// Whether c separates the components of a host path.
bool IsPathSeparator(char c);
// The separator put between components.
char PathSeparator();

// The separator between the directories of a program search list (PATH).
char SearchListSeparator();

// The root directory, where absolute paths begin: the host's only root, or
// on a host with drives the root of the process's current drive.
std::string RootPath();

// Whether a path begins at a root (on a host with drives: at the root of a
// named drive or a network share).
bool IsAbsolutePath(std::string_view path);

// The root that an absolute path begins at ("/", "D:\\"); RootPath() for a
// path that begins at none.
std::string RootOf(std::string_view path);

// The DOS drive, letter and colon, that an absolute path lies on: "C:" for
// every path of a host without drives, which DOS programs see as one disk;
// the path's own drive otherwise ("C:" for a network share, which has none).
std::string DriveOf(std::string_view path);

// The host directory where DOS names on a drive (a letter, either case)
// begin; nothing when the host has no such drive. A host without drives has
// only C:, its root.
std::optional<std::string> DriveRoot(char drive);

// name in directory, with exactly the separator that directory lacks.
std::string JoinPath(std::string_view directory, std::string_view name);

// The directory part of a path: the root for a name just below it, "." for
// a bare name.
std::string ParentPath(std::string_view path);

// The last component of a path; the whole path when it has no separator.
std::string_view LastPathComponent(std::string_view path);

// The path without separators at its end (the root stays the root); the
// root for an empty path.
std::string WithoutTrailingSeparators(std::string_view path);

// What follows the root in an absolute path ("home/hub" of "/home/hub",
// "HUB" of "D:\\HUB"); the path itself when it is not absolute.
std::string_view PathBelowRoot(std::string_view path);

}  // namespace quorvane::host
