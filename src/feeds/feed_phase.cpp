// The feed-reading phase: one report file after another, then the summary.
#include "driver/run.h"

namespace quorvane {

void Run::ReadFeed(const std::string& /*report_file*/) {}

void Run::ShowFeedSummary() {}

}  // namespace quorvane
