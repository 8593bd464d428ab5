// The lines of the master report's trailer: the participating nodes, the
// "is as of" line of each report file and the update line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_files.h"
#include "util/dates.h"

namespace quorvane {

// The trailer's separating line: 36 blanks.
std::string TrailerBlankLine();

// "This file was compiled from the following particpating Nodes:"
std::string ParticipatingNodesHeading();

// The text of a report-file entry before its first "."; the whole entry when
// it holds no ".".
std::string ReportFileBaseName(std::string_view entry);

// The base names of the report files joined by ", ", every "-"
// turned into "/", broken into lines: while the list is longer than 80
// characters, a line ends at its first blank at or after column 73 (the rest
// goes on without indentation), or after 80 characters when there is none.
std::vector<std::string> ParticipatingNodeLines(const std::vector<std::string>& report_files);

// base name + " is as of " + hh:mm + " on " + mm/dd/yy of the report file's
// time shown as local, every "-" turned into "/".
std::string AsOfLine(std::string_view entry, const DosDateTime& local);

// "Update prepared on: mm-dd-yyyy at: hh:mm and was compiled by Node " + my_node.
std::string UpdateLine(const DosDateTime& now, std::string_view my_node);

}  // namespace quorvane
