// A command line taken apart as DOS takes it: the program before the first
// blank, the argument text after it.
#include "dos/program_runner.h"

namespace quorvane {

ProgramOutcome ProgramRunner::RunProgramWithin(const std::string& command_line, int time_limit_seconds) {
  if (command_line.empty()) return {-1, true};
  const std::size_t blank = command_line.find(' ');
  if (blank == std::string::npos) return RunFileWithin(command_line, std::string(), time_limit_seconds);
  return RunFileWithin(command_line.substr(0, blank), command_line.substr(blank + 1), time_limit_seconds);
}

}  // namespace quorvane
