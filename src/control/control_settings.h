// What the control file tells the run.
#pragma once

#include <string>

namespace quorvane {

// Every field starts empty, 0 or false and is set only while the control
// file is read, except UplinkGiven, which the outbound step clears once it
// has attached the uplink report.
struct ControlSettings {
  bool IncludeSender = false;
  std::string ZonePrefix;
  std::string AddInfoFile;
  bool AddInfoGiven = false;
  std::string MyNode;
  std::string ReportFileName;
  std::string MyHub;
  bool HubGiven = false;
  std::string OutboundDir;
  std::string UplinkAddress;
  long long UplinkNet = 0;
  long long UplinkNode = 0;
  bool UplinkGiven = false;
  std::string ArchiveCommand;
  bool ArchiveGiven = false;
  std::string FlowExtension;
};

}  // namespace quorvane
