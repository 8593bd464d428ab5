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
  if (!settings.uplink_given) return StepOutcome::kDone;
  if (settings.flow_extension.empty()) settings.flow_extension = "FLO";

  std::string problem;
  if (settings.outbound_dir.empty()) {
    problem = "You did not specify your outbound area!";
  } else if (settings.uplink_address.empty()) {
    problem = "You did not specify your QVL uplink!";
  } else if (!ValidNetNode(settings.uplink_net) || !ValidNetNode(settings.uplink_node)) {
    problem = "Your QVL uplink address is not a valid net/node!";
  } else if (HubFileName.empty()) {
    // No MYNETHUB, so no uplink report: the attach line would name only the
    // hub's directory.
    problem = "You did not specify your MYNETHUB address!";
  }
  if (!problem.empty()) {
    // In the colours the output phase left, over whatever stands there.
    if (!console.boxes().message_row_set) {
      console.boxes().message_row = kFirstCheckRow;
      console.boxes().message_row_set = true;
      // The archive box follows below the two messages instead of over them.
      console.boxes().box_row = kFirstCheckRow + 1;
    }
    console.ShowMessage(console.boxes().message_row, "Check the control file.");
    ++console.boxes().message_row;
    console.ShowMessage(console.boxes().message_row, problem);
    return StepOutcome::kNotDone;
  }

  const std::string flow_file_path =
      FlowFilePath(settings.outbound_dir, settings.uplink_net, settings.uplink_node, settings.flow_extension);
  console.Clear();
  console.boxes().box_row = 0;
  console.OpenBox("Create Outbound File Attach");
  console.ShowMessage(console.boxes().message_row,
                      "Creating " + flow_file_path + " flow file to " + settings.uplink_address);
  console.Settle();

  const std::string attach_line =
      AttachLine(files.CurrentDrive(), files.CurrentDirectory(), NameOnDisk(files, HubFileName));
  {
    // The mailer deletes a flow file whose lines it has all sent without any
    // other lock; holding its busy flag keeps a line added meanwhile from
    // being lost with it.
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
      return StepOutcome::kNotDone;
    }
    // Created when missing, added to otherwise; the mailer's lines stay as
    // they are, whatever the append meets.
    AppendLine(files, flow_file_path, attach_line);
  }
  settings.uplink_given = false;
  return StepOutcome::kDone;
}

StepOutcome Run::ArchiveMasterReport() {
  if (!settings.archive_given) return StepOutcome::kDone;

  console.OpenBox("Create Archive with Julian Date");
  const std::string& report = settings.report_file_name;
  if (report.empty()) {
    // No MYNETNODE line: there is no master report, and an archiver given an
    // empty name could take the whole directory.
    console.ShowMessage(console.boxes().message_row, kNothingToArchiveMessage);
    console.Settle();
    return StepOutcome::kNotDone;
  }
  console.ShowMessage(console.boxes().message_row, LoadingMessage(ArchiverName(settings.archive_command), report));
  console.Settle();

  const std::string archive_name = ArchiveName(report);
  // FLATOUT.BAT is ours alone and exists only while the archiver runs: a
  // signal that ends the run takes it away too.
  const HostName batch_file = files.ResolveForCreate(kBatchFileName);
  host::ScopedRemoveOnSignal remove_batch_file(batch_file.ok ? batch_file.path : std::string());
  TextOutputFile batch_file_lines;
  batch_file_lines.Open(open_files, kBatchFileName, OutputMode::kOutput);
  batch_file_lines.PrintLines(BatchFileLines(settings.archive_command, archive_name, report));
  batch_file_lines.Close();

  const int saved_row = console.row();
  const int saved_column = console.column();
  const std::optional<TextPage> saved = console.SaveTextPage();
  if (!saved) console.PrintLine(kScreenSaveError);

  const ProgramOutcome outcome =
      host.runner->RunProgramWithin(BatchCommandLine(environment.EnvironmentValue("COMSPEC")),
                                    ArchiveTimeLimit(host.environment->Get(kArchiveSecondsVariable)));

  // A page that was never saved is not put back: the buffer holds nothing.
  if (saved) {
    if (console.RestoreTextPage(*saved)) {
      console.Locate(saved_row, saved_column);
    } else {
      console.PrintLine(kScreenRestoreError);
    }
  }
  files.DeleteFiles(kBatchFileName);

  // What an archiver stopped at the limit left behind is no archive.
  const bool archived =
      outcome.finished && outcome.result == 0 && files.FileMissing(archive_name + std::string(1, '\0')) == 0;
  if (archived) {
    console.RewriteMessageRow(ArchivedMessage(report, archive_name));
  } else if (!outcome.finished) {
    console.RewriteMessageRow(NotFinishedMessage(report));
  } else {
    console.RewriteMessageRow(NotArchivedMessage(report, outcome.result));
  }
  console.Settle();
  return archived ? StepOutcome::kDone : StepOutcome::kNotDone;
}

}  // namespace quorvane
