// Reading the control file line by line: keyword lines into the settings,
// report-file names into the include list, everything else to the junkyard.
#include "control/control_file.h"

#include <utility>

#include "control/junkyard.h"
#include "util/dates.h"
#include "util/numbers.h"
#include "util/strings.h"
#include "util/words.h"

namespace quorvane {
namespace {

// The master report is named after the node and the day of the year.
std::string ReportFileNameFor(const std::string& my_node, const DosDateTime& today) {
  std::string name = my_node + "." + RightPart(FormatToday("J", today), 3);
  ReplaceChar(name, "/", "-");
  return name;
}

// Without a value there is no outbound directory: a lone backslash would put
// the flow file into the root, where no mailer looks for it.
std::string OutboundDirFor(const std::string& value) {
  if (value.empty()) return {};
  return RightPart(value, 1) == "\\" ? value : value + "\\";
}

void SetUplink(ControlSettings& settings, const std::string& value) {
  settings.uplink_address = value;
  // With the slash made a blank, net and node are words 1 and 2; the
  // numeric reading of a zone-qualified net stops at its ":".
  std::string parts = value;
  ReplaceChar(parts, "/", " ");
  settings.uplink_net = RoundToInteger(NumberValue(NthWord(parts, 1)));
  settings.uplink_node = RoundToInteger(NumberValue(NthWord(parts, 2)));
  settings.uplink_given = true;
}

}  // namespace

ControlFileReader::ControlFileReader(const DosFiles& files, Clock& clock, JunkWriter junk)
    : files_(files), clock_(clock), junk_(std::move(junk)) {}

std::optional<ControlKeyword> FindControlKeyword(std::string_view word) {
  for (const ControlKeywordSpelling& spelling : kControlKeywords) {
    if (spelling.word == word) return spelling.keyword;
  }
  return std::nullopt;
}

ControlFileReader::LineRole ControlFileReader::RoleOf(const std::string& line) {
  // Word 1 as NthWord(line, 1) gives it, without a copy.
  const std::string_view word = WordCursor(line).Next();
  if (word.starts_with('%')) return LineRole{.comment = true, .keyword = std::nullopt};
  return LineRole{.comment = false, .keyword = FindControlKeyword(word)};
}

ControlLineKind ControlFileReader::ReadLine(std::string_view raw_line) {
  std::string line = UpperCase(raw_line);
  const LineRole role = RoleOf(line);
  const FileSearch search = role.NamesFile() ? files_.Search(line).search : FileSearch::kNoFile;
  return TakeLine(std::move(line), role, search);
}

ControlLineKind ControlFileReader::TakeLine(std::string line, const LineRole& role, FileSearch search) {
  ++line_number_;
  if (role.comment) return ControlLineKind::kComment;
  if (role.keyword) {
    ApplyKeyword(*role.keyword, line);
    return ControlLineKind::kKeyword;
  }
  return TakeReportFile(std::move(line), search);
}

void ControlFileReader::ApplyKeyword(ControlKeyword keyword, const std::string& line) {
  ControlSettings& settings = result_.settings;
  const std::string value = NthWord(line, 2);
  switch (keyword) {
    case ControlKeyword::kInclude:
      settings.include_sender = true;
      break;
    case ControlKeyword::kZone:
      settings.zone_prefix = value + ":";
      break;
    case ControlKeyword::kAddInfo:
      settings.add_info_file = value;
      settings.add_info_given = true;
      break;
    case ControlKeyword::kMyNetNode:
      settings.my_node = value;
      // Without an address there is no name: ".045" alone would be a hidden
      // report compiled by nobody, so the output phase says MYNETNODE is
      // missing instead. The day is the one the line is read on.
      settings.report_file_name = value.empty() ? std::string() : ReportFileNameFor(value, clock_.Now());
      break;
    case ControlKeyword::kMyNetHub: {
      std::string hub = value;
      ReplaceChar(hub, "/", "-");
      settings.my_hub = hub;
      settings.hub_given = true;
      break;
    }
    case ControlKeyword::kExclude:
      result_.excludes.push_back(value);
      break;
    case ControlKeyword::kOutbound:
      settings.outbound_dir = OutboundDirFor(value);
      break;
    case ControlKeyword::kUplink:
      SetUplink(settings, value);
      break;
    case ControlKeyword::kArchive:
      // Counted from the start of the line, not from the keyword: leading
      // blanks move the cut into the keyword itself.
      settings.archive_command = line.size() > 7 ? line.substr(7) : std::string();
      settings.archive_given = true;
      break;
    case ControlKeyword::kMode:
      settings.flow_extension = FlowExtensionFor(value);
      break;
  }
}

// The line as it stands is the name: blanks in it are part of it, and a
// name with wildcards that matches some file passes as well.
ControlLineKind ControlFileReader::TakeReportFile(std::string line, FileSearch search) {
  if (search == FileSearch::kFound) {
    result_.report_files.push_back(std::move(line));
    return ControlLineKind::kReportFile;
  }
  if (search == FileSearch::kNoMatch && RightPart(line, 3) == "QVL") {
    junk_(MissingFileEntry(line));
    result_.missing_files = true;
    return ControlLineKind::kMissingFile;
  }
  junk_(UnrecognisedLineEntry(line, line_number_));
  if (line.find_first_not_of(' ') != std::string::npos) {
    result_.lines_not_understood.push_back({line_number_, std::move(line)});
  }
  return ControlLineKind::kUnrecognised;
}

std::string FlowExtensionFor(std::string_view mode_word) {
  if (mode_word == "CRASH") return "CLO";
  if (mode_word == "HOLD") return "HLO";
  return "FLO";
}

}  // namespace quorvane
