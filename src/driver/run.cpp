// The run driver: start-up, the fixed sequence of phases and the end.
#include "driver/run.h"

#include <exception>
#include <new>
#include <optional>

#include "consolidate/consolidate_phase.h"
#include "control/control_phase.h"
#include "control/junkyard.h"
#include "feeds/feed_phase.h"
#include "report/report_phase.h"
#include "util/tables.h"

namespace quorvane {
namespace {

// Error texts name files from the control file; no byte of them may reach a
// terminal as a control sequence (C0, DEL, or the C1 range that 8-bit
// terminals obey).
std::string Printable(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace

Run::Run(const Host& host_in)
    : host(host_in),
      screen(*host.screen),
      console(*host.screen, *host.clock),
      clock(*host.clock),
      files(*host.files),
      environment(*host.environment, host.default_comspec),
      open_files(*host.files) {}

int Run::Execute() {
  bool complete = true;
  try {
    StartUp();
    ReadControlFile();
    control_file.Close();
    if (ReportFilesGiven()) {
      ReadFeeds();
      work_file.Close();
      junkyard.Close();
      ShowFeedSummary(console, missing_files);
      SortedAreas sorted = SortAreaLines(open_files, AreaRecordCount, console);
      CombineLikeAreas(sorted.area_lines, AreaRecordCount, open_files, console);
      SortDistributionNodes(open_files, console);
      WriteReports();
      if (settings.uplink_given && WriteFlowFile(settings, reports, files, clock, console) == StepOutcome::kNotDone) {
        complete = false;
      }
      if (settings.archive_given && ArchiveMasterReport(settings, reports, open_files, environment, *host.runner,
                                                        console) == StepOutcome::kNotDone) {
        complete = false;
      }
    }
    EndRun();
    return complete ? kCompleteRunExitCode : kIncompleteRunExitCode;
  } catch (const RunError& error) {
    std::string message(DosErrorName(error.error()));
    if (!error.subject().empty()) message += ": " + error.subject();
    ReportStop(message);
    return DosErrorExitCode(error.error());
  } catch (const std::bad_alloc&) {
    ReportStop(std::string(DosErrorName(DosError::kOutOfMemory)));
    return DosErrorExitCode(DosError::kOutOfMemory);
  } catch (const std::exception& error) {
    // A fault of the program: the operator still gets a report and a
    // non-zero exit code instead of an abort.
    ReportStop(std::string(DosErrorName(DosError::kInternalError)) + ": " + error.what());
    return DosErrorExitCode(DosError::kInternalError);
  }
}

void Run::ReportStop(const std::string& message) {
  console.PrintLine(message);
  console.Settle();
  if (host.errors != nullptr) *host.errors << "quorvane: " << Printable(message) << '\n' << std::flush;
  // Whatever was written so far stays on disk, except a report being
  // replaced: the old one stays whole. A second failure while closing
  // cannot be reported any more.
  control_file.Close();
  work_file.Abandon();
  junkyard.Abandon();
}

void Run::StartUp() {
  console.Clear();
  console.StartTimer();
  ControlFileName = CommandTailLength(host.command_tail) == 0 ? "CRUISE.CTL" : CommandTail(host.command_tail);
  control_file.Open(open_files, ControlFileName);
  // One run at a time in the hub directory: a second one stops here, before
  // it has written anything.
  hub_lock.Take(files);
  work_file.Open(open_files, "MASTER.QVL", OutputMode::kOutput);
  junkyard.Open(open_files, "JUNKYARD.QVL", OutputMode::kOutput);
  // A run killed while it replaced a report left its temporary file.
  files.RemoveStaleTemporaryFiles();
  Junk(JunkyardBanner());
}

void Run::ReadControlFile() {
  ControlFile control = quorvane::ReadControlFile(control_file, files, clock, junkyard);
  settings = std::move(control.settings);
  report_files = std::move(control.report_files);
  excludes = std::move(control.excludes);
  missing_files = control.missing_files;
}

void Run::ReadFeeds() {
  const FeedFiles feed_files{open_files, work_file, junkyard};
  for (const std::string& report_file : report_files) {
    const FeedCounts counts = ReadFeed(report_file, settings, excludes, feed_files, console);
    AreaRecordCount += counts.area_records;
    missing_files = missing_files || counts.unreadable_files;
  }
}

void Run::WriteReports() {
  const ControlFile control{settings, report_files, excludes, missing_files};
  reports = quorvane::WriteReports(control, open_files, clock, console);
}

bool Run::ReportFilesGiven() {
  if (!report_files.empty()) return true;
  console.PrintLine(StopLine());
  Junk(StopLine());
  return false;
}

void Run::EndRun() {
  console.Locate(24, 1);
  CloseWorkFiles();
  console.Settle();
}

void Run::CloseWorkFiles() {
  // Every file is closed; the first failure is reported afterwards.
  control_file.Close();
  std::optional<RunError> first_error;
  for (TextOutputFile* file : {&work_file, &junkyard}) {
    try {
      file->Close();
    } catch (const RunError& error) {
      if (!first_error) first_error = error;
    }
  }
  if (first_error) throw *first_error;
}

void Run::Junk(const std::vector<std::string>& lines) { junkyard.PrintLines(lines); }

void Run::Junk(const std::string& line) { junkyard.PrintLine(line); }

}  // namespace quorvane
