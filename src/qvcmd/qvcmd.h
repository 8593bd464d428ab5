// The qvcmd executable's work on the real host.
#pragma once

namespace quorvane {

// Runs "qvcmd /C COMMAND-LINE" in the process's current directory with the
// host PATH, terminal and environment; returns the exit code.
int QvcmdMain(int argc, char** argv);

}  // namespace quorvane
