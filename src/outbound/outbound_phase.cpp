// The outbound flow file and the dated archive: the settings and the
// reports' names turned into calls on the flow-file and archive helpers.
#include "outbound/outbound_phase.h"

#include <optional>
#include <string>

#include "host/signals.h"
#include "outbound/archive.h"
#include "outbound/flow_file.h"
#include "outbound/line_append.h"

namespace quorvane {
namespace {

// Where the outbound step writes its two check messages when the output
// phase drew no box extension and so left no message row.
constexpr int kFirstCheckRow = 19;

// The flow file's extension without a MODE line.
constexpr char kNormalFlowExtension[] = "FLO";

}  // namespace

std::optional<AttachProblem> FindAttachProblem(const ControlSettings& settings, const ReportNames& reports) {
  if (settings.outbound_dir.empty()) {
    return AttachProblem{ExitCause::kNoOutboundArea, "You did not specify your outbound area!"};
  }
  if (settings.uplink_address.empty()) {
    return AttachProblem{ExitCause::kNoUplinkAddress, "You did not specify your QVL uplink!"};
  }
  if (!ValidNetNode(settings.uplink_net) || !ValidNetNode(settings.uplink_node)) {
    return AttachProblem{ExitCause::kBadUplinkAddress, "Your QVL uplink address is not a valid net/node!"};
  }
  // No MYNETHUB, so no uplink report: the attach line would name only the
  // hub's directory.
  if (reports.uplink_report.empty()) {
    return AttachProblem{ExitCause::kNoUplinkReport, "You did not specify your MYNETHUB address!"};
  }
  return std::nullopt;
}

namespace {

// In the colours the output phase left, over whatever stands there.
void ShowCheckMessages(Console& console, const std::string& problem) {
  BoxRows& boxes = console.boxes();
  if (!boxes.message_row_set) {
    boxes.message_row = kFirstCheckRow;
    boxes.message_row_set = true;
    // The archive box follows below the two messages instead of over them.
    boxes.box_row = kFirstCheckRow + 1;
  }
  console.ShowMessage(boxes.message_row, "Check the control file.");
  ++boxes.message_row;
  console.ShowMessage(boxes.message_row, problem);
}

// The mailer deletes a flow file whose lines it has all sent without any
// other lock; holding its busy flag keeps a line added meanwhile from being
// lost with it.
StepOutcome AttachUnderBusyFlag(const ControlSettings& settings, const std::string& flow_file_path,
                                const std::string& attach_line, const DosFiles& files, Clock& clock, Console& console) {
  const std::string flag_name = BusyFlagName(settings.uplink_net, settings.uplink_node);
  BusyFlag flag(files, clock, settings.outbound_dir, flag_name, kBusyWaitSeconds);
  if (flag.stale_process()) {
    // One more line in the box, below the "Creating" message.
    --console.boxes().box_row;
    console.ExtendBox(StaleBusyFlagMessage(flag_name, *flag.stale_process()));
    console.Settle();
  }
  if (flag.state() == BusyFlagState::kBusy) {
    console.RewriteMessageRow("The outbound for " + settings.uplink_address + " is busy: no file attach was made");
    console.Settle();
    return ExitCause::kOutboundBusy;
  }
  // Created when missing, added to otherwise; the mailer's lines stay as
  // they are, whatever the append meets.
  AppendLine({.files = files, .name = flow_file_path}, attach_line);
  return kStepDone;
}

// Runs FLATOUT.BAT through the command processor with the screen page saved
// around it; what came of the run.
ProgramOutcome RunBatchFile(const DosEnvironment& environment, ProgramRunner& runner, Console& console) {
  const int saved_row = console.row();
  const int saved_column = console.column();
  const std::optional<TextPage> saved = console.SaveTextPage();
  if (!saved) console.PrintLine(kScreenSaveError);

  // The command processor by its whole name, blanks and all, so that one
  // installed under C:\Program Files is found.
  const ProgramOutcome outcome =
      runner.RunFileWithin(environment.EnvironmentValue("COMSPEC"), BatchArgumentText(),
                           ArchiveTimeLimit(environment.EnvironmentValue(kArchiveSecondsVariable)));

  // A page that was never saved is not put back: there is nothing to put.
  if (saved) {
    if (console.RestoreTextPage(*saved)) {
      console.Locate(saved_row, saved_column);
    } else {
      console.PrintLine(kScreenRestoreError);
    }
  }
  return outcome;
}

}  // namespace

StepOutcome WriteFlowFile(const ControlSettings& settings, const ReportNames& reports, const DosFiles& files,
                          Clock& clock, Console& console) {
  if (!settings.uplink_given) return kStepDone;
  if (const std::optional<AttachProblem> problem = FindAttachProblem(settings, reports)) {
    ShowCheckMessages(console, problem->message);
    return problem->cause;
  }

  const std::string& extension = settings.flow_extension.empty() ? kNormalFlowExtension : settings.flow_extension;
  const std::string flow_file_path =
      FlowFilePath(settings.outbound_dir, settings.uplink_net, settings.uplink_node, extension);
  console.Clear();
  console.boxes().box_row = 0;
  console.OpenBox("Create Outbound File Attach");
  console.ShowMessage(console.boxes().message_row,
                      "Creating " + flow_file_path + " flow file to " + settings.uplink_address);
  console.Settle();

  // The attach line names the uplink report by the start path; once that
  // names another directory, the mailer would send another hub's report.
  if (!files.StillInStartDirectory()) {
    console.RewriteMessageRow(kHubMovedMessage);
    console.Settle();
    return ExitCause::kHubMoved;
  }
  const std::string attach_line = AttachLineFor(files, reports.uplink_report_path);
  return AttachUnderBusyFlag(settings, flow_file_path, attach_line, files, clock, console);
}

StepOutcome ArchiveMasterReport(const ControlSettings& settings, const ReportNames& reports, OpenFiles& open_files,
                                const DosEnvironment& environment, ProgramRunner& runner, Console& console) {
  if (!settings.archive_given) return kStepDone;

  console.OpenBox("Create Archive with Julian Date");
  const std::string& report = reports.master_report;
  if (report.empty()) {
    // No MYNETNODE line: there is no master report, and an archiver given an
    // empty name could take the whole directory.
    console.ShowMessage(console.boxes().message_row, kNothingToArchiveMessage);
    console.Settle();
    return ExitCause::kNothingToArchive;
  }
  console.ShowMessage(console.boxes().message_row, LoadingMessage(ArchiverName(settings.archive_command), report));
  console.Settle();

  const DosFiles& files = open_files.files();
  const std::string archive_name = ArchiveName(report);
  // FLATOUT.BAT is ours alone and exists only while the archiver runs: a
  // signal that ends the run takes it away too.
  const HostName batch_file_path = files.ResolveForCreate(kBatchFileName);
  host::ScopedRemoveOnSignal remove_batch_file(batch_file_path.ok ? batch_file_path.path : std::string());
  TextOutputFile batch_file;
  batch_file.Open(open_files, kBatchFileName, OutputMode::kOutput);
  batch_file.PrintLines(BatchFileLines(settings.archive_command, archive_name, report));
  batch_file.Close();

  const ProgramOutcome outcome = RunBatchFile(environment, runner, console);
  files.DeleteFiles(kBatchFileName);

  // What an archiver stopped at the limit left behind is no archive.
  StepOutcome step = kStepDone;
  if (!outcome.finished) {
    step = ExitCause::kArchiverNotFinished;
    console.RewriteMessageRow(NotFinishedMessage(report));
  } else if (outcome.result != 0 || !files.Exists(archive_name)) {
    step = outcome.result != 0 ? ExitCause::kArchiverFailed : ExitCause::kNoArchiveLeft;
    console.RewriteMessageRow(NotArchivedMessage(report, outcome.result));
  } else {
    console.RewriteMessageRow(ArchivedMessage(report, archive_name));
  }
  console.Settle();
  return step;
}

}  // namespace quorvane
