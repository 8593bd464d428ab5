// qvcmd on the host: the process's own directory, PATH, terminal and children.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "dos/command_processor.h"
#include "dos/qvcmd.h"
#include "dos/terminal.h"

namespace quorvane {

int QvcmdMain(int argc, char** argv) {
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
