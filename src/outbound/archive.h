// The dated archive of the master report: its name, the batch file that runs
// the archiver, and the messages that tell the operator what came of it.
#pragma once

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

// What the command processor is asked to run.
std::string BatchCommandLine(std::string_view comspec);

std::string LoadingMessage(std::string_view archiver_name, std::string_view report_file_name);
std::string ArchivedMessage(std::string_view report_file_name, std::string_view archive_name);
// The archiver failed, or left no archive behind (arc exits 0 when it had
// nothing to add): the operator must not be told it worked.
std::string NotArchivedMessage(std::string_view report_file_name, long long result);

inline constexpr char kNothingToArchiveMessage[] = "Nothing to archive: no master report was written";
inline constexpr char kScreenSaveError[] = "Error on screen save";
inline constexpr char kScreenRestoreError[] = "Error on screen restore";

}  // namespace quorvane
