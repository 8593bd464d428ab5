// Running another program and waiting for it.
#pragma once

#include <string>

namespace quorvane {

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  // Runs the command line: the part before its first blank names the program
  // file itself (a DOS name, no PATH search), the rest is its argument text.
  // Returns the exit code 0 to 255; 0xFF00 plus the DOS error code (a
  // negative number, -254 for a missing program) when it cannot start; -1
  // for an empty command line.
  virtual int RunProgram(const std::string& command_line) = 0;
};

}  // namespace quorvane
