// The lines of the consolidated uplink report and its screen message.
#include "report/uplink_report.h"

namespace quorvane {

// Builds the uplink report's text by plain concatenation, an opening line and then a line per
// area, plus the box message for its creation; the functions keep no state and leave writing to
// the caller.
std::string UplinkReportFirstLine(std::string_view my_hub) {
  return "This is a consolidated file passed on from " + std::string(my_hub) + "!";
}

std::string HubLine(std::string_view my_hub, std::string_view area_name, std::string_view zone_prefix,
                    std::string_view node_text) {
  std::string line = "Hub:";
  line += my_hub;
  line += ' ';
  line += area_name;
  line += ' ';
  // No blank follows the prefix, so it runs straight into the first node: "1:" and "250/100 104 "
  // give "1:250/100 104 ".
  line += zone_prefix;
  line += node_text;
  return line;
}

std::string UplinkReportMessage(std::string_view hub_file_name, std::string_view uplink_address, bool include_sender) {
  // With only one of the two conditions met, the message below is used and the uplink address goes
  // unmentioned.
  if (!uplink_address.empty() && include_sender) {
    return "Creating " + std::string(hub_file_name) + " to forward to " + std::string(uplink_address);
  }
  return "Also creating " + std::string(hub_file_name) + " on disk for pass up";
}

}  // namespace quorvane
