// Running host programs as DOS would run them.
#pragma once

#include "dos/dos_files.h"
#include "dos/program_runner.h"
#include "dos/text_screen.h"

namespace quorvane {

// Runs the named program file itself (a DOS name resolved like every other,
// no PATH search) with the argument text split at blanks. The child inherits
// the terminal, the working directory and the environment; the screen's
// observer is told before and after, so it can hand the terminal over.
class HostProgramRunner : public ProgramRunner {
 public:
  HostProgramRunner(const DosFiles& files, TextScreen* screen);
  int RunProgram(const std::string& command_line) override;

 private:
  const DosFiles& files_;
  TextScreen* screen_;
};

}  // namespace quorvane
