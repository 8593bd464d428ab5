// The feed-reading phase: one report file after another, then the summary.
#include <algorithm>
#include <optional>
#include <span>

#include "console/console.h"
#include "control/junkyard.h"
#include "driver/run.h"
#include "feeds/feed_reader.h"

namespace quorvane {
namespace {

constexpr std::string_view kFeedBoxTitle = "Attempting Read Of Files in specified CTL file";
constexpr int kFeedBoxTop = 2;
constexpr int kFeedMessageRow = 3;

}  // namespace

void Run::ReadFeed(const std::string& report_file) {
  const std::string sender_node = SenderNodeOf(report_file);

  console.ShowTitleLine(TitleVariant::kFeedReading);
  console.DrawBox(kFeedBoxTitle, kFeedBoxTop, 1);
  // Two print items: a sender too long for what is left of the row goes to
  // the start of the next one.
  console.ShowMessage(kFeedMessageRow, {"Processing Quorvane feed from ", sender_node});

  // The file was there when the control file was read; if it cannot be
  // opened now, the operator learns why from the junkyard and the other
  // report files are still read.
  TextInputFile report;
  auto opened = [&]() {
    if (const std::optional<DosError> refusal = report.TryOpen(open_files, report_file)) {
      Junk(UnreadableFileLine(DosErrorName(*refusal)));
      missing_files = true;
      return false;
    }
    return true;
  };

  // The header comes before the file is tried, so that a failure to open
  // stands in the sender's own section.
  Junk(SectionHeader(sender_node));
  if (!opened()) return;

  // An empty file has its header and nothing else.
  if (report.AtEnd()) return;
  const std::string first_line = report.ReadLine();
  if (HasOriginMark(first_line)) Junk(OriginNote(first_line));
  if (!FirstLineConsumed(first_line)) {
    // Read the first line again, as an ordinary line.
    report.Close();
    if (!opened()) return;
  }

  FeedRules rules;
  rules.zone_prefix = settings.zone_prefix;
  rules.include_sender = settings.include_sender;
  rules.sender_node = sender_node;
  rules.excludes = excludes;

  bool first_area_line = true;
  while (!report.AtEnd()) {
    const LineVerdict verdict = ExamineReportLine(report.ReadLine(), rules);
    if (verdict.outcome == LineOutcome::kTowed) {
      Junk(verdict.text);
      continue;
    }
    // The form is noted at the file's first area line, also when that area
    // is excluded.
    if (first_area_line) {
      Junk(ShapeNote(verdict.shape, sender_node));
      first_area_line = false;
    }
    if (verdict.outcome == LineOutcome::kRecord) {
      ++AreaRecordCount;
      work_file.WriteRecord(verdict.text);
    }
  }
}

void Run::ShowFeedSummary() {
  // The box text's colours, 15 on 3, are still in force.
  console.ShowMessage(kFeedMessageRow, missing_files ? "Missing files. Please Check the file JUNKYARD.QVL when done"
                                                     : "All Quorvane Files read in successfully");
  console.ShowElapsedSeconds(kFeedMessageRow);
}

}  // namespace quorvane
