// The process environment on Windows: GetEnvironmentVariableW, the values
// in code page 437.
#include "host/environment.h"

#include <windows.h>

#include "host/windows/wide.h"

namespace quorvane {
namespace {

// The directory GetSystemDirectoryW or GetWindowsDirectoryW gives.
std::wstring SystemDirectory(UINT (*query)(LPWSTR, UINT)) {
  std::wstring buffer(MAX_PATH, L'\0');
  const UINT got = query(buffer.data(), static_cast<UINT>(buffer.size()));
  buffer.resize(got < buffer.size() ? got : 0);
  return buffer;
}

}  // namespace

// Windows takes the names without regard to letter case.
std::optional<std::string> HostEnvironment::Get(const std::string& name) const {
  const std::wstring wide_name = host::Widen(name);
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD got = GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (got == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (got < value.size()) {
      value.resize(got);
      return host::Narrow(value);
    }
    value.resize(got);
  }
}

namespace host {

std::string ProgramSearchPath(const Environment& environment) {
  if (std::optional<std::string> path = environment.Get("PATH")) return *path;
  // What Windows itself searches last: its system directory, then its own.
  return Narrow(SystemDirectory(GetSystemDirectoryW)) + ";" + Narrow(SystemDirectory(GetWindowsDirectoryW));
}

// The task scheduler starts a task with its user's own environment.
std::optional<std::string> ScheduledSearchPath() { return std::nullopt; }

bool HostComspecIsOperatorChoice() { return false; }

}  // namespace host
}  // namespace quorvane
