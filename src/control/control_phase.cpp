// The control-file reading phase.
#include "control/control_phase.h"

#include <string>

namespace quorvane {

ControlFile ReadControlFile(TextInputFile& control_file, const DosFiles& files, Clock& clock,
                            TextOutputFile& junkyard) {
  ControlFileReader reader(files, clock,
                           [&junkyard](const std::vector<std::string>& lines) { junkyard.PrintLines(lines); });
  // The report-file names are looked up in one batch: a hub of thousands of
  // report files is listed at most once for them all.
  const NameIndex::Batch batch = files.StartBatch();
  while (!control_file.AtEnd()) reader.ReadLine(control_file.ReadLine());
  return reader.TakeResult();
}

}  // namespace quorvane
