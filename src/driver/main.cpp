// quorvane: the hub's nightly run in the current directory.
#include <unistd.h>

#include <iostream>
#include <string>

#include "dos/host_programs.h"
#include "driver/run.h"

namespace {

// qvcmd, installed beside quorvane, is the command processor when the
// environment names none.
std::string CommandProcessorBeside(const char* argv0) {
  std::string self;
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) {
    self.assign(buffer, static_cast<std::size_t>(n));
  } else {
    self = argv0;
  }
  std::size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/qvcmd";
}

void PrintFinalScreen(const quorvane::TextScreen& screen) {
  // Plain text of rows 1 to 25, trailing blanks and empty rows dropped.
  std::string text;
  std::string pending;
  for (int row = 1; row <= quorvane::TextScreen::kRows; ++row) {
    std::string line = screen.RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    pending += line + "\n";
    if (!line.empty()) {
      text += pending;
      pending.clear();
    }
  }
  std::cout << text << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  quorvane::DosFiles files = quorvane::DosFiles::ForProcess();
  quorvane::SystemClock clock;
  quorvane::HostEnvironment environment;
  quorvane::TextScreen screen;
  quorvane::HostProgramRunner runner(files, &screen);

  quorvane::Host host;
  host.files = &files;
  host.clock = &clock;
  host.environment = &environment;
  host.runner = &runner;
  host.screen = &screen;
  host.errors = &std::cerr;
  host.command_tail = quorvane::BuildCommandTail(argc, argv);
  host.default_comspec = CommandProcessorBeside(argv[0]);

  quorvane::Run run(host);
  int code = run.Execute();
  PrintFinalScreen(screen);
  return code;
}
