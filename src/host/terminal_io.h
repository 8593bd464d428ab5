// The host's standard output and standard error, and the bytes that give a
// terminal the run has drawn on back to the shell.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvane::host {

// Whether standard output is a terminal (not a file, a pipe or closed).
bool StandardOutputIsTerminal();

// Write everything to standard output or standard error, retrying short
// writes and writes a signal interrupted. A closed output (a pipe whose
// reader has gone) loses the bytes, nothing more: no SIGPIPE ends the run,
// and none is left waiting for later.
void WriteStandardOutput(std::string_view bytes);
void WriteStandardError(std::string_view bytes);

// The line end of the lines the run adds to the log of a scheduled run:
// CR LF on Windows, LF elsewhere.
std::string_view LogLineEnd();

// Colours reset, line wrap on, cursor shown: what gives a terminal drawn on
// with colours back to the shell. A terminal drawn without colours gets only
// what follows the colour reset at its start. Plain arrays, so that the
// signal handler can write them as they are.
inline constexpr char kTerminalRestore[] = "\x1b[0m\x1b[?7h\x1b[?25h";
inline constexpr std::size_t kColorResetLength = 4;  // ESC [ 0 m
// Where a run cut short leaves the cursor: row 25, column 1, below the text
// window, where nothing of the run stands.
inline constexpr char kCursorBelowWindow[] = "\x1b[25;1H";

// The restore sequence of kTerminalRestore, with or without its colour reset.
constexpr std::string_view TerminalRestore(bool color) {
  return std::string_view(kTerminalRestore).substr(color ? 0 : kColorResetLength);
}

}  // namespace quorvane::host
