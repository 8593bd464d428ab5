// Running host programs as DOS would run them.
#pragma once

#include <string>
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

// Runs the named program file itself (a DOS name resolved like every other,
// no PATH search) with the argument text split at blanks. The child inherits
// the terminal, the current directory of the DOS files and the environment;
// the screen's observer is told before and after, so it can hand the
// terminal over and take it back.
class HostProgramRunner : public ProgramRunner {
 public:
  HostProgramRunner(const DosFiles& files, TextScreen* screen);
  int RunProgram(const std::string& command_line) override;

 private:
  const DosFiles& files_;
  TextScreen* screen_;
};

namespace host {

struct ChildResult {
  bool started = false;
  int dos_error = 0;  // when not started
  int exit_code = 0;  // 0 to 255 when started; 128 plus the signal that ended it
};

// Runs the program file at path (no search) with these arguments, the first
// being the name the program sees for itself, in directory (the caller's
// own when empty), and waits for it. A program that cannot be started
// reports the DOS error code DOS would give.
ChildResult RunAndWait(const std::string& path, const std::vector<std::string>& arguments,
                       const std::string& directory);

// Whether the file exists, is an ordinary file, and may be run by us.
bool IsRunnableFile(const std::string& path);

}  // namespace host
}  // namespace quorvane
