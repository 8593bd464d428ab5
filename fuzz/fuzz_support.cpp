#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "dos/dos_files.h"
#include "dos/terminal.h"
#include "dos/text_screen.h"
#include "driver/run.h"
#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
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

void Fail(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    const std::string shown = Escaped(detail);
    std::fprintf(stderr, "  %s\n", shown.c_str());
  }
  std::abort();
}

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
    if (byte < kFirstPrintable || byte == kDelete) Fail("raw control byte sent to the terminal", bytes.substr(i, 16));
    if (byte == kUtf8C1Lead && i + 1 < bytes.size()) {
      const auto next = static_cast<unsigned char>(bytes[i + 1]);
      if (next >= kC1First && next <= kC1Last) Fail("C1 control sent to the terminal", bytes.substr(i, 16));
    }
    ++i;
  }
}

int RunHub(std::string_view control_file, const HubFile* report_files, std::size_t count) {
  testing::MemoryFileSystem disk;
  disk.MakeDirectory(std::string(kHubDirectory) + "/OUTBOUND");
  disk.SetCurrentDirectory(kHubDirectory);
  const std::string hub = std::string(kHubDirectory) + "/";
  disk.WriteFile(hub + "CRUISE.CTL", control_file);
  for (std::size_t i = 0; i < count; ++i) disk.WriteFile(hub + std::string(report_files[i].name), report_files[i].bytes);
  disk.WriteFile(hub + "HUBNEWS.TXT", "News from the hub 1:250/10:\r\n");

  DosFiles files(disk, kHubDirectory);
  testing::FakeClock clock(testing::MakeDateTime(1990, 3, 7, 14, 5));
  testing::MapEnvironment environment;
  testing::RecordingRunner runner;
  // The archiver stands in: it leaves the archive the sample hub's settings
  // name, so a run of those settings can do everything.
  runner.on_run = [&disk, &hub](const std::string&) { disk.WriteFile(hub + "250-10.A66", "archive"); };
  TextScreen screen;
  std::ostringstream errors;
  std::string terminal;
  double ticks = 0;
  // Each look at the clock moves it on a little, so the renderer's throttle
  // lets about one change in fifty be drawn, besides every settled screen.
  constexpr double kTick = TerminalRenderer::kMinimumInterval / 50;
  int code = 0;
  {
    TerminalRenderer renderer(
        TerminalMode::kColor, [&terminal](std::string_view bytes) { terminal.append(bytes); },
        [&ticks] { return ticks += kTick; });
    screen.SetObserver(&renderer);
    {
      Run run(RunContext{files, clock, environment, runner, screen, &errors, "", "C:\\QVCMD"});
      code = run.Execute();
    }
    renderer.Finish(screen);
    screen.SetObserver(nullptr);
  }
  if (code == DosErrorExitCode(DosError::kInternalError)) Fail("a run ended with the Internal error code", errors.str());
  const std::string internal(DosErrorName(DosError::kInternalError));
  if (errors.str().find(internal) != std::string::npos) Fail("a run reported an Internal error", errors.str());
  CheckTerminalBytes(terminal);
  return code;
}

}  // namespace quorvane::fuzzing
