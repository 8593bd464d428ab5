// Adding a line to the end of a file another program edits in place.
#include "dos/line_append.h"

namespace quorvane {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::string_view kLineEnd = "\r\n";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

LineAppendPlan PlanLineAppend(std::uint64_t size, std::string_view last_bytes, std::string_view line) {
  LineAppendPlan plan;
  plan.write_at = size;
  if (!last_bytes.empty() && last_bytes.back() == kCtrlZ) {
    --plan.write_at;
    last_bytes.remove_suffix(1);
  }
  // Only a file that holds something before our line can have an unended line.
  if (plan.write_at > 0 && !last_bytes.empty() && !IsLineEnd(last_bytes.back())) plan.bytes += kLineEnd;
  plan.bytes += line;
  plan.bytes += kLineEnd;
  return plan;
}

void AppendLine(const DosFiles& files, std::string_view name, std::string_view line) {
  const std::string subject(name);
  const HostName resolved = files.ResolveForCreate(name);
  if (!resolved.ok) throw RunError(resolved.error, subject);
  host::AppendLineAt(resolved.path, line, subject);
}

}  // namespace quorvane
