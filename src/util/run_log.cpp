// The two lines a scheduled run adds to its log.
#include "util/run_log.h"

#include <cassert>
#include <cstdlib>

#include "util/printable.h"
#include "util/product.h"
#include "util/strings.h"

namespace quorvane {
namespace {

std::string_view TextOf(ExitCause cause) {
  for (const ExitCauseText& entry : kExitCauses) {
    if (entry.cause == cause) return entry.text;
  }
  assert(false && "every cause has its text in kExitCauses");
  return {};
}

// A word of a cause's text that stands for what the line puts in its place.
struct Placeholder {
  std::string_view word;
  std::string_view value;
};

// The text with its placeholder word, if it has it, replaced.
std::string Filled(std::string_view text, const Placeholder& placeholder) {
  const std::size_t at = text.find(placeholder.word);
  if (at == std::string_view::npos) return std::string(text);
  std::string filled(text.substr(0, at));
  filled += placeholder.value;
  filled += text.substr(at + placeholder.word.size());
  return filled;
}

// Two digits with a leading zero.
void AddTwoDigits(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

ExitReason LinesNotUnderstood(long long count) {
  ExitReason reason(count == 1 ? ExitCause::kLineNotUnderstood : ExitCause::kLinesNotUnderstood);
  reason.count = count;
  return reason;
}

std::string ExitReasonText(const ExitReason& reason) {
  const std::string_view text = TextOf(reason.cause);
  switch (reason.cause) {
    case ExitCause::kLinesNotUnderstood:
      return Filled(text, {.word = "N", .value = std::to_string(reason.count)});
    case ExitCause::kStoppedByError:
      return Filled(text, {.word = "ERROR", .value = reason.name});
    case ExitCause::kStoppedBySignal:
      return Filled(text, {.word = "SIGNAL", .value = reason.name});
    default:
      return std::string(text);
  }
}

std::string ExitLine(int exit_code, const std::vector<ExitReason>& reasons) {
  std::string line = "quorvane: exit code " + std::to_string(exit_code) + ": ";
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0) line += "; ";
    line += ExitReasonText(reasons[i]);
  }
  return line;
}

std::string RunLogFirstLine(const LocalTimeWithOffset& now, std::string_view hub_directory,
                            std::string_view control_file_name, const std::optional<std::string>& switched_user) {
  const DosDateTime& local = now.local;
  std::string line = std::string("quorvane ") + kRelease + ": " + std::to_string(local.year) + "-";
  AddTwoDigits(line, local.month);
  line += '-';
  AddTwoDigits(line, local.day);
  line += ' ';
  AddTwoDigits(line, local.hour);
  line += ':';
  AddTwoDigits(line, local.minute);
  line += ':';
  AddTwoDigits(line, local.second);
  const int offset = std::abs(now.utc_offset_minutes);
  line += now.utc_offset_minutes < 0 ? " -" : " +";
  AddTwoDigits(line, offset / 60);
  AddTwoDigits(line, offset % 60);
  line += ", hub " + PrintableText(hub_directory) + ", control file " + PrintableText(control_file_name);
  if (switched_user) line += ", as user " + PrintableText(*switched_user);
  return line;
}

}  // namespace quorvane
