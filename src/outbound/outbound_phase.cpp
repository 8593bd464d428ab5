// The outbound flow file and the dated archive: run state turned into calls
// on the flow-file and archive helpers.
#include "dos/line_append.h"
#include "dos/signal_cleanup.h"
#include "driver/run.h"
#include "outbound/archive.h"
#include "outbound/flow_file.h"
#include "util/tables.h"

namespace quorvane {
namespace {

// Where the outbound step writes its two check messages when the output
// phase drew no box extension and so left no message row.
constexpr int kFirstCheckRow = 19;

}  // namespace

StepOutcome Run::WriteFlowFile() {
  if (!settings.UplinkGiven) return StepOutcome::kDone;
  if (settings.FlowExtension.empty()) settings.FlowExtension = "FLO";

  std::string problem;
  if (settings.OutboundDir.empty()) {
    problem = "You did not specify your outbound area!";
  } else if (settings.UplinkAddress.empty()) {
    problem = "You did not specify your QVL uplink!";
  } else if (!ValidNetNode(settings.UplinkNet) || !ValidNetNode(settings.UplinkNode)) {
    problem = "Your QVL uplink address is not a valid net/node!";
  } else if (HubFileName.empty()) {
    // No MYNETHUB, so no uplink report: the attach line would name only the
    // hub's directory.
    problem = "You did not specify your MYNETHUB address!";
  }
  if (!problem.empty()) {
    // In the colours the output phase left, over whatever stands there.
    if (!box.message_row_set) {
      box.MessageRow = kFirstCheckRow;
      box.message_row_set = true;
      // The archive box follows below the two messages instead of over them.
      box.BoxRow = kFirstCheckRow + 1;
    }
    ShowMessage(screen, box.MessageRow, "Check the control file.");
    ++box.MessageRow;
    ShowMessage(screen, box.MessageRow, problem);
    return StepOutcome::kNotDone;
  }

  const std::string flow_file_path =
      FlowFilePath(settings.OutboundDir, settings.UplinkNet, settings.UplinkNode, settings.FlowExtension);
  screen.Clear();
  box.BoxRow = 0;
  OpenBox(screen, "Create Outbound File Attach", box);
  ShowMessage(screen, box.MessageRow, "Creating " + flow_file_path + " flow file to " + settings.UplinkAddress);
  screen.Settle();

  const std::string attach_line =
      AttachLine(files.CurrentDrive(), files.CurrentDirectory(), NameOnDisk(files, HubFileName));
  {
    // The mailer deletes a flow file whose lines it has all sent without any
    // other lock; holding its busy flag keeps a line added meanwhile from
    // being lost with it.
    const std::string flag_name = BusyFlagName(settings.UplinkNet, settings.UplinkNode);
    BusyFlag flag(files, clock, settings.OutboundDir, flag_name, kBusyWaitSeconds);
    if (flag.stale_process()) {
      // One more line in the box, below the "Creating" message.
      --box.BoxRow;
      ExtendBox(screen, box, StaleBusyFlagMessage(flag_name, *flag.stale_process()));
      screen.Settle();
    }
    if (flag.state() == BusyFlagState::kBusy) {
      RewriteMessageRow(screen, box,
                        "The outbound for " + settings.UplinkAddress + " is busy: no file attach was made");
      screen.Settle();
      return StepOutcome::kNotDone;
    }
    // Created when missing, added to otherwise; the mailer's lines stay as
    // they are, whatever the append meets.
    AppendLine(files, flow_file_path, attach_line);
  }
  settings.UplinkGiven = false;
  return StepOutcome::kDone;
}

StepOutcome Run::ArchiveMasterReport() {
  if (!settings.ArchiveGiven) return StepOutcome::kDone;

  OpenBox(screen, "Create Archive with Julian Date", box);
  const std::string& report = settings.ReportFileName;
  if (report.empty()) {
    // No MYNETNODE line: there is no master report, and an archiver given an
    // empty name could take the whole directory.
    ShowMessage(screen, box.MessageRow, kNothingToArchiveMessage);
    screen.Settle();
    return StepOutcome::kNotDone;
  }
  ShowMessage(screen, box.MessageRow, LoadingMessage(ArchiverName(settings.ArchiveCommand), report));
  screen.Settle();

  const std::string archive_name = ArchiveName(report);
  // FLATOUT.BAT is ours alone and exists only while the archiver runs: a
  // signal that ends the run takes it away too.
  const HostName batch_file = files.ResolveForCreate(kBatchFileName);
  host::ScopedRemoveOnSignal remove_batch_file(batch_file.ok ? batch_file.path : std::string());
  TextOutputFile batch_file_lines;
  batch_file_lines.Open(open_files, kBatchFileName, OutputMode::kOutput);
  batch_file_lines.PrintLines(BatchFileLines(settings.ArchiveCommand, archive_name, report));
  batch_file_lines.Close();

  Redimension(ScreenSaveBuffer, 2000);
  Redimension(ExcludeList, 10);
  Redimension(IncludeList, 10);
  Redimension(NodeList, 10);
  Redimension(AreaLines, 10);

  const int saved_row = screen.row();
  const int saved_column = screen.column();
  const bool saved = screen.SaveTextPage(ScreenSaveBuffer.data() + 1, 0) == 0;
  if (!saved) screen.PrintLine({kScreenSaveError});

  const ProgramOutcome outcome =
      host.runner->RunProgramWithin(BatchCommandLine(environment.EnvironmentValue("COMSPEC")),
                                    ArchiveTimeLimit(host.environment->Get(kArchiveSecondsVariable)));

  // A page that was never saved is not put back: the buffer holds nothing.
  if (saved) {
    if (screen.RestoreTextPage(ScreenSaveBuffer.data() + 1, 0) == 0) {
      screen.Locate(saved_row, saved_column);
    } else {
      screen.PrintLine({kScreenRestoreError});
    }
  }
  files.DeleteFiles(kBatchFileName);

  // What an archiver stopped at the limit left behind is no archive.
  const bool archived =
      outcome.finished && outcome.result == 0 && files.FileMissing(archive_name + std::string(1, '\0')) == 0;
  if (archived) {
    RewriteMessageRow(screen, box, ArchivedMessage(report, archive_name));
  } else if (!outcome.finished) {
    RewriteMessageRow(screen, box, NotFinishedMessage(report));
  } else {
    RewriteMessageRow(screen, box, NotArchivedMessage(report, outcome.result));
  }
  screen.Settle();
  return archived ? StepOutcome::kDone : StepOutcome::kNotDone;
}

}  // namespace quorvane
