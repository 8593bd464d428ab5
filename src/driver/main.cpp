// quorvane: the hub's nightly run in the current directory.
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "dos/host_programs.h"
#include "dos/terminal.h"
#include "driver/run.h"
#include "driver/usage.h"
#include "host/clock.h"
#include "host/environment.h"
#include "host/executable.h"
#include "host/signals.h"
#include "host/terminal_io.h"
#include "util/dos_error.h"

namespace {

quorvane::host::SignalTerminal SignalTerminalOf(quorvane::TerminalMode mode) {
  switch (mode) {
    case quorvane::TerminalMode::kColor:
      return quorvane::host::SignalTerminal::kColor;
    case quorvane::TerminalMode::kMonochrome:
      return quorvane::host::SignalTerminal::kMonochrome;
    case quorvane::TerminalMode::kFinalText:
      break;
  }
  return quorvane::host::SignalTerminal::kNone;
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered before any file or the terminal is
  // touched.
  if (const std::optional<std::string> answer = quorvane::AnswerToCommandTail(quorvane::BuildCommandTail(argc, argv))) {
    quorvane::host::WriteStandardOutput(*answer);
    return 0;
  }

  quorvane::DosFiles files = quorvane::DosFiles::ForProcess();
  quorvane::SystemClock clock;
  quorvane::HostEnvironment environment;
  quorvane::TextScreen screen;
  quorvane::HostProgramRunner runner(files, &screen);

  const quorvane::TerminalMode mode = quorvane::ChooseTerminalMode(
      quorvane::host::StandardOutputIsTerminal(), environment.Get("NO_COLOR"), environment.Get("TERM"));
  quorvane::TerminalRenderer terminal(mode, quorvane::host::WriteStandardOutput, quorvane::host::SteadySeconds);
  screen.SetObserver(&terminal);
  // Also under cron: a signal must not leave a busy flag or a temporary
  // report behind, whatever the output is.
  quorvane::host::InstallSignalCleanup(SignalTerminalOf(mode));

  // A stopped run's report waits until the terminal is given back, so that
  // it is not written into the middle of the drawn screen.
  std::ostringstream errors;

  quorvane::Host host;
  host.files = &files;
  host.clock = &clock;
  host.environment = &environment;
  host.runner = &runner;
  host.screen = &screen;
  host.errors = &errors;
  host.command_tail = quorvane::BuildCommandTail(argc, argv);
  // qvcmd, installed beside quorvane, is the command processor when the
  // environment names none.
  host.default_comspec = quorvane::host::PathBesideExecutable("qvcmd", argv[0]);

  // The run reports its own stops; what escapes it (only its set-up can
  // throw) ends with the same names and exit codes.
  int code = 0;
  try {
    quorvane::Run run(host);
    code = run.Execute();
  } catch (const std::bad_alloc&) {
    errors << "quorvane: " << quorvane::DosErrorName(quorvane::DosError::kOutOfMemory) << '\n';
    code = quorvane::DosErrorExitCode(quorvane::DosError::kOutOfMemory);
  } catch (const std::exception& fault) {
    errors << "quorvane: " << quorvane::DosErrorName(quorvane::DosError::kInternalError) << ": " << fault.what()
           << '\n';
    code = quorvane::DosErrorExitCode(quorvane::DosError::kInternalError);
  }
  terminal.Finish(screen);
  quorvane::host::WriteStandardError(errors.str());
  return code;
}
