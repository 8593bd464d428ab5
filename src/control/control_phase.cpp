// The control-file reading phase.
#include "driver/run.h"

namespace quorvane {

void Run::ReadControlFile() {}

}  // namespace quorvane
