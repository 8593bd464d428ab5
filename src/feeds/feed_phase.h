// The feed-reading phase: the report files, one after another, turned into
// area records in the work file and entries in the junkyard; then the
// summary.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "control/control_file.h"
#include "dos/text_files.h"
#include "util/text_table.h"

namespace quorvane {

// Where the phase reads and writes: report files are opened through the
// table of open files, area records go to the work file (MASTER.QVL) and
// entries to the junkyard, both open for output.
struct FeedFiles {
  OpenFiles& open_files;
  TextOutputFile& work_file;
  TextOutputFile& junkyard;
  // Where the area records are also kept in memory, in the order they are
  // written; none when they are only written.
  TextTable* area_records = nullptr;
};

// What reading report files gave.
struct FeedCounts {
  long long area_records = 0;     // written to the work file
  bool unreadable_files = false;  // a report file could not be opened when its turn came
  // For each report file that stands beside another spelling of its name:
  // the file read, then the others (DosFiles::SpellingsOf).
  std::vector<std::vector<FoundFile>> spellings_side_by_side;
};

// Reads one report file: the feed box shows its sender, the junkyard gets
// the sender's section (its towed lines and the form of its area lines) and
// the work file one area record per area line kept. A file that cannot be
// opened costs only its own records: its section says why.
FeedCounts ReadFeed(std::string_view report_file, const ControlSettings& settings,
                    std::span<const std::string> excludes, const FeedFiles& files, Console& console);

// Reads the control file's report files in their order; the counts of all.
FeedCounts ReadFeeds(const ControlFile& control, const FeedFiles& files, Console& console);

// The message after the last report file, which points to the junkyard when
// a file was missing, and the phase's elapsed seconds.
void ShowFeedSummary(Console& console, bool missing_files);

}  // namespace quorvane
