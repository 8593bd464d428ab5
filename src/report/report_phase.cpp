// The output phase: master report, uplink report and trailer in one pass.
#include "driver/run.h"

namespace quorvane {

void Run::WriteReports() {}

void Run::OpenUplinkReport() {}

void Run::WriteHubLine(const std::string& /*area_name*/, const std::string& /*node_text*/) {}

void Run::WriteReportTrailer() {}

}  // namespace quorvane
