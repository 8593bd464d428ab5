// A whole run of a fuzzed hub against the same hub consolidated the slow,
// literal way. The input is the control file, then up to five report files
// (250-12.QVL, 250-13.QVL, 250-14.QVL, 251-1.QVL, 260-5.QVL, the sample
// hub's names), each after a line --QVL--. One copy of the hub
// gets a whole run; the other reads the same control file and report files
// with the same phases, is consolidated by the literal passes the tests keep,
// and gets its reports from the same output phase. The work file MASTER.QVL,
// the master report and the uplink report must be byte for byte the same,
// the literal side's screens (the area sort's percentages, the counts, every
// status line) must be the states the whole run's screen went through first,
// and a literal side that stops must stop with the run's error. And each
// area gets one row: no area name begins two of the work file's
// distribution records, whatever lines (one naming no node among them) the
// report files hold.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "consolidate/consolidate_phase.h"
#include "consolidate/oracle.h"
#include "control/control_phase.h"
#include "control/junkyard.h"
#include "control/work_files.h"
#include "driver/hub_lock.h"
#include "fakes/fakes.h"
#include "fakes/screen_recorder.h"
#include "feeds/feed_phase.h"
#include "fuzz_support.h"
#include "report/report_phase.h"
#include "util/dos_error.h"

namespace quorvane::fuzzing {
namespace {

constexpr std::string_view kSeparator = "\n--QVL--\n";
constexpr std::string_view kReportNames[] = {"250-12.QVL", "250-13.QVL", "250-14.QVL", "251-1.QVL", "260-5.QVL"};

struct Hub {
  std::string_view control_file;
  std::vector<HubFile> report_files;
};

Hub SplitInput(std::string_view bytes) {
  Hub hub;
  std::size_t split = bytes.find(kSeparator);
  hub.control_file = bytes.substr(0, split);
  for (const std::string_view name : kReportNames) {
    if (split == std::string_view::npos) break;
    bytes.remove_prefix(split + kSeparator.size());
    split = bytes.find(kSeparator);
    hub.report_files.push_back({name, bytes.substr(0, split)});
  }
  return hub;
}

// What the literal side made, or the error that stopped it.
struct LiteralRun {
  std::optional<DosError> stop;
  ControlFile control;
  bool reports_written = false;
};

// The phases up to the consolidation as a run has them: the screen
// cleared, the control file opened, the lock taken, the work file and the
// junkyard with its banner made in the run's order (a report-file line may
// name any of them, or match them with wildcards); then the literal
// consolidation, then the output phase.
void RunLiterally(MemoryHub& hub, TextScreen& screen, LiteralRun& literal) {
  OpenFiles open_files(hub.files);
  testing::FakeClock clock(RunMoment(), testing::FileTimes::kMemory);
  Console console(screen, clock);
  console.Clear();
  console.StartTimer();
  TextInputFile control_file;
  control_file.Open(open_files, "CRUISE.CTL");
  HubLock lock;
  lock.Take(hub.files);
  TextOutputFile work_file;
  work_file.Open(open_files, kWorkFileName, OutputMode::kOutput);
  TextOutputFile junkyard;
  junkyard.Open(open_files, kJunkyardFileName, OutputMode::kOutput);
  junkyard.PrintLines(JunkyardBanner());
  literal.control = ReadControlFile(control_file, hub.files, clock, junkyard);
  control_file.Close();
  // Without a report file a run consolidates nothing.
  if (literal.control.report_files.empty()) return;
  const FeedCounts feeds = ReadFeeds(literal.control, FeedFiles{open_files, work_file, junkyard}, console);
  work_file.Close();
  junkyard.Close();
  ShowFeedSummary(console, literal.control.missing_files || feeds.unreadable_files);
  SortedAreas sorted = testing::OracleSortAreaLines(open_files, feeds.area_records, console);
  testing::OracleCombineLikeAreas(sorted.area_lines, feeds.area_records, open_files, console);
  testing::OracleSortDistributionNodes(open_files, console);
  WriteReports(literal.control, open_files, clock, console);
  literal.reports_written = true;
}

void CheckSameFile(MemoryHub& run, MemoryHub& literal, const std::string& name) {
  const std::optional<std::string> made = run.Read(name);
  const std::optional<std::string> expected = literal.Read(name);
  if (made == expected) return;
  if (!made) Fail("the run did not make a file that the literal consolidation made", name);
  if (!expected) Fail("the run made a file that the literal consolidation did not make", name);
  Fail("a file differs from the literal consolidation's: " + name + ", the run's", *made);
}

// The distribution records the reports were written from, one a line in
// double quotes: the area name is the first word.
void CheckEachAreaOnce(MemoryHub& run) {
  const std::optional<std::string> work = run.Read(kWorkFileName);
  if (!work) return;
  std::set<std::string, std::less<>> areas;
  std::string_view rest = *work;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    std::string_view record = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    if (!record.empty() && record.front() == '"') record.remove_prefix(1);
    const std::string_view area = record.substr(0, record.find(' '));
    if (!areas.emplace(area).second) Fail("an area stands on two rows of the reports", area);
  }
}

void CheckScreens(const testing::ScreenRecorder& run, const testing::ScreenRecorder& literal) {
  // The whole run goes on past the output phase (and may stop after it):
  // the literal side's states come first.
  if (literal.states.size() > run.states.size()) Fail("the literal consolidation's screen went through more states");
  for (std::size_t i = 0; i < literal.states.size(); ++i) {
    if (run.states[i] == literal.states[i]) continue;
    // Each cell is two bytes, the character first.
    std::string rows;
    for (std::size_t cell = 0; cell < run.states[i].size(); cell += 2) {
      if (cell % (TextScreen::kColumns * 2) == 0) rows += '|';
      rows += run.states[i][cell];
    }
    Fail("the screen differs from the literal consolidation's at state " + std::to_string(i) + "; the run's", rows);
  }
}

void Compare(std::string_view bytes) {
  const Hub input = SplitInput(bytes);

  MemoryHub run_hub;
  LayOutHub(run_hub, input.control_file, input.report_files);
  TextScreen run_screen;
  testing::ScreenRecorder run_states;
  run_screen.SetObserver(&run_states);
  const int code = RunInHub(run_hub, run_screen);
  run_screen.SetObserver(nullptr);

  MemoryHub literal_hub;
  LayOutHub(literal_hub, input.control_file, input.report_files);
  TextScreen literal_screen;
  testing::ScreenRecorder literal_states;
  literal_screen.SetObserver(&literal_states);
  LiteralRun literal;
  try {
    RunLiterally(literal_hub, literal_screen, literal);
  } catch (const RunError& error) {
    literal.stop = error.error();
  }
  literal_screen.SetObserver(nullptr);

  if (literal.stop && code != DosErrorExitCode(*literal.stop))
    Fail("the run and the literal consolidation stopped differently: " + std::string(DosErrorName(*literal.stop)),
         std::to_string(code));
  CheckScreens(run_states, literal_states);
  if (!literal.reports_written) return;
  const ControlSettings& settings = literal.control.settings;
  CheckSameFile(run_hub, literal_hub, kWorkFileName);
  CheckEachAreaOnce(run_hub);
  if (!settings.report_file_name.empty()) CheckSameFile(run_hub, literal_hub, settings.report_file_name);
  if (settings.hub_given && !settings.my_hub.empty()) CheckSameFile(run_hub, literal_hub, settings.my_hub + ".QVL");
}

}  // namespace
}  // namespace quorvane::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvane::fuzzing::Compare(quorvane::fuzzing::BytesOf(data, size));
  return 0;
}
