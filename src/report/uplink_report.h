// The lines of the consolidated uplink report and its screen message.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// "This is a consolidated file passed on from " + my_hub + "!". my_hub is the
// hub address in its file-name form (no "/"), so a hub that reads this file
// as a report file tows the line instead of taking it for an area.
std::string UplinkReportFirstLine(std::string_view my_hub);

// "Hub:" + my_hub, a blank, the area name, a blank, zone_prefix and the node
// text (which ends in a blank). Never wrapped.
std::string HubLine(std::string_view my_hub, std::string_view area_name, std::string_view zone_prefix,
                    std::string_view node_text);

// The box message when the uplink report is created: it is forwarded only
// when an uplink is named and the hub includes itself as sender.
std::string UplinkReportMessage(std::string_view hub_file_name, std::string_view uplink_address, bool include_sender);

}  // namespace quorvane
