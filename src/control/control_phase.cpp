// The control-file reading phase.
#include "control/control_phase.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "util/dos_error.h"

namespace quorvane {
namespace {

// How many lines, and bytes of lines, are taken at a time at most: many
// report-file names for one listing, few enough bytes for any control file.
constexpr std::size_t kMostLinesAtOnce = 8192;
constexpr std::size_t kMostBytesAtOnce = std::size_t{1} << 20;

}  // namespace

ControlFile ReadControlFile(TextInputFile& control_file, const DosFiles& files, Clock& clock,
                            TextOutputFile& junkyard) {
  ControlFileReader reader(files, clock,
                           [&junkyard](const std::vector<std::string>& lines) { junkyard.PrintLines(lines); });
  std::vector<std::string> lines;
  bool at_end = false;
  while (!at_end) {
    // The lines are taken a block at a time, so that their report-file names
    // are looked up together; a control file that cannot be read to its end
    // has the lines before the failure taken first, as when each is taken
    // as it is read.
    lines.clear();
    std::size_t bytes = 0;
    std::exception_ptr failure;
    try {
      while (lines.size() < kMostLinesAtOnce && bytes < kMostBytesAtOnce) {
        at_end = control_file.AtEnd();
        if (at_end) break;
        lines.push_back(control_file.ReadLine());
        bytes += lines.back().size();
      }
    } catch (const RunError&) {
      failure = std::current_exception();
    }
    reader.ReadLines(std::move(lines));
    if (failure) std::rethrow_exception(failure);
  }
  return reader.TakeResult();
}

}  // namespace quorvane
