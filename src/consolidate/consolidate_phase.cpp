// The three consolidation phases: area sort, combining, node sort.
#include "consolidate/area_sort.h"
#include "consolidate/combine.h"
#include "consolidate/node_sort.h"
#include "driver/run.h"
#include "util/numbers.h"
#include "util/strings.h"
#include "util/tables.h"
#include "util/words.h"

namespace quorvane {
namespace {

// Work-file records are read back whole (the inverse of the write form), so
// a record holding a double quote is still one record. The table is sized
// from the count the previous phase kept; should the file hold more records
// than that, the table grows instead of losing them.
void StoreRecord(std::vector<std::string>& table, long long index, std::string record) {
  if (static_cast<std::size_t>(index) >= table.size()) table.resize(static_cast<std::size_t>(index) + 11);
  table[static_cast<std::size_t>(index)] = std::move(record);
}

void EnsureEntries(std::vector<std::string>& table, long long upper) {
  if (table.size() < static_cast<std::size_t>(upper) + 1) table.resize(static_cast<std::size_t>(upper) + 1);
}

}  // namespace

void Run::SortAreaLines() {
  Redimension(NodeList, 20);
  Redimension(AreaLines, AreaRecordCount + 10);
  console.ShowTitleLine(TitleVariant::kAreaSort);
  console.DrawBox("Sorting Areas Sent", 5, 2);
  console.ShowMessage(6, {"Sorting a total of", NumberItem(AreaRecordCount), "Areas sent in all QVL files"});

  RecordsRead = 0;
  TextInputFile work;
  work.Open(open_files, "MASTER.QVL");
  while (!work.AtEnd()) {
    ++RecordsRead;
    StoreRecord(AreaLines, RecordsRead, work.ReadRecord());
  }
  work.Close();
  EnsureEntries(AreaLines, AreaRecordCount);

  // The passes an exchange sort would make are known from the table itself,
  // so the screen shows the same percentages without the quadratic work.
  const long long passes = SortAreaRange(AreaLines, 1, AreaRecordCount);
  for (long long percent : ShownPercentages(SortPassCount + 1, SortPassCount + passes, RecordsRead)) {
    console.ShowPercentage(7, percent);
  }
  SortPassCount += passes;
  console.ShowElapsedSeconds(6);
}

void Run::CombineLikeAreas() {
  console.ShowTitleLine(TitleVariant::kCombine);
  console.DrawBox("Combining Like Areas", 9, 2);
  console.ShowMessage(10, {"Combining a total of", NumberItem(AreaRecordCount), "Areas sorted "});

  EnsureEntries(AreaLines, AreaRecordCount + 1);
  CombineRuns(AreaLines, AreaRecordCount);

  TextOutputFile work;
  work.Open(open_files, "MASTER.QVL", OutputMode::kOutput);
  for (long long k = 1; k <= AreaRecordCount + 1; ++k) {
    work.WriteRecord(TrimRight(AreaLines[static_cast<std::size_t>(k)]));
    ++CombinedRecordCount;
  }
  work.Close();

  const long long separate_areas = EntriesHoldingText(AreaLines, 1, AreaRecordCount);
  console.ShowMessage(11, {"A total of", NumberItem(separate_areas), "separate areas were found"});
  console.ShowElapsedSeconds(11);
}

void Run::SortDistributionNodes() {
  Redimension(AreaLines, CombinedRecordCount + 10);
  RecordsRead = 0;
  TextInputFile combined;
  combined.Open(open_files, "MASTER.QVL");
  while (!combined.AtEnd()) {
    StoreRecord(AreaLines, RecordsRead, combined.ReadRecord());
    ++RecordsRead;
  }
  combined.Close();
  // The two empty entries after the last record are handled as well.
  EnsureEntries(AreaLines, RecordsRead + 1);

  TextOutputFile distribution;
  distribution.Open(open_files, "MASTER.QVL", OutputMode::kOutput);
  console.ShowTitleLine(TitleVariant::kNodeSort);
  console.DrawBox("Sorting Distribution Nodes", 13, 1);

  std::string record;
  for (long long a = 0; a <= RecordsRead + 1; ++a) {
    const std::string& line = AreaLines[static_cast<std::size_t>(a)];
    console.ShowMessage(14, DistributionStatusLine(AreaSortKey(line)));
    if (DistributionRecordOf(line, record)) distribution.WriteRecord(record);
  }
  // NodeList ends sized for the last entry handled, as it would be had it
  // held each area's nodes in turn.
  Redimension(NodeList, WordCount(AreaLines[static_cast<std::size_t>(RecordsRead + 1)]) + 11);

  console.ShowMessage(14, " Distribution is now sorted for all Nodes in all areas");
  distribution.Close();
  console.ShowElapsedSeconds(14);
}

}  // namespace quorvane
