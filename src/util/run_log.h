// The two lines a scheduled run adds to its log: the first names the run,
// the last gives its exit code and why, from one fixed table of causes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/dates.h"

namespace quorvane {

// Why a run ended with its exit code.
enum class ExitCause {
  kEverythingDone,
  kLineNotUnderstood,   // one control-file line
  kLinesNotUnderstood,  // more than one
  kNoReportFile,
  kNoOutboundArea,
  kNoUplinkAddress,
  kBadUplinkAddress,
  kNoUplinkReport,
  kOutboundBusy,
  kHubMoved,
  kNothingToArchive,
  kArchiverFailed,
  kNoArchiveLeft,
  kArchiverNotFinished,
  kStoppedByError,
  kStoppedBySignal,
};

struct ExitCauseText {
  ExitCause cause;
  // A word in capitals stands for what the line puts in its place: N a
  // number, ERROR the name of the error that stopped the run, SIGNAL the
  // signal that ended it.
  std::string_view text;
};

// Every cause, in the order a run comes upon them; the manual lists each.
inline constexpr ExitCauseText kExitCauses[] = {
    {ExitCause::kEverythingDone, "everything done"},
    {ExitCause::kLineNotUnderstood, "1 control-file line not understood"},
    {ExitCause::kLinesNotUnderstood, "N control-file lines not understood"},
    {ExitCause::kNoReportFile, "no report file: processing terminated"},
    {ExitCause::kNoOutboundArea, "no attach: no outbound area"},
    {ExitCause::kNoUplinkAddress, "no attach: no uplink address"},
    {ExitCause::kBadUplinkAddress, "no attach: the uplink address is no net/node"},
    {ExitCause::kNoUplinkReport, "no attach: no MYNETHUB address"},
    {ExitCause::kOutboundBusy, "no attach: the outbound is busy"},
    {ExitCause::kHubMoved, "no attach: the hub directory was moved"},
    {ExitCause::kNothingToArchive, "no archive: no master report"},
    {ExitCause::kArchiverFailed, "no archive: the archiver failed"},
    {ExitCause::kNoArchiveLeft, "no archive: the archiver left no archive"},
    {ExitCause::kArchiverNotFinished, "no archive: the archiver did not finish"},
    {ExitCause::kStoppedByError, "stopped: ERROR"},
    {ExitCause::kStoppedBySignal, "stopped by SIGNAL"},
};

// One cause with what its text leaves open.
struct ExitReason {
  constexpr explicit ExitReason(ExitCause cause_of_exit, std::string_view error_or_signal = {})
      : cause(cause_of_exit), name(error_or_signal) {}

  ExitCause cause;
  long long count = 0;    // N
  std::string_view name;  // ERROR or SIGNAL: a text that lives as long as the program

  bool operator==(const ExitReason&) const = default;
};

// The reason for count control-file lines not understood (at least one).
ExitReason LinesNotUnderstood(long long count);

// The cause's text with N, ERROR or SIGNAL filled in.
std::string ExitReasonText(const ExitReason& reason);

// The last line, without its line end: "quorvane: exit code 1: " and the
// reasons' texts joined by "; ".
std::string ExitLine(int exit_code, const std::vector<ExitReason>& reasons);

// The first line, without its line end: "quorvane 1.1c.1: 1990-03-07
// 14:05:00 +0100, hub /var/spool/ftn/hub, control file CRUISE.CTL", with
// ", as user ftn" added when the run switched to the hub owner's user. The
// hub is a host path; it and the control file's name show control bytes as
// \xNN.
std::string RunLogFirstLine(const LocalTimeWithOffset& now, std::string_view hub_directory,
                            std::string_view control_file_name,
                            const std::optional<std::string>& switched_user = std::nullopt);

}  // namespace quorvane
