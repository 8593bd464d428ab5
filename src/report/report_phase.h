// The output phase: the master report, the uplink report and the master
// report's trailer, written in one pass over the work file's distribution
// records.
#pragma once

#include <string>

#include "console/console.h"
#include "control/control_file.h"
#include "host/clock.h"
#include "dos/text_files.h"

namespace quorvane {

// The reports the phase wrote; an empty name for one it did not write.
struct ReportNames {
  std::string master_report;  // the MYNETNODE report, named by ReportFileName
  std::string uplink_report;  // the MYNETHUB report, the hub address and ".QVL"
  // Where the uplink report was written: its host path, which the attach
  // names (in a directory of its own when the hub address names one).
  std::string uplink_report_path;
};

// Writes each report in place of the old one, whole: the master report
// (without a MYNETNODE address there is none) with its header, one row per
// area, and its trailer of participating nodes, report-file dates, update
// line and ADDINFO text; and with a MYNETHUB address the uplink report, one
// line per area. The output box tells what was done and what the control
// file lacks. clock: read for the update line.
ReportNames WriteReports(const ControlFile& control, OpenFiles& open_files, Clock& clock, Console& console);

}  // namespace quorvane
