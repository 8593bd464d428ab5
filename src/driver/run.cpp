// The run driver: start-up, the fixed sequence of phases and the end.
#include "driver/run.h"

#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "consolidate/consolidate_phase.h"
#include "control/control_file.h"
#include "control/control_phase.h"
#include "control/junkyard.h"
#include "control/work_files.h"
#include "feeds/feed_phase.h"
#include "host/path.h"
#include "outbound/outbound_phase.h"
#include "report/report_phase.h"
#include "util/dates.h"
#include "util/printable.h"
#include "util/strings.h"

namespace quorvane {
namespace {

constexpr char kDefaultControlFileName[] = "CRUISE.CTL";

}  // namespace

std::string SpellingsLine(const std::vector<FoundFile>& spellings, Clock& clock) {
  auto named = [&](const FoundFile& file) {
    return std::string(host::LastPathComponent(file.path)) + " (" +
           MinuteStampText(clock.LocalTimeOf(file.info.modified)) + ")";
  };
  std::string line = "two spellings of one report file: read " + named(spellings.front());
  for (std::size_t i = 1; i < spellings.size(); ++i) line += ", not " + named(spellings[i]);
  return line;
}

std::string ControlFileNameOf(std::string_view command_tail) {
  return CommandTailLength(command_tail) == 0 ? std::string(kDefaultControlFileName) : CommandTail(command_tail);
}

Run::Run(RunContext context)
    : context_(std::move(context)),
      console_(context_.screen, context_.clock),
      environment_(context_.environment, context_.default_comspec),
      open_files_(context_.files) {}

int Run::Execute() {
  try {
    RunPhases();
    if (!causes_.empty()) return kIncompleteRunExitCode;
    causes_.push_back(ExitReason(ExitCause::kEverythingDone));
    return kCompleteRunExitCode;
  } catch (const RunError& error) {
    std::string message(DosErrorName(error.error()));
    if (!error.subject().empty()) message += ": " + error.subject();
    return Stopped(error.error(), message, error.reason());
  } catch (const std::bad_alloc&) {
    return Stopped(DosError::kOutOfMemory, std::string(DosErrorName(DosError::kOutOfMemory)));
  } catch (const std::exception& error) {
    // A fault of the program: the operator still gets a report and a
    // non-zero exit code instead of an abort.
    return Stopped(DosError::kInternalError, std::string(DosErrorName(DosError::kInternalError)) + ": " + error.what());
  }
}

void Run::RunPhases() {
  StartUp();
  const ControlFile control = ReadControlFile(control_file_, files(), clock(), junkyard_);
  control_file_.Close();
  ReportLinesNotUnderstood(control);
  if (ReportFilesGiven(control)) {
    // The area records stay in memory from the feeds to the node sort; each
    // phase still writes the work file as it always has, so that it holds
    // the same at the end and wherever a run stops. It is not read back in
    // between: a record never holds a CR, LF, NUL or Ctrl-Z (report lines
    // end at CR and LF, NUL bytes are dropped, a Ctrl-Z ends the file, and
    // the sender's name comes from a control-file line read the same way),
    // and the write form's enclosing quotes are all that reading takes off,
    // so what would be read is what was written.
    {
      TextTable area_lines;
      const FeedCounts feeds = ReadFeeds(control, FeedFiles{open_files_, work_file_, junkyard_, &area_lines}, console_);
      work_file_.Close();
      junkyard_.Close();
      ShowFeedSummary(console_, control.missing_files || feeds.unreadable_files);
      for (const std::vector<FoundFile>& spellings : feeds.spellings_side_by_side) {
        ReportOnStandardError(SpellingsLine(spellings, clock()));
      }
      SortedTable sorted = SortAreaTable(area_lines, feeds.area_records, console_);
      const CombinedTable combined =
          CombineAreaTable(area_lines, std::move(sorted.places), feeds.area_records, open_files_, console_);
      SortDistributionTable(combined.lines, combined.counts.records_written, open_files_, console_);
    }
    const ReportNames reports = WriteReports(control, open_files_, clock(), console_);
    const ControlSettings& settings = control.settings;
    if (settings.uplink_given) {
      const StepOutcome attach = WriteFlowFile(settings, reports, files(), clock(), console_);
      if (attach == ExitCause::kHubMoved) ReportOnStandardError(kHubMovedMessage);
      NoteStep(attach);
    }
    if (settings.archive_given) {
      NoteStep(ArchiveMasterReport(settings, reports, open_files_, environment_, context_.runner, console_));
    }
  }
  EndRun();
}

void Run::StartUp() {
  console_.Clear();
  console_.StartTimer();
  // A root run that could not become the hub's owner touches nothing.
  if (context_.user_switch.failed()) throw RunError(DosError::kPermissionDenied, {}, context_.user_switch.reason);
  // What start-up opens and clears is looked up in one batch: the hub is
  // listed at most once for it all.
  const NameIndex::Batch batch = files().StartBatch();
  control_file_.Open(open_files_, ControlFileNameOf(context_.command_tail));
  // One run at a time in the hub directory: a second one stops here, before
  // it has written anything.
  hub_lock_.Take(files());
  // The work file and the junkyard; a run killed while it replaced a report
  // left its temporary file, which is removed here too.
  OpenStartUpFiles(open_files_, {{work_file_, kWorkFileName, OutputMode::kOverwrite},
                                 {junkyard_, kJunkyardFileName, OutputMode::kOutput}});
  junkyard_.PrintLines(JunkyardBanner());
}

void Run::ReportLinesNotUnderstood(const ControlFile& control) {
  const std::vector<LineNotUnderstood>& lines = control.lines_not_understood;
  if (lines.empty()) return;
  causes_.push_back(LinesNotUnderstood(static_cast<long long>(lines.size())));
  if (context_.errors == nullptr) return;
  const std::string control_file = PrintableText(ControlFileNameOf(context_.command_tail));
  for (const LineNotUnderstood& line : lines) {
    *context_.errors << "quorvane: " << control_file << " line " << line.number << " not understood: \""
                     << PrintableText(line.text) << "\"\n";
  }
}

bool Run::ReportFilesGiven(const ControlFile& control) {
  if (!control.report_files.empty()) return true;
  console_.PrintLine(StopLine());
  junkyard_.PrintLine(StopLine());
  // Nothing of what the control file asks was done.
  causes_.push_back(ExitReason(ExitCause::kNoReportFile));
  return false;
}

void Run::NoteStep(std::optional<ExitCause> why_not) {
  if (why_not) causes_.push_back(ExitReason(*why_not));
}

void Run::EndRun() {
  console_.Locate(24, 1);
  CloseStartUpFiles();
  console_.Settle();
}

void Run::CloseStartUpFiles() {
  // Every file is closed; the first failure is reported afterwards.
  control_file_.Close();
  std::optional<RunError> first_error;
  for (TextOutputFile* file : {&work_file_, &junkyard_}) {
    try {
      file->Close();
    } catch (const RunError& error) {
      if (!first_error) first_error = error;
    }
  }
  if (first_error) throw *first_error;
}

void Run::ReportOnStandardError(std::string_view message) {
  // Error texts name files from the control file: no byte of them may reach
  // a terminal as a control sequence.
  if (context_.errors != nullptr) *context_.errors << "quorvane: " << PrintableText(message) << '\n' << std::flush;
}

int Run::Stopped(DosError error, const std::string& message, const std::string& reason) {
  ReportStop(message, reason);
  causes_.push_back(ExitReason(ExitCause::kStoppedByError, DosErrorName(error)));
  return DosErrorExitCode(error);
}

void Run::ReportStop(const std::string& message, const std::string& reason) {
  console_.PrintLine(message);
  console_.Settle();
  // Standard error adds in parentheses what the host says of the stop.
  ReportOnStandardError(reason.empty() ? message : message + " (" + reason + ")");
  // Whatever was written so far stays on disk, except a report being
  // replaced: the old one stays whole. A second failure while closing
  // cannot be reported any more. The phases' own files were abandoned as
  // the stop left them.
  control_file_.Close();
  work_file_.Abandon();
  junkyard_.Abandon();
}

}  // namespace quorvane
