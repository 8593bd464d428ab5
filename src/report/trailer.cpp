// The lines of the master report's trailer.
#include "report/trailer.h"

#include "util/strings.h"
#include "util/words.h"

namespace quorvane {
namespace {

constexpr std::size_t kWrapColumn = 73;
constexpr std::size_t kLineLimit = 80;

}  // namespace

std::string TrailerBlankLine() { return Blanks(36); }

std::string ParticipatingNodesHeading() { return "This file was compiled from the following particpating Nodes:"; }

std::string ReportFileBaseName(std::string_view entry) {
  const long long point = FindText(entry, ".");
  if (point == 0) return std::string(entry);
  return LeftPart(entry, point - 1);
}

std::vector<std::string> ParticipatingNodeLines(const std::vector<std::string>& report_files) {
  std::string list;
  for (std::size_t i = 0; i < report_files.size(); ++i) {
    if (i > 0) list += ", ";
    list += ReportFileBaseName(report_files[i]);
  }
  ReplaceChar(list, "-", "/");
  // The lines are cut from the list where they stand: taking each line off
  // the front of the list would move the rest of it for every line.
  std::vector<std::string> lines;
  std::string_view rest = list;
  while (rest.size() > kLineLimit) {
    const std::size_t blank = rest.find(' ', kWrapColumn - 1);
    // Entries holding long directory paths may leave no blank where the line
    // should end: such a list is cut after 80 characters.
    const std::size_t cut = blank == std::string_view::npos ? kLineLimit : blank + 1;
    lines.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  lines.emplace_back(rest);
  return lines;
}

std::string AsOfLine(std::string_view entry, const DirectoryEntry& directory_entry) {
  std::string line =
      ReportFileBaseName(entry) + " is as of " + directory_entry.time_text + " on " + directory_entry.date_text;
  ReplaceChar(line, "-", "/");
  return line;
}

std::string UpdateLine(const DosDateTime& now, std::string_view my_node) {
  return "Update prepared on: " + DateText(now) + " at: " + LeftPart(TimeText(now), 5) + " and was compiled by Node " +
         std::string(my_node);
}

}  // namespace quorvane
