// qvcmd on the host: the process's own directory, PATH, terminal and children.
#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "dos/command_processor.h"
#include "dos/qvcmd.h"
#include "dos/terminal.h"

namespace quorvane {
namespace {

// Stopping the command processor stops what it runs. quorvane starts qvcmd
// as the leader of a group of its own; the archiver and whatever that starts
// are in it, so the whole group goes, also children the archiver left
// behind. Outside such a group only qvcmd itself ends.
void StopGroup(int signal_number) {
  if (getpgrp() == getpid()) kill(0, SIGKILL);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// When the run that started us dies, even by SIGKILL, the kernel sends us
// SIGTERM and the group goes with us. The SIGKILL quorvane asked for before
// exec stays in force until this replaces it, so no moment is left
// uncovered.
void StopWithParent() {
  struct sigaction action {};
  action.sa_handler = StopGroup;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  if (sigaction(SIGTERM, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  sigaction(SIGTERM, &action, nullptr);
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
}

}  // namespace

int QvcmdMain(int argc, char** argv) {
  StopWithParent();
  DosFiles files = DosFiles::ForProcess();
  CommandProcessor::Host setup;
  setup.files = &files;
  const char* path = std::getenv("PATH");
  setup.path_variable = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  setup.run = [](const std::string& program, const std::vector<std::string>& arguments) {
    return host::RunAndWait(program, arguments, std::string());
  };
  setup.clear_screen = [] {
    const char* term = std::getenv("TERM");
    if (host::StandardOutputIsTerminal() && !(term != nullptr && std::strcmp(term, "dumb") == 0)) {
      host::WriteStandardOutput("\x1b[H\x1b[2J");
    }
  };
  setup.errors = &std::cerr;
  CommandProcessor processor(std::move(setup));
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return processor.Main(arguments);
}

}  // namespace quorvane
