// One run of the hub: its settings, tables, counters, files and screen,
// and its phases in the order they run.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/control_file.h"
#include "dos/clock.h"
#include "dos/dos_files.h"
#include "dos/environment.h"
#include "dos/hub_lock.h"
#include "dos/program_runner.h"
#include "dos/text_files.h"
#include "dos/text_screen.h"
#include "outbound/outbound_phase.h"
#include "report/report_phase.h"

namespace quorvane {

// The machine the run works on. Tests pass a scratch directory, a fixed
// clock, a map environment, a recording runner and a virtual screen.
struct Host {
  const DosFiles* files = nullptr;
  Clock* clock = nullptr;
  const Environment* environment = nullptr;
  ProgramRunner* runner = nullptr;
  TextScreen* screen = nullptr;
  std::ostream* errors = nullptr;  // where a stopped run says why (standard error)
  std::string command_tail;        // as DOS records it: one blank, then the arguments
  std::string default_comspec;     // COMSPEC when the host environment has none
};

class Run {
 public:
  explicit Run(const Host& host);

  // The whole run. Returns the exit code: 0 for a run that reached its end
  // and did everything asked of it, kIncompleteRunExitCode for one that
  // reached its end without the attach or the archive, the stopping error's
  // code otherwise, after its name and subject have been shown on the
  // screen and written to the error stream.
  int Execute();

  // The phases, in the order Execute calls them.
  void StartUp();
  void ReadControlFile();
  // False after showing the stop message when no report file was found.
  bool ReportFilesGiven();
  void ReadFeeds();
  void WriteReports();
  void EndRun();

  // Writes whole lines to the junkyard log.
  void Junk(const std::vector<std::string>& lines);
  void Junk(const std::string& line);

  // --- The run's state. Phases in several files and tests use it. ---
  Host host;
  TextScreen& screen;
  Console console;
  Clock& clock;
  const DosFiles& files;
  DosEnvironment environment;
  HubLock hub_lock;  // held from start-up until the run is gone, after its files are closed
  OpenFiles open_files;
  // Open from start-up: the control file until it is read, the work file
  // and the junkyard until the feeds are read.
  TextInputFile control_file;
  TextOutputFile work_file;
  TextOutputFile junkyard;

  std::string ControlFileName;
  ControlSettings settings;

  // The shared tables; a table of upper bound u has the entries 0 to u.

  // What the control file gave.
  std::vector<std::string> report_files;
  std::vector<std::string> excludes;
  bool missing_files = false;
  long long AreaRecordCount = 0;
  ReportNames reports;

  // One-character constants shared by all phases.
  const std::string JulianLetter = "J";
  const std::string Slash = "/";
  const std::string Dash = "-";
  const std::string Hash = "#";
  const std::string Tab = "\t";
  const std::string Blank = " ";

 private:
  void ReportStop(const std::string& message);
  // Closes the files still open, then reports the first failure, if any.
  void CloseWorkFiles();
};

}  // namespace quorvane
