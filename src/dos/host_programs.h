// Running host programs as DOS would run them.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "dos/program_runner.h"
#include "dos/text_screen.h"

namespace quorvane {

// The DOS error codes a program start reports.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosNotEnoughMemory = 8;
inline constexpr int kDosBadFormat = 11;

// What RunProgram returns when DOS cannot start the program: 0xFF00 plus the
// DOS error code, as a 16-bit signed number (-254 for a missing program).
constexpr int StartFailure(int dos_error) { return 0xFF00 + dos_error - 0x10000; }

// Receives bytes for standard output or standard error.
using OutputSink = std::function<void(std::string_view)>;

// How much of a program's output (standard output and standard error
// together) is passed on; the rest is counted and left out, so that a
// program that prints for ever cannot fill a scheduled run's log.
inline constexpr std::size_t kChildOutputLimit = 64 * 1024;

// The line that stands for the output left out, its line end included.
std::string LeftOutLine(unsigned long long left_out_bytes);

// Runs the named program file itself (a DOS name resolved like every other,
// no PATH search) with the argument text split at blanks, in the current
// directory of the DOS files, with the environment. It reads nothing (its
// standard input is /dev/null), runs in a process group of its own that a
// signal ending the run kills, and dies with us; its output is passed on to
// the sinks up to kChildOutputLimit. The screen's observer is told before
// and after, so it can hand the terminal over and take it back.
class HostProgramRunner : public ProgramRunner {
 public:
  // The sinks default to the host's standard output and standard error.
  HostProgramRunner(const DosFiles& files, TextScreen* screen, OutputSink output = {}, OutputSink errors = {});
  ProgramOutcome RunProgramWithin(const std::string& command_line, int time_limit_seconds) override;

 private:
  const DosFiles& files_;
  TextScreen* screen_;
  OutputSink output_;
  OutputSink errors_;
};

namespace host {

struct ChildResult {
  bool started = false;
  int dos_error = 0;                // when not started
  int exit_code = 0;                // 0 to 255 when started; 128 plus the signal that ended it
  bool finished = true;             // false: killed at the time limit
  unsigned long long left_out = 0;  // bytes of output beyond the limit, not passed on
};

// Runs the program file at path (no search) with these arguments, the first
// being the name the program sees for itself, in directory (the caller's
// own when empty), and waits for it. A program that cannot be started
// reports the DOS error code DOS would give. The program shares our
// standard streams and process group, and is killed when we die.
ChildResult RunAndWait(const std::string& path, const std::vector<std::string>& arguments,
                       const std::string& directory);

// How RunSupervised keeps a program in bounds.
struct Supervision {
  int time_limit_seconds = 0;  // 0: none
  OutputSink output;           // receives its standard output
  OutputSink errors;           // receives its standard error
};

// Like RunAndWait, but the program reads /dev/null, runs in a process group
// of its own (registered with the signal handler while it runs), and its
// output comes through pipes to the sinks, up to kChildOutputLimit in all;
// the line of LeftOutLine follows on the output when more came. At the time
// limit, and when the program ends, its whole group is killed, so nothing
// it started outlives it. The limit is kept on a steady clock.
ChildResult RunSupervised(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& directory, const Supervision& supervision);

// Whether the file exists, is an ordinary file, and may be run by us.
bool IsRunnableFile(const std::string& path);

}  // namespace host
}  // namespace quorvane
