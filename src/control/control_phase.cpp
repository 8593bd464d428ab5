// The control-file reading phase.
#include "control/control_phase.h"

#include <string>
#include <vector>

namespace quorvane {

// Feeds each line to one ControlFileReader until the end, so an empty control file gives default
// settings and empty lists.
ControlFile ReadControlFile(TextInputFile& control_file, const DosFiles& files, Clock& clock,
                            TextOutputFile& junkyard) {
  ControlFileReader reader(files, clock,
                           [&junkyard](const std::vector<std::string>& lines) { junkyard.PrintLines(lines); });
  while (!control_file.AtEnd()) reader.ReadLine(control_file.ReadLine());
  // Moves the result out of the reader, which goes out of scope here.
  return reader.TakeResult();
}

}  // namespace quorvane
