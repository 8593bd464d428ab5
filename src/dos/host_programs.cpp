// Running host programs as DOS would run them: the program's DOS name
// resolved, its argument text split into words, its output shown as the run
// shows everything, and the host's answers turned into what RunProgram
// returns.
#include "dos/host_programs.h"

#include <string_view>
#include <utility>
#include <vector>

#include "host/terminal_io.h"
#include "util/printable.h"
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
  return "quorvane: " + std::to_string(left_out_bytes) + " more bytes of the program's output were left out" +
         std::string(host::LogLineEnd());
}

HostProgramRunner::HostProgramRunner(const DosFiles& files, TextScreen* screen, host::OutputSink output,
                                     host::OutputSink errors)
    : files_(files),
      screen_(screen),
      output_(output ? std::move(output) : host::OutputSink(host::WriteStandardOutput)),
      errors_(errors ? std::move(errors) : host::OutputSink(host::WriteStandardError)) {}

ProgramOutcome HostProgramRunner::RunFileWithin(const std::string& program, const std::string& argument_text,
                                                int time_limit_seconds) {
  // An unset COMSPEC names no program.
  if (program.empty()) return {StartFailure(kDosFileNotFound), true};
  HostName resolved = files_.ResolveExisting(program);
  if (!resolved.ok) {
    return {StartFailure(resolved.error == DosError::kPathNotFound ? kDosPathNotFound : kDosFileNotFound), true};
  }
  if (!host::IsRunnableFile(resolved.path)) return {StartFailure(kDosAccessDenied), true};

  std::vector<std::string> arguments{resolved.path};
  // Runs of blanks separate like one blank.
  for (std::string_view word : Words(argument_text)) arguments.emplace_back(word);

  // What the program prints is shown as the run shows everything: each
  // stream through a filter of its own, since a UTF-8 sequence or a CR LF
  // may be cut between two reads of its pipe.
  PrintableStream shown_output(LineEnds::kKept);
  PrintableStream shown_errors(LineEnds::kKept);
  // Whether what was shown of the output ends a line, so that the note of
  // what was left out stands on a line of its own.
  bool output_ends_line = true;
  const auto show_output = [this, &output_ends_line](const std::string& text) {
    if (text.empty()) return;
    output_(text);
    output_ends_line = text.back() == '\n';
  };
  const auto show_errors = [this](const std::string& text) {
    if (!text.empty()) errors_(text);
  };
  host::Supervision supervision;
  supervision.time_limit_seconds = time_limit_seconds;
  supervision.output_limit = kChildOutputLimit;
  supervision.output = [&](std::string_view bytes) { show_output(shown_output.Take(bytes)); };
  supervision.errors = [&](std::string_view bytes) { show_errors(shown_errors.Take(bytes)); };
  ScreenObserver* observer = screen_ != nullptr ? screen_->observer() : nullptr;
  if (observer != nullptr) observer->ChildStarting(*screen_);
  const host::ChildResult child =
      host::RunSupervised(resolved.path, arguments, files_.working_directory(), supervision);
  show_output(shown_output.Finish());
  show_errors(shown_errors.Finish());
  if (child.started() && child.left_out > 0)
    output_(std::string(output_ends_line ? "" : host::LogLineEnd()) + LeftOutLine(child.left_out));
  if (observer != nullptr) observer->ChildEnded(*screen_);
  if (!child.started()) return {StartFailure(DosErrorOfStart(*child.start_error)), true};
  return {child.exit_code, child.finished};
}

}  // namespace quorvane
