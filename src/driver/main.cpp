// quorvane: the hub's nightly run in the current directory.
#include <exception>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/check.h"
#include "driver/real_machine.h"
#include "driver/run.h"
#include "driver/usage.h"
#include "host/clock.h"
#include "host/executable.h"
#include "host/signals.h"
#include "host/terminal_io.h"
#include "host/users.h"
#include "screen/terminal.h"
#include "util/dos_error.h"
#include "util/printable.h"
#include "util/run_log.h"
#include "util/strings.h"

namespace {

// Lines ended by LF with the host's log line end instead (CR LF on
// Windows), so that what standard error adds to a log ends its lines as
// the rest of the log does.
std::string InLogLineEnds(std::string_view text) {
  const std::string_view line_end = quorvane::host::LogLineEnd();
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out += line_end;
    } else {
      out += c;
    }
  }
  return out;
}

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

// Runs body. A fault that escapes it (memory, or a fault of the program)
// is told on errors by its DOS error's name, and that error is returned;
// nothing when body ended by itself.
template <typename Body>
std::optional<quorvane::DosError> WithFaultsTold(std::ostream& errors, Body body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    errors << "quorvane: " << quorvane::DosErrorName(quorvane::DosError::kOutOfMemory) << '\n';
    return quorvane::DosError::kOutOfMemory;
  } catch (const std::exception& fault) {
    // What a fault says may hold a file's name.
    errors << "quorvane: " << quorvane::DosErrorName(quorvane::DosError::kInternalError) << ": "
           << quorvane::PrintableText(fault.what()) << '\n';
    return quorvane::DosError::kInternalError;
  }
  return std::nullopt;
}

// quorvane --check on the hub, as the user the run would be: its lines on
// standard output, its exit code.
int CheckHub(quorvane::RealMachine& machine, std::string run_tail, std::string qvcmd,
             const quorvane::host::UserSwitch& user_switch) {
  const quorvane::DosFiles& files = machine.files();
  const std::optional<quorvane::host::FileInfo> hub = files.file_system().Stat(files.working_directory());
  int code = 0;
  std::ostringstream errors;
  const std::optional<quorvane::DosError> fault = WithFaultsTold(errors, [&] {
    const quorvane::CheckOutcome outcome = quorvane::CheckRun(quorvane::CheckContext{
        files, machine.clock(), machine.environment(), std::move(run_tail), std::move(qvcmd), user_switch,
        quorvane::host::CurrentUserName(), hub ? quorvane::host::OwnerName(*hub) : std::string()});
    quorvane::host::WriteStandardOutput(outcome.text);
    code = outcome.exit_code;
  });
  quorvane::host::WriteStandardError(errors.str());
  return fault ? quorvane::DosErrorExitCode(*fault) : code;
}

// How a run ended: its exit code and why.
struct Ending {
  int code = 0;
  std::vector<quorvane::ExitReason> causes;
};

// Runs the hub. The run reports its own stops; what escapes it (only its
// set-up can throw) ends with the same names and exit codes, told on errors.
Ending RunReportingFaults(quorvane::RunContext context, std::ostream& errors) {
  Ending ending;
  const std::optional<quorvane::DosError> fault = WithFaultsTold(errors, [&] {
    quorvane::Run run(std::move(context));
    ending.code = run.Execute();
    ending.causes = run.causes();
  });
  if (fault) {
    ending.code = quorvane::DosErrorExitCode(*fault);
    ending.causes = {quorvane::ExitReason(quorvane::ExitCause::kStoppedByError, quorvane::DosErrorName(*fault))};
  }
  return ending;
}

// The log's first line, which names the run (and the user a run as root
// switched to), in the host's log line end.
void WriteLogFirstLine(quorvane::RealMachine& machine, const std::string& command_tail,
                       const quorvane::host::UserSwitch& user_switch) {
  const std::optional<std::string> switched_user =
      user_switch.switched() ? std::optional<std::string>(user_switch.user) : std::nullopt;
  quorvane::host::WriteStandardOutput(
      quorvane::RunLogFirstLine(machine.clock().NowWithOffset(), machine.files().host_directory(),
                                quorvane::ControlFileNameOf(command_tail), switched_user) +
      std::string(quorvane::host::LogLineEnd()));
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered before any file or the terminal is
  // touched.
  const std::string command_tail = quorvane::BuildCommandTail(quorvane::host::ProgramArguments(argc, argv));
  if (const std::optional<std::string> answer = quorvane::AnswerToCommandTail(command_tail)) {
    quorvane::host::WriteStandardOutput(*answer);
    return 0;
  }

  quorvane::RealMachine machine(quorvane::DosFiles::ForProcess());
  // Run by root in a hub of the mailer's user, the run is that user before
  // it opens a file: it leaves the hub the mailer's, and whoever owns the
  // hub cannot make it write, read or run what that user could not.
  const quorvane::host::UserSwitch user_switch = quorvane::host::SwitchToOwnerOf(machine.files().host_directory());
  // qvcmd, installed beside quorvane, is the command processor when the
  // environment names none.
  std::string qvcmd = quorvane::host::PathBesideExecutable(quorvane::host::ExecutableFileName("qvcmd"), argv[0]);
  // --check looks at the hub as the run would, after the same switch.
  if (std::optional<std::string> run_tail = quorvane::CheckedRunTail(command_tail)) {
    return CheckHub(machine, std::move(*run_tail), qvcmd, user_switch);
  }
  quorvane::TextScreen& screen = machine.screen();
  const bool output_is_terminal = quorvane::host::StandardOutputIsTerminal();
  const quorvane::TerminalMode mode = quorvane::ChooseTerminalMode(
      output_is_terminal, machine.environment().Get("NO_COLOR"), machine.environment().Get("TERM"));
  // A log's every line ends as the host's log lines do: CR LF on Windows.
  const std::string_view line_end = quorvane::host::LogLineEnd();
  quorvane::TerminalRenderer terminal(mode, quorvane::host::WriteStandardOutput, quorvane::host::SteadySeconds,
                                      line_end);
  screen.SetObserver(&terminal);
  // Also under cron: a signal must not leave a busy flag or a temporary
  // report behind, whatever the output is.
  quorvane::host::InstallSignalCleanup(SignalTerminalOf(mode));

  // The log of a scheduled run (output to a file, a pipe or a mail) gets a
  // first line that names the run before the first page (and the user the
  // run switched to), and a last line with the exit code and its causes
  // after everything else, also when a signal ends the run.
  const bool logged = !output_is_terminal;
  if (logged) {
    WriteLogFirstLine(machine, command_tail, user_switch);
    quorvane::host::WriteExitLineOnSignal();
  }

  // A stopped run's report waits until the terminal is given back, so that
  // it is not written into the middle of the drawn screen.
  std::ostringstream errors;
  quorvane::RunContext context = machine.Context(command_tail, std::move(qvcmd), &errors);
  context.user_switch = user_switch;
  const Ending ending = RunReportingFaults(std::move(context), errors);
  terminal.Finish(screen);
  quorvane::host::WriteStandardError(InLogLineEnds(errors.str()));
  if (logged) {
    quorvane::host::WriteStandardOutput(quorvane::ExitLine(ending.code, ending.causes) + std::string(line_end));
  }
  return ending.code;
}
