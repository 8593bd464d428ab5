// One run of the hub: the phases in the order they run, and the files and
// screen they share, which the run keeps to itself.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "dos/dos_files.h"
#include "dos/environment.h"
#include "dos/program_runner.h"
#include "dos/text_files.h"
#include "driver/hub_lock.h"
#include "host/clock.h"
#include "host/users.h"
#include "screen/text_screen.h"
#include "util/run_log.h"

namespace quorvane {

struct ControlFile;

// The standard-error line for a report file whose name stands on disk in
// two spellings (the one read first, then the others): "two spellings of
// one report file: read 250-13.QVL (2026-12-01 03:00), not 250-13.qvl
// (2027-01-04 02:10)". clock shows a file time as the host's local time.
std::string SpellingsLine(const std::vector<FoundFile>& spellings, Clock& clock);

// What the run works with: its files, clock, environment, program runner
// and screen, where a stopped run says why, and its command line. main and
// the benchmarks take these from a RealMachine; tests pass a scratch
// directory, a fixed clock, a map environment, a recording runner and a
// virtual screen.
struct RunContext {
  const DosFiles& files;
  Clock& clock;
  const Environment& environment;
  ProgramRunner& runner;
  TextScreen& screen;
  std::ostream* errors = nullptr;  // where a stopped run says why (standard error)
  std::string command_tail;        // as DOS records it: one blank, then the arguments
  std::string default_comspec;     // COMSPEC when the environment has none
  // What main's switch to the hub directory's owner did before anything was
  // opened (host::SwitchToOwnerOf): a failed one stops the run at start-up.
  host::UserSwitch user_switch;
};

// The control file a command tail names: CRUISE.CTL for an empty tail,
// otherwise the whole tail without its leading blanks (a tail of blanks
// only names no file).
std::string ControlFileNameOf(std::string_view command_tail);

class Run {
 public:
  explicit Run(RunContext context);
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The whole run. Returns the exit code: 0 for a run that reached its end
  // and did everything asked of it, kIncompleteRunExitCode for one that
  // reached its end without doing all its control file asks (a line of it
  // not understood, no report file, the attach or the archive not made),
  // the stopping error's code otherwise, after its name and subject have
  // been shown on the screen and written to the error stream. Each line not
  // understood is told on the error stream as well.
  int Execute();

  // Why Execute returned its code, in the order the run came upon them:
  // "everything done" alone for 0; what was not done for
  // kIncompleteRunExitCode; for a stop, what was not done before it and
  // then the stop.
  const std::vector<ExitReason>& causes() const { return causes_; }

 private:
  // The phases in their order; what they did not do goes to causes_.
  void RunPhases();
  // Clears the screen, takes the phase timer, stops when a root run could
  // not become the hub's owner, opens the control file, takes the hub lock,
  // creates the work file and the junkyard and writes the junkyard's banner.
  void StartUp();
  // Tells each control-file line not understood on the error stream, and
  // counts them among the causes.
  void ReportLinesNotUnderstood(const ControlFile& control);
  // False after showing the stop message when no report file was found.
  bool ReportFilesGiven(const ControlFile& control);
  // Notes why the outbound or the archive step was not done, if it was not.
  void NoteStep(std::optional<ExitCause> why_not);
  // The cursor to row 24, column 1, and every file closed.
  void EndRun();
  // Closes the files open from start-up, then reports the first failure.
  void CloseStartUpFiles();
  // Reports the stop and notes it among the causes; the error's exit code.
  // reason: the host's, for standard error only.
  int Stopped(DosError error, const std::string& message, const std::string& reason = {});
  // The message on the screen; on the error stream with the host's reason.
  void ReportStop(const std::string& message, const std::string& reason = {});
  // One line on standard error, "quorvane: " and the message with its
  // control bytes shown as \xNN.
  void ReportOnStandardError(std::string_view message);

  const DosFiles& files() const { return context_.files; }
  Clock& clock() const { return context_.clock; }

  RunContext context_;
  std::vector<ExitReason> causes_;
  Console console_;
  DosEnvironment environment_;
  HubLock hub_lock_;  // held from start-up until the run is gone, after its files are closed
  OpenFiles open_files_;
  // Open from start-up: the control file until it is read, the work file
  // and the junkyard until the feeds are read.
  TextInputFile control_file_;
  TextOutputFile work_file_;
  TextOutputFile junkyard_;
};

}  // namespace quorvane
