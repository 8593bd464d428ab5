// Host paths put together and taken apart, in the host's own spelling: the
// one place that knows the host's separator and root.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::host {

// Whether c separates the components of a host path.
bool IsPathSeparator(char c);
// The separator put between components.
char PathSeparator();

// The root directory, where absolute paths begin.
std::string_view RootPath();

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

// What follows the root in an absolute path ("home/hub" of "/home/hub");
// the path itself when it is not absolute.
std::string_view PathBelowRoot(std::string_view path);

}  // namespace quorvane::host
