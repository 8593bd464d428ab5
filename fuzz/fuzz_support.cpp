/*
 * Runs the whole program on a small hub held on the in-memory disk, with the clock fixed at one
 * moment, and aborts the process when a check fails. RunHub shows the full path: LayOutHub writes
 * the files, CheckedTerminal observes the screen, RunInHub executes the run, and Finish checks the
 * bytes gathered on the way. Those bytes are judged only in Finish, so a caller that leaves it out
 * gets no terminal check.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/run.h"
#include "fakes/fakes.h"
#include "util/dos_error.h"

namespace quorvane::fuzzing {

namespace {

constexpr unsigned char kEscape = 0x1b;
constexpr unsigned char kDelete = 0x7f;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kUtf8C1Lead = 0xc2;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9f;
// A CSI sequence: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F,
// one final byte 0x40-0x7E.
constexpr unsigned char kParameterFirst = 0x30;
constexpr unsigned char kParameterLast = 0x3f;
constexpr unsigned char kIntermediateFirst = 0x20;
constexpr unsigned char kIntermediateLast = 0x2f;
constexpr unsigned char kFinalFirst = 0x40;
constexpr unsigned char kFinalLast = 0x7e;

// The cast to unsigned char matters where char is signed: without it a byte such as 0x9b would be
// negative and print as more than two hex digits.
std::string Escaped(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= kFirstPrintable && byte < kDelete) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    }
  }
  return text;
}

}  // namespace

// Does not return. Callers rely on that: they go on to read an optional or a position that they
// have just reported as missing.
void Fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    const std::string shown = Escaped(detail);
    std::fprintf(stderr, "  %s\n", shown.c_str());
  }
  std::abort();
}

// Walks the bytes once, stepping over each CSI sequence whole. For ESC [ 1 ; 3 1 m, j starts at 2,
// passes the parameters to 6, finds the final byte m there, and i goes on at 7.
void CheckTerminalBytes(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == kEscape) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') Fail("ESC without [ sent to the terminal", bytes.substr(i, 16));
      std::size_t j = i + 2;
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= kParameterFirst &&
             static_cast<unsigned char>(bytes[j]) <= kParameterLast)
        ++j;
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= kIntermediateFirst &&
             static_cast<unsigned char>(bytes[j]) <= kIntermediateLast)
        ++j;
      if (j >= bytes.size() || static_cast<unsigned char>(bytes[j]) < kFinalFirst ||
          static_cast<unsigned char>(bytes[j]) > kFinalLast)
        Fail("unfinished escape sequence sent to the terminal", bytes.substr(i, 16));
      i = j + 1;
      continue;
    }
    // CR, LF and tab are refused too; ESC was dealt with above.
    if (byte < kFirstPrintable || byte == kDelete) Fail("raw control byte sent to the terminal", bytes.substr(i, 16));
    // The second byte counts only after 0xc2, because 0x80 to 0x9f also occur inside ordinary
    // characters, as in e2 94 9b.
    if (byte == kUtf8C1Lead && i + 1 < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[i + 1]);
      if (next >= kC1First && next <= kC1Last) Fail("C1 control sent to the terminal", bytes.substr(i, 16));
    }
    ++i;
  }
}

// The ADDINFO check expects this date and time in the report's text, so the two change together.
DosDateTime RunMoment() { return testing::MakeDateTime(1990, 3, 7, 14, 5); }

MemoryHub::MemoryHub() : files(disk, kHubDirectory) {
  disk.MakeDirectory(std::string(kHubDirectory) + "/OUTBOUND");
  disk.SetCurrentDirectory(kHubDirectory);
  disk.SetNow(RunMoment());
}

void MemoryHub::Write(std::string_view name, std::string_view bytes) {
  disk.WriteFile(std::string(kHubDirectory) + "/" + std::string(name), bytes);
}

std::optional<std::string> MemoryHub::Read(std::string_view dos_name) {
  const HostName name = files.ResolveExisting(dos_name);
  if (!name.ok) return std::nullopt;
  return disk.Contents(name.path);
}

void LayOutHub(MemoryHub& hub, std::string_view control_file, std::span<const HubFile> report_files) {
  hub.Write("CRUISE.CTL", control_file);
  for (const HubFile& report : report_files) hub.Write(report.name, report.bytes);
  hub.Write("HUBNEWS.TXT", "News from the hub 1:250/10:\r\n");
}

int RunInHub(MemoryHub& hub, TextScreen& screen) {
  testing::FakeClock clock(RunMoment(), testing::FileTimes::kMemory);
  testing::MapEnvironment environment;
  testing::RecordingRunner runner;
  runner.on_run = [&hub](const std::string&) { hub.Write("250-10.A66", "archive"); };
  std::ostringstream errors;
  int code = 0;
  {
    // The inner block destroys the Run before its errors are read.
    Run run(RunContext{hub.files, clock, environment, runner, screen, &errors, "", "C:\\QVCMD", {}});
    code = run.Execute();
  }
  // Other error codes are valid answers to a fuzzed hub and go back to the caller.
  if (code == DosErrorExitCode(DosError::kInternalError)) Fail("a run ended with the Internal error code", errors.str());
  const std::string internal(DosErrorName(DosError::kInternalError));
  if (errors.str().find(internal) != std::string::npos) Fail("a run reported an Internal error", errors.str());
  return code;
}

// Each look at the clock moves it on a little, so the renderer's throttle
// lets about one change in fifty be drawn, besides every settled screen.
CheckedTerminal::CheckedTerminal(TextScreen& screen)
    : screen_(screen),
      renderer_(
          TerminalMode::kColor, [this](std::string_view bytes) { sent_.append(bytes); },
          [this] { return ticks_ += TerminalRenderer::kMinimumInterval / 50; }) {
  screen_.SetObserver(&renderer_);
}

// Detaches the renderer even when Finish was not reached, since the screen may outlive this
// object.
CheckedTerminal::~CheckedTerminal() { screen_.SetObserver(nullptr); }

void CheckedTerminal::Finish() {
  // Must precede the check, so that changes the throttle held back are examined too.
  renderer_.Finish(screen_);
  screen_.SetObserver(nullptr);
  CheckTerminalBytes(sent_);
}

int RunHub(std::string_view control_file, std::span<const HubFile> report_files) {
  MemoryHub hub;
  LayOutHub(hub, control_file, report_files);
  TextScreen screen;
  CheckedTerminal terminal(screen);
  const int code = RunInHub(hub, screen);
  terminal.Finish();
  return code;
}

}  // namespace quorvane::fuzzing
