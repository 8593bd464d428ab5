// The feed-reading phase: one report file after another, then the summary.
#include "feeds/feed_phase.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "control/junkyard.h"
#include "feeds/feed_reader.h"

namespace quorvane {
namespace {

constexpr std::string_view kFeedBoxTitle = "Attempting Read Of Files in specified CTL file";
constexpr int kFeedBoxTop = 2;
constexpr int kFeedMessageRow = 3;
// A report line from a megabyte on is handed to the examiner to keep.
constexpr std::size_t kTakenLineBytes = std::size_t{1} << 20;

// What one report file after another uses again: the junkyard's lines and
// the examiner's buffers keep their room, made once for the phase.
struct FeedScratch {
  std::vector<std::string> section_header;
  std::vector<std::string> shape_note;
  std::optional<ReportLineExaminer> examiner;
  // The examiner, following the rules of the file about to be read.
  ReportLineExaminer& ExaminerFor(const FeedRules& rules) {
    if (examiner) {
      examiner->Follow(rules);
    } else {
      examiner.emplace(rules);
    }
    return *examiner;
  }
};

// Opens the report file; when it cannot be opened, the junkyard says why.
bool OpenReport(TextInputFile& report, std::string_view report_file, const FeedFiles& files) {
  const std::optional<DosError> refusal = report.TryOpen(files.open_files, report_file);
  if (refusal) files.junkyard.PrintLine(UnreadableFileLine(DosErrorName(*refusal)));
  return !refusal;
}

// The lines of an open report file to its end, after first_line when it is
// given (the line ReadLineView has just returned); returns the records
// written.
long long ReadAreaLines(TextInputFile& report, const std::string_view* first_line, const FeedRules& rules,
                        const FeedFiles& files, FeedScratch& scratch) {
  long long area_records = 0;
  bool first_area_line = true;
  ReportLineExaminer& examiner = scratch.ExaminerFor(rules);
  std::vector<std::string>& shape_note = scratch.shape_note;
  const auto hand_on = [&](const LineVerdict& verdict) {
    if (verdict.outcome == LineOutcome::kTowed) {
      files.junkyard.PrintLine(verdict.text);
      return;
    }
    // The form is noted at the file's first area line, also when that area
    // is excluded or the line names no node.
    if (first_area_line) {
      FillShapeNote(verdict.shape, rules.sender_node, shape_note);
      files.junkyard.PrintLines(shape_note);
      first_area_line = false;
    }
    if (verdict.outcome == LineOutcome::kRecord) {
      ++area_records;
      files.work_file.WriteRecord(verdict.text);
      if (files.area_records != nullptr) files.area_records->AddTaking(examiner.verdict_text());
    }
  };
  const auto examine = [&](std::string_view line) {
    if (line.size() < kTakenLineBytes) {
      hand_on(examiner.Examine(line));
      return;
    }
    // A line this long was put together by the reader: the examiner takes
    // it over instead of copying it, so that it is held once.
    std::string taken = report.TakeLine(line);
    hand_on(examiner.ExamineTaking(taken));
  };
  if (first_line != nullptr) examine(*first_line);
  while (!report.AtEnd()) examine(report.ReadLineView());
  return area_records;
}

FeedCounts ReadFeedWith(std::string_view report_file, const ControlSettings& settings, ExcludedAreas& excluded,
                        const FeedFiles& files, Console& console, FeedScratch& scratch) {
  FeedRules rules;
  rules.sender_node = SenderNodeOf(report_file);
  const std::string& sender_node = rules.sender_node;
  console.ShowTitleLine(TitleVariant::kFeedReading);
  console.DrawBox(kFeedBoxTitle, kFeedBoxTop, 1);
  // Two print items: a sender too long for what is left of the row goes to
  // the start of the next one.
  console.ShowMessage(kFeedMessageRow, {"Processing Quorvane feed from ", sender_node});

  // The header comes before the file is tried, so that a failure to open
  // stands in the sender's own section. The file was there when the control
  // file was read; if it cannot be opened now, the operator learns why from
  // the junkyard and the other report files are still read.
  FillSectionHeader(sender_node, scratch.section_header);
  files.junkyard.PrintLines(scratch.section_header);
  FeedCounts counts;
  TextInputFile report;
  if (!OpenReport(report, report_file, files)) {
    counts.unreadable_files = true;
    return counts;
  }
  // Another spelling of the name beside the file read is told, not read.
  const DosFiles& dos = files.open_files.files();
  if (std::vector<FoundFile> others = dos.SpellingsBeside(report.host_path()); !others.empty()) {
    // The file read, by the path it was opened under: its time for the
    // line that names both.
    const std::optional<host::FileInfo> read = dos.file_system().Stat(report.host_path());
    std::vector<FoundFile> spellings = {
        FoundFile{.search = FileSearch::kFound, .path = report.host_path(), .info = read.value_or(host::FileInfo{})}};
    spellings.insert(spellings.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    counts.spellings_side_by_side.push_back(std::move(spellings));
  }
  // An empty file has its header and nothing else.
  if (report.AtEnd()) return counts;
  // The first line stays where the reader has it (nothing else is read
  // before it is examined): no copy of it for each report file.
  const std::string_view first_line = report.ReadLineView();
  if (HasOriginMark(first_line)) files.junkyard.PrintLines(OriginNote(first_line));
  // A first line not used up is read again as an ordinary line, from the
  // bytes already read, not from a second open of its name. The section is
  // made of what this one open reads, so a file that the mailer replaces or
  // removes meanwhile is still read whole as it was opened. A long one is
  // handed to the examiner as any long line is, so that a file of one long
  // line holds that line once.
  const bool read_again = !FirstLineConsumed(first_line);

  rules.zone_prefix = settings.zone_prefix;
  rules.include_sender = settings.include_sender;
  rules.excluded = &excluded;
  counts.area_records = ReadAreaLines(report, read_again ? &first_line : nullptr, rules, files, scratch);
  return counts;
}

}  // namespace

FeedCounts ReadFeed(std::string_view report_file, const ControlSettings& settings,
                    std::span<const std::string> excludes, const FeedFiles& files, Console& console) {
  FeedScratch scratch;
  ExcludedAreas excluded(excludes);
  return ReadFeedWith(report_file, settings, excluded, files, console, scratch);
}

FeedCounts ReadFeeds(const ControlFile& control, const FeedFiles& files, Console& console) {
  FeedCounts all;
  FeedScratch scratch;
  // The report files are opened in one batch: the hub is listed at most
  // once for them all. One test of the areas serves all the files: an area
  // listed by many of them is looked up among the EXCLUDE values once.
  const NameIndex::Batch batch = files.open_files.files().StartBatch();
  ExcludedAreas excluded(control.excludes);
  for (const std::string& report_file : control.report_files) {
    FeedCounts counts = ReadFeedWith(report_file, control.settings, excluded, files, console, scratch);
    all.area_records += counts.area_records;
    all.unreadable_files = all.unreadable_files || counts.unreadable_files;
    for (std::vector<FoundFile>& spellings : counts.spellings_side_by_side) {
      all.spellings_side_by_side.push_back(std::move(spellings));
    }
  }
  return all;
}

void ShowFeedSummary(Console& console, bool missing_files) {
  // The box text's colours, 15 on 3, are still in force.
  console.ShowMessage(kFeedMessageRow, missing_files ? "Missing files. Please Check the file JUNKYARD.QVL when done"
                                                     : "All Quorvane Files read in successfully");
  console.ShowElapsedSeconds(kFeedMessageRow);
}

}  // namespace quorvane
