// Running another program and waiting for it.
#pragma once

#include <string>

namespace quorvane {

// What came of running a program.
struct ProgramOutcome {
  int result = 0;        // as RunProgram returns it
  bool finished = true;  // false: stopped at the time limit, with all it had started
};

class ProgramRunner {
 public:
  // A time limit of none: the program runs as long as it takes.
  static constexpr int kNoTimeLimit = 0;

  virtual ~ProgramRunner() = default;
  // Runs the program file that program names whole, blanks and all (a DOS
  // name, no PATH search), with the argument text. The result is the exit
  // code 0 to 255; 0xFF00 plus the DOS error code (a negative number, -254
  // for a missing program, also for an empty name) when it cannot start. A
  // program still running after time_limit_seconds is stopped together with
  // everything it started.
  virtual ProgramOutcome RunFileWithin(const std::string& program, const std::string& argument_text,
                                       int time_limit_seconds) = 0;

  // Runs the command line: the part before its first blank names the program
  // file, the rest is its argument text; -1 for an empty command line.
  ProgramOutcome RunProgramWithin(const std::string& command_line, int time_limit_seconds);

  // The same without a time limit; only the result.
  int RunProgram(const std::string& command_line) { return RunProgramWithin(command_line, kNoTimeLimit).result; }
};

}  // namespace quorvane
