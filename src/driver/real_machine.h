// The real machine a run works on, wired in one place for the program and
// the benchmarks: the host's files in a directory, its clock, its process
// environment, programs run on the host, and a text screen.
#pragma once

#include <ostream>
#include <string>

#include "dos/dos_files.h"
#include "dos/host_programs.h"
#include "driver/run.h"
#include "host/clock.h"
#include "host/environment.h"
#include "screen/text_screen.h"

namespace quorvane {

class RealMachine {
 public:
  // files: the current directory of the run (DosFiles::ForProcess() for
  // the program itself).
  explicit RealMachine(DosFiles files) : files_(std::move(files)), runner_(files_, &screen_) {}
  RealMachine(const RealMachine&) = delete;
  RealMachine& operator=(const RealMachine&) = delete;

  // A run's context on this machine.
  RunContext Context(std::string command_tail, std::string default_comspec, std::ostream* errors) {
    return RunContext{
        files_, clock_, environment_, runner_, screen_, errors, std::move(command_tail), std::move(default_comspec), {}};
  }

  const DosFiles& files() const { return files_; }
  Clock& clock() { return clock_; }
  const Environment& environment() const { return environment_; }
  TextScreen& screen() { return screen_; }

 private:
  DosFiles files_;
  SystemClock clock_;
  HostEnvironment environment_;
  TextScreen screen_;
  HostProgramRunner runner_;
};

}  // namespace quorvane
