// The lines of the master report's trailer.
#include "report/trailer.h"

#include "util/line_wrap.h"
#include "util/strings.h"
#include "util/words.h"

namespace quorvane {
namespace {

// While the list is longer than 80 characters a line ends at its first
// blank from column 73 on; the rest goes on without indentation. Entries
// holding long directory paths may leave no blank where the line should end:
// such a list is cut after 80 characters.
constexpr BlankWrap kNodeListWrap{
    .wrap_column = 73, .line_limit = 80, .continuation_indent = 0, .unbroken = UnbrokenRest::kCutAtLimit};

}  // namespace

std::string TrailerBlankLine() { return Blanks(36); }

std::string ParticipatingNodesHeading() { return "This file was compiled from the following particpating Nodes:"; }

namespace {

// ReportFileBaseName without a string of its own.
std::string_view BaseNameOf(std::string_view entry) { return entry.substr(0, entry.find('.')); }

constexpr std::string_view kAsOf = " is as of ";
constexpr std::string_view kOn = " on ";

// Every "-" of the line turned into "/".
void SlashesForDashes(std::string& line) {
  for (std::size_t at = line.find('-'); at != std::string::npos; at = line.find('-', at + 1)) line[at] = '/';
}

}  // namespace


std::string ReportFileBaseName(std::string_view entry) { return std::string(BaseNameOf(entry)); }

std::vector<std::string> ParticipatingNodeLines(const std::vector<std::string>& report_files) {
  std::string list;
  for (std::size_t i = 0; i < report_files.size(); ++i) {
    if (i > 0) list += ", ";
    list += ReportFileBaseName(report_files[i]);
  }
  ReplaceChar(list, "-", "/");
  return WrapAtBlank(list, kNodeListWrap);
}

std::string AsOfLine(std::string_view entry, const DosDateTime& local) {
  std::string line(BaseNameOf(entry));
  line.append(kAsOf);
  AddEntryTimeText(line, local);
  line.append(kOn);
  AddEntryDateText(line, local);
  SlashesForDashes(line);
  return line;
}

std::string UpdateLine(const DosDateTime& now, std::string_view my_node) {
  return "Update prepared on: " + DateText(now) + " at: " + LeftPart(TimeText(now), 5) + " and was compiled by Node " +
         std::string(my_node);
}

}  // namespace quorvane
