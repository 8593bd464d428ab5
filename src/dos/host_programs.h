// Running host programs as DOS would run them.
#pragma once

#include <cstddef>
#include <string>

#include "dos/dos_files.h"
#include "dos/program_runner.h"
#include "host/process.h"
#include "screen/text_screen.h"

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

// How much of a program's output (standard output and standard error
// together) is passed on; the rest is counted and left out, so that a
// program that prints for ever cannot fill a scheduled run's log.
inline constexpr std::size_t kChildOutputLimit = 64 * 1024;

// The line that stands for the output left out, its line end (the host's
// log line end, CR LF on Windows) included.
std::string LeftOutLine(unsigned long long left_out_bytes);

// Runs the named program file itself (a DOS name resolved like every other,
// no PATH search) with the argument text split at blanks, in the current
// directory of the DOS files, with the environment. It reads nothing (its
// standard input is /dev/null), runs in a process group of its own that a
// signal ending the run stops, and dies with us; its output is passed on to
// the sinks up to kChildOutputLimit of its bytes, as PrintableText shows
// them with their line ends kept, with the line of LeftOutLine after it
// when more came, on a line of its own. The screen's observer is told before
// and after, so it can hand the terminal over and take it back.
class HostProgramRunner : public ProgramRunner {
 public:
  // The sinks default to the host's standard output and standard error.
  HostProgramRunner(const DosFiles& files, TextScreen* screen, host::OutputSink output = {},
                    host::OutputSink errors = {});
  ProgramOutcome RunFileWithin(const std::string& program, const std::string& argument_text,
                               int time_limit_seconds) override;

 private:
  const DosFiles& files_;
  TextScreen* screen_;
  host::OutputSink output_;
  host::OutputSink errors_;
};

}  // namespace quorvane
