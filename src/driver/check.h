// quorvane --check: what tonight's run would do with its control file and
// report files, told line by line, with no file made, changed or removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "host/clock.h"
#include "host/environment.h"
#include "host/users.h"

namespace quorvane {

// The command tail of the run that a command tail asks to check: the tail
// after its first argument when that is exactly --check (nothing for
// "--check" alone, or one blank and the control file's name), as the run
// itself would take it. Nothing when the tail asks for no check: "--CHECK",
// "--checked" and "./--check" name control files.
std::optional<std::string> CheckedRunTail(std::string_view tail);

// The words that begin the check's lines, each followed by ":" (by a
// number and ":" for "line", by a report file's name and ":" for
// "report"); the manual explains each.
inline constexpr std::string_view kCheckLineWords[] = {"setting", "lock",     "line",    "report",
                                                       "addinfo", "outbound", "archive", "check"};

// What the check works with: the hub's files, the clock (for the day's
// report name), the environment (the command processor, PATH), the run's
// command tail and who the check acts as.
struct CheckContext {
  const DosFiles& files;
  Clock& clock;
  const Environment& environment;
  std::string command_tail;     // the run's: one blank and the control file's name, or empty
  std::string default_comspec;  // COMSPEC when the environment has none (qvcmd beside quorvane)
  // What main's switch to the hub directory's owner did before anything was
  // looked at (host::SwitchToOwnerOf), as for the run.
  host::UserSwitch user_switch;
  std::string user;       // the user the check acts as
  std::string hub_owner;  // the hub directory's owner; empty where the host names none
};

// What the check found.
struct CheckOutcome {
  // Lines ended by a line feed, each beginning with one of the words
  // "setting:", "lock:", "line N:", "report NAME:", "addinfo:",
  // "outbound:", "archive:" and, last, one "check:" line; bytes that are
  // control characters or no part of UTF-8 are shown as \xNN.
  std::string text;
  // The exit code of the first error that would stop the run; else
  // kIncompleteRunExitCode when the run would not do all its control file
  // asks (a line that is not understood and holds more than blanks, no
  // report file, an attach that the control file leaves unmade, an archive
  // without a master report or without its program); else
  // kCompleteRunExitCode. A busy outbound or a lock held by a live process
  // is told, not counted.
  int exit_code = 0;
};

// Reads the control file and the report files as tonight's run would, and
// says what the run would do with them. Every name is looked at before it
// is opened, and only an ordinary file is opened, for reading; nothing is
// written, the hub lock is neither taken nor made, no busy flag is set.
// A failed switch to the hub directory's owner is told and nothing is read.
CheckOutcome CheckRun(const CheckContext& context);

}  // namespace quorvane
