// The control-file reading phase.
#include "control/control_file.h"
#include "driver/run.h"

namespace quorvane {

void Run::ReadControlFile() {
  ControlFileReader reader(
      ControlFileTarget{
          .settings = settings,
          .IncludeList = IncludeList,
          .IncludeCount = IncludeCount,
          .ExcludeList = ExcludeList,
          .ExcludeCount = ExcludeCount,
          .MissingFiles = MissingFiles,
      },
      files, clock, [this](const std::vector<std::string>& lines) { Junk(lines); });
  while (!control_file.AtEnd()) reader.ReadLine(control_file.ReadLine());
}

}  // namespace quorvane
