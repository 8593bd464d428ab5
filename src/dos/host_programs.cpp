// Running host programs as DOS would run them: the command line split into
// the program's DOS name and its argument text, the name resolved, and the
// host's answers turned into what RunProgram returns.
#include "dos/host_programs.h"

#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal_io.h"
#include "util/words.h"

namespace quorvane {
namespace {

int DosErrorOfStart(host::StartError error) {
  switch (error) {
    case host::StartError::kNotFound:
      return kDosFileNotFound;
    case host::StartError::kBadPath:
      return kDosPathNotFound;
    case host::StartError::kNotPermitted:
      return kDosAccessDenied;
    case host::StartError::kNoResources:
      return kDosNotEnoughMemory;
    case host::StartError::kBadFormat:
      return kDosBadFormat;
  }
  return kDosAccessDenied;  // any other refusal
}

}  // namespace

std::string LeftOutLine(unsigned long long left_out_bytes) {
  return "quorvane: " + std::to_string(left_out_bytes) + " more bytes of the program's output were left out\n";
}

HostProgramRunner::HostProgramRunner(const DosFiles& files, TextScreen* screen, host::OutputSink output,
                                     host::OutputSink errors)
    : files_(files),
      screen_(screen),
      output_(output ? std::move(output) : host::OutputSink(host::WriteStandardOutput)),
      errors_(errors ? std::move(errors) : host::OutputSink(host::WriteStandardError)) {}

ProgramOutcome HostProgramRunner::RunProgramWithin(const std::string& command_line, int time_limit_seconds) {
  if (command_line.empty()) return {-1, true};
  const std::size_t blank = command_line.find(' ');
  const std::string program = command_line.substr(0, blank);
  const std::string argument_text = blank == std::string::npos ? std::string() : command_line.substr(blank + 1);
  // A line that starts with a blank names no program (an unset COMSPEC).
  if (program.empty()) return {StartFailure(kDosFileNotFound), true};
  HostName resolved = files_.ResolveExisting(program);
  if (!resolved.ok) {
    return {StartFailure(resolved.error == DosError::kPathNotFound ? kDosPathNotFound : kDosFileNotFound), true};
  }
  if (!host::IsRunnableFile(resolved.path)) return {StartFailure(kDosAccessDenied), true};

  std::vector<std::string> arguments{resolved.path};
  // Runs of blanks separate like one blank.
  for (std::string_view word : Words(argument_text)) arguments.emplace_back(word);

  // Whether what was passed on of the output ends a line, so that the note
  // of what was left out stands on a line of its own.
  bool output_ends_line = true;
  host::Supervision supervision;
  supervision.time_limit_seconds = time_limit_seconds;
  supervision.output_limit = kChildOutputLimit;
  supervision.output = [this, &output_ends_line](std::string_view bytes) {
    output_(bytes);
    output_ends_line = bytes.back() == '\n';
  };
  supervision.errors = errors_;
  ScreenObserver* observer = screen_ != nullptr ? screen_->observer() : nullptr;
  if (observer != nullptr) observer->ChildStarting(*screen_);
  const host::ChildResult child = host::RunSupervised(resolved.path, arguments, files_.working_directory(), supervision);
  if (child.started() && child.left_out > 0) output_((output_ends_line ? "" : "\n") + LeftOutLine(child.left_out));
  if (observer != nullptr) observer->ChildEnded(*screen_);
  if (!child.started()) return {StartFailure(DosErrorOfStart(*child.start_error)), true};
  return {child.exit_code, child.finished};
}

}  // namespace quorvane
