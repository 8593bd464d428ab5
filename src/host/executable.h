// Where the running program's file lives, to find the files installed
// beside it.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::host {

// The host path of the file name in the directory of the running program's
// file (qvcmd beside quorvane). That directory is the one the host says the
// running program was loaded from; when the host cannot tell, the one in
// argv0 (the program's name as it was started, may be null); when argv0
// holds no directory either, the current directory.
std::string PathBesideExecutable(std::string_view file_name, const char* argv0);

}  // namespace quorvane::host
