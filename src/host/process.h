// Running another program on the host and waiting for it, and keeping a
// command processor's programs tied to the run that started it.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::host {

// Why the host could not start a program.
enum class StartError {
  kNotFound,      // nothing of that name at the path
  kBadPath,       // a directory on the path is missing or is no directory, the
                  // links loop or the name is too long; or the directory to
                  // run in cannot be entered
  kNotPermitted,  // not ours to run: no execute permission, a directory, or
                  // any other refusal
  kNoResources,   // no memory, process, pipe or descriptor left for it, or an
                  // argument list too long
  kBadFormat,     // a file the host cannot load (a script without its
                  // interpreter line)
};

// Receives bytes for standard output or standard error.
using OutputSink = std::function<void(std::string_view)>;

// What came of a program run.
struct ChildResult {
  std::optional<StartError> start_error;  // set: it never ran; the rest stays as it is
  int exit_code = 0;                      // 0 to 255; 128 plus the signal that ended it
  bool finished = true;                   // false: killed at the time limit
  unsigned long long left_out = 0;        // bytes of output beyond the bound, not passed on

  bool started() const { return !start_error.has_value(); }
};

// Runs the program file at path (no search) with these arguments, the first
// being the name the program sees for itself (the path when none are
// given), in directory (the caller's own when empty), and waits for it. The
// program shares our standard streams and process group, and is killed when
// we die, also by SIGKILL.
ChildResult RunAndWait(const std::string& path, const std::vector<std::string>& arguments,
                       const std::string& directory);

// How RunSupervised keeps a program in bounds.
struct Supervision {
  int time_limit_seconds = 0;  // 0 or less: none
  // How much of its standard output and standard error together is passed
  // on; the rest is read, counted and dropped.
  std::size_t output_limit = std::numeric_limits<std::size_t>::max();
  OutputSink output;  // receives its standard output; none: dropped
  OutputSink errors;  // receives its standard error; none: dropped
};

// How long a program that is being stopped is given to clean up (zip
// removes its temporary file) between SIGTERM and SIGKILL: the archiver
// stopped by RunSupervised, and what qvcmd runs when qvcmd is stopped.
inline constexpr int kStopGraceSeconds = 5;

// Like RunAndWait, but the program reads /dev/null, runs in a process group
// of its own (registered with the signal handler of signals.h while it
// runs), and its output comes through pipes to the sinks, up to the output
// limit in all. The program is stopped at the time limit, and when a signal
// ends the run: its group gets SIGTERM, and whatever is left of it SIGKILL
// once the program has ended and nothing holds its output open any more,
// or after kStopGraceSeconds at most; its output meanwhile is passed on. A
// second signal kills the group at once. When a signal ended the run, the
// call does not return: the run ends as the signal would have, with the
// clean-up of signals.h. When the program ends by itself, whatever it left
// running in its group is killed at once, so nothing it started outlives
// it. Output still in the pipes at the end is passed on within the limit.
// The limits are kept on a steady clock. The sinks are called only with
// bytes, never empty. (Windows: the program's job is ended at once, at the
// limit as on a console event.)
ChildResult RunSupervised(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& directory, const Supervision& supervision);

// Whether the file exists, is an ordinary file (after links), and may be
// run by us.
bool IsRunnableFile(const std::string& path);

// For a command processor that the run started as the leader of a process
// group of its own: a SIGTERM, also the one the host sends when the process
// that started us dies, even by SIGKILL, goes on to the whole group (the
// program we run and whatever that started; the run that started us sends
// its own to the group), which gets kStopGraceSeconds to end before what is
// left of it, we too, is killed. Outside such a group a SIGTERM ends us
// alone, as it would have. A SIGTERM ignored by whoever started us stays
// ignored.
void StopGroupWithParent();

}  // namespace quorvane::host
