// The outbound steps after the reports: the file attach in the mailer's
// flow file, and the dated archive of the master report.
#pragma once

#include <optional>

#include "console/console.h"
#include "control/control_settings.h"
#include "dos/dos_files.h"
#include "dos/environment.h"
#include "dos/program_runner.h"
#include "dos/text_files.h"
#include "host/clock.h"
#include "report/report_phase.h"
#include "util/run_log.h"

namespace quorvane {

// What became of the outbound or the archive step: nothing when it was
// done or nothing was asked of it; otherwise why it was not done, one of
// the "no attach" or the "no archive" causes.
using StepOutcome = std::optional<ExitCause>;
inline constexpr StepOutcome kStepDone = std::nullopt;

// What the outbound box shows, and the run repeats on standard error, when
// the hub directory was moved while the run worked.
inline constexpr char kHubMovedMessage[] = "The hub directory was moved during the run: no file attach was made";

// What keeps the attach from being made: the cause and the line the
// outbound step shows below "Check the control file.".
struct AttachProblem {
  ExitCause cause;
  const char* message;
};

// What keeps the attach of the uplink report from being made, if anything:
// no outbound directory, no uplink address or one that is no net/node, no
// uplink report (no MYNETHUB address).
std::optional<AttachProblem> FindAttachProblem(const ControlSettings& settings, const ReportNames& reports);

// With an UPLINK line: adds the line that attaches the uplink report to the
// uplink's flow file in the OUTBOUND directory, holding the mailer's busy
// flag meanwhile, in a box of its own on a cleared screen. A setting that is
// missing or bad is told below the output box instead, and nothing is
// attached; so is a busy outbound, after waiting for it, and a hub
// directory that was moved or swapped since the run began (kHubMoved).
// clock: for that wait.
StepOutcome WriteFlowFile(const ControlSettings& settings, const ReportNames& reports, const DosFiles& files,
                          Clock& clock, Console& console);

// With an ARCHIVE line: compresses the master report into the archive whose
// extension carries the day of the year, by writing FLATOUT.BAT and running
// it through the command processor (COMSPEC), within the time limit
// (QUORVANE_ARCHIVE_SECONDS); the screen page is saved around the run and
// put back. Done only when the archive is there afterwards.
StepOutcome ArchiveMasterReport(const ControlSettings& settings, const ReportNames& reports, OpenFiles& open_files,
                                const DosEnvironment& environment, ProgramRunner& runner, Console& console);

}  // namespace quorvane
