// What quorvane answers, instead of running, when asked for its usage or its
// version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The answer to a command tail (as BuildCommandTail makes it) that asks for
// the usage or the version; nothing when the tail names the control file.
// Only a single argument that is exactly --help, -h or /? (the usage), or
// --version or -V (the version), asks: "./--help", " --help" with a blank
// of its own, "--help" with another argument, "--HELP" are control files.
std::optional<std::string> AnswerToCommandTail(std::string_view tail);

// What the program does, what its argument means, the files, every exit
// code on a line of its own, where the manual is.
std::string UsageText();

// The program's name and release (the product's version and the release
// number, "quorvane 1.1c.1"), one line.
std::string VersionText();

}  // namespace quorvane
