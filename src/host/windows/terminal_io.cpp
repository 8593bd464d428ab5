// Standard output and standard error on Windows. A console counts as a
// terminal when it takes the VT sequences the renderer draws with (Windows
// 10 and later, and Wine's); it is then also set to show UTF-8, in which the
// renderer writes the code page 437 glyphs, and given back its own code page
// and mode when the program ends. An older console gets the plain final
// screen, as a file does.
#include "host/terminal_io.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace quorvane::host {
namespace {

constexpr std::size_t kLongestWrite = 1 << 30;

// The console as it was before the first drawing, put back at the end.
struct ConsoleBefore {
  bool saved = false;
  HANDLE output = nullptr;
  DWORD mode = 0;
  UINT code_page = 0;
};
ConsoleBefore console_before;

void RestoreConsole() {
  SetConsoleMode(console_before.output, console_before.mode);
  SetConsoleOutputCP(console_before.code_page);
}

void WriteAll(DWORD which, std::string_view bytes) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kLongestWrite));
    // A pipe whose reader has gone loses the bytes, nothing more.
    if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0 || written == 0) return;
    bytes.remove_prefix(written);
  }
}

}  // namespace

bool StandardOutputIsTerminal() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output == nullptr || output == INVALID_HANDLE_VALUE || GetConsoleMode(output, &mode) == 0) return false;
  const DWORD wanted = mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  if (!console_before.saved) {
    console_before = ConsoleBefore{true, output, mode, GetConsoleOutputCP()};
    std::atexit(RestoreConsole);
  }
  if (wanted != mode && SetConsoleMode(output, wanted) == 0) return false;
  SetConsoleOutputCP(CP_UTF8);
  return true;
}

void WriteStandardOutput(std::string_view bytes) { WriteAll(STD_OUTPUT_HANDLE, bytes); }

void WriteStandardError(std::string_view bytes) { WriteAll(STD_ERROR_HANDLE, bytes); }

std::string_view LogLineEnd() { return "\r\n"; }

}  // namespace quorvane::host
