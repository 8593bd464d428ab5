// Where the running program's file lives, to find the files installed
// beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane::host {

// The host path of the file name in the directory of the running program's
// file (qvcmd beside quorvane). That directory is the one the host says the
// running program was loaded from; when the host cannot tell, the one in
// argv0 (the program's name as it was started, may be null); when argv0
// holds no directory either, the current directory.
std::string PathBesideExecutable(std::string_view file_name, const char* argv0);

// The file name of a program of ours on the host: the name itself, or with
// the host's suffix for programs (".exe").
std::string ExecutableFileName(std::string_view program);

// The program's arguments after its own name, as DOS text: as main received
// them on a POSIX host; on Windows from the process's wide command line,
// each character in code page 437 ("?" where it has none).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace quorvane::host
