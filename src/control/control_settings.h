// What the control file tells the run.
#pragma once

#include <string>

namespace quorvane {

// Every field starts empty, 0 or false and is set only while the control
// file is read.
struct ControlSettings {
  bool include_sender = false;
  std::string zone_prefix;
  std::string add_info_file;
  bool add_info_given = false;
  std::string my_node;
  std::string report_file_name;
  std::string my_hub;
  bool hub_given = false;
  std::string outbound_dir;
  std::string uplink_address;
  long long uplink_net = 0;
  long long uplink_node = 0;
  bool uplink_given = false;
  std::string archive_command;
  bool archive_given = false;
  std::string flow_extension;
};

}  // namespace quorvane
