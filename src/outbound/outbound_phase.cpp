// The outbound flow file and the dated archive.
#include "driver/run.h"

namespace quorvane {

void Run::WriteFlowFile() {}

void Run::ArchiveMasterReport() {}

}  // namespace quorvane
