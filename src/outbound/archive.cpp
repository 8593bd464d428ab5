// The dated archive of the master report.
#include "outbound/archive.h"

#include "util/numbers.h"
#include "util/strings.h"
#include "util/words.h"

namespace quorvane {

std::string ArchiverName(std::string_view archive_command) { return NthWord(archive_command, 1); }

// The "." of 250-12.045 is character 7, so the left part is "250-12." and the right part "45". The
// first character of the extension is lost: 250-12.145 gives the same archive name.
std::string ArchiveName(std::string_view report_file_name) {
  return LeftPart(report_file_name, FindText(report_file_name, ".")) + "A" + RightPart(report_file_name, 2);
}

// Nothing is quoted, so options in the setting reach the archiver as separate words, and a blank
// in a file name would split it.
std::vector<std::string> BatchFileLines(std::string_view archive_command, std::string_view archive_name,
                                        std::string_view report_file_name) {
  return {"CLS", std::string(archive_command) + " " + std::string(archive_name) + " " + std::string(report_file_name)};
}

std::string BatchArgumentText() { return std::string("/C ") + kBatchFileName; }

std::string BatchCommandLine(std::string_view comspec) { return std::string(comspec) + " " + BatchArgumentText(); }

std::string LoadingMessage(std::string_view archiver_name, std::string_view report_file_name) {
  return "Loading " + std::string(archiver_name) + " to compress " + std::string(report_file_name);
}

std::string ArchivedMessage(std::string_view report_file_name, std::string_view archive_name) {
  return std::string(report_file_name) + " was archived into " + std::string(archive_name);
}

// The trim takes off any blank that IntegerText puts before the number, so just one stands after
// "result".
std::string NotArchivedMessage(std::string_view report_file_name, long long result) {
  return std::string(report_file_name) + " was NOT archived (archiver result " + TrimLeft(IntegerText(result)) + ")";
}

// A value out of range is not moved to the nearest limit: "0" gives 300, not 1. The upper limit of
// 86,400 also lets the result fit an int.
int ArchiveTimeLimit(const std::optional<std::string>& value) {
  if (!value) return kDefaultArchiveSeconds;
  const std::optional<long long> seconds = DigitsValue(*value, kMaxArchiveSeconds);
  return seconds && *seconds >= 1 ? static_cast<int>(*seconds) : kDefaultArchiveSeconds;
}

std::string NotFinishedMessage(std::string_view report_file_name) {
  return std::string(report_file_name) + " was NOT archived: the archiver did not finish";
}

}  // namespace quorvane
