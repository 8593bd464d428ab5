// The dated archive of the master report: its name, the batch file that runs
// the archiver, and the messages that tell the operator what came of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

inline constexpr char kBatchFileName[] = "FLATOUT.BAT";

// The archiver's program name: word 1 of the ARCHIVE setting.
std::string ArchiverName(std::string_view archive_command);

// The report's name up to and including its first ".", then "A" and the last
// two characters: 250-12.045 gives 250-12.A45; a name without a "." gives
// "A" and its last two characters alone.
std::string ArchiveName(std::string_view report_file_name);

// The two lines of FLATOUT.BAT: "CLS", then the ARCHIVE setting (its leading
// blank included), a blank, the archive name, a blank, the report name.
std::vector<std::string> BatchFileLines(std::string_view archive_command, std::string_view archive_name,
                                        std::string_view report_file_name);

// What the command processor is given after its own name: "/C FLATOUT.BAT".
std::string BatchArgumentText();
// The command line that runs FLATOUT.BAT, as shown: the command processor,
// a blank and BatchArgumentText. The command processor is started by its
// whole name, blanks and all; the line is never split to find it.
std::string BatchCommandLine(std::string_view comspec);

std::string LoadingMessage(std::string_view archiver_name, std::string_view report_file_name);
std::string ArchivedMessage(std::string_view report_file_name, std::string_view archive_name);
// The archiver failed, or left no archive behind (arc exits 0 when it had
// nothing to add): the operator must not be told it worked.
std::string NotArchivedMessage(std::string_view report_file_name, long long result);

// The archiver is stopped, with all it started, when it has not finished in
// this many seconds; the environment variable sets another limit, from 1
// second up to a day.
inline constexpr char kArchiveSecondsVariable[] = "QUORVANE_ARCHIVE_SECONDS";
inline constexpr int kDefaultArchiveSeconds = 300;
inline constexpr int kMaxArchiveSeconds = 24 * 60 * 60;

// The time limit for the archiver from the variable's value: a whole number
// of seconds (digits only) from 1 to kMaxArchiveSeconds; anything else, or
// no value, gives kDefaultArchiveSeconds.
int ArchiveTimeLimit(const std::optional<std::string>& value);

// The archiver was stopped at the time limit.
std::string NotFinishedMessage(std::string_view report_file_name);

inline constexpr char kNothingToArchiveMessage[] = "Nothing to archive: no master report was written";
inline constexpr char kScreenSaveError[] = "Error on screen save";
inline constexpr char kScreenRestoreError[] = "Error on screen restore";

}  // namespace quorvane
