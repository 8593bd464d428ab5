// qvcmd on the host: the process's own directory, PATH, terminal and children.
#include "qvcmd/qvcmd.h"

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "host/environment.h"
#include "host/executable.h"
#include "host/process.h"
#include "host/terminal_io.h"
#include "qvcmd/command_processor.h"

namespace quorvane {
namespace {

// Home and clear: what CLS sends to a terminal that can move its cursor.
constexpr std::string_view kClearTerminal = "\x1b[H\x1b[2J";

}  // namespace

int QvcmdMain(int argc, char** argv) {
  // Stopping the command processor stops what it runs, after the grace to
  // clean up: quorvane starts qvcmd as the leader of a group of its own, and
  // the archiver and whatever that starts are in it.
  host::StopGroupWithParent();
  DosFiles files = DosFiles::ForProcess();
  const HostEnvironment environment;
  CommandProcessor::Context setup;
  setup.files = &files;
  setup.path_variable = host::ProgramSearchPath(environment);
  setup.run = [](const std::string& program, const std::vector<std::string>& arguments) {
    return host::RunAndWait(program, arguments, std::string());
  };
  setup.clear_screen = [&environment] {
    if (host::StandardOutputIsTerminal() && environment.Get("TERM") != "dumb") {
      host::WriteStandardOutput(kClearTerminal);
    }
  };
  setup.errors = &std::cerr;
  CommandProcessor processor(std::move(setup));
  return processor.Main(host::ProgramArguments(argc, argv));
}

}  // namespace quorvane
