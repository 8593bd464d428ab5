// Where the running program's file lives, and its arguments, on Windows:
// GetModuleFileNameW and the wide command line.
#include "host/executable.h"

#include <windows.h>
#include <shellapi.h>

#include "host/path.h"
#include "host/windows/wide.h"

namespace quorvane::host {

// Paths and arguments are asked of Windows in wide characters and then narrowed; argv0 serves only
// when Windows gives no path, and a path without a separator yields the current directory.
std::string PathBesideExecutable(std::string_view file_name, const char* argv0) {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (got == 0) {
      self.clear();
      break;
    }
    // A path that does not fit returns the buffer size itself, so 260 of 260 means cut short, and
    // the next try has 520.
    if (got < self.size()) {
      self.resize(got);
      break;
    }
    self.resize(self.size() * 2);
  }
  const std::string path = self.empty() ? std::string(argv0 != nullptr ? argv0 : "") : Narrow(self);
  const std::size_t separator = path.find_last_of("\\/");
  return JoinPath(separator == std::string::npos ? "." : std::string_view(path).substr(0, separator), file_name);
}

std::string ExecutableFileName(std::string_view program) { return std::string(program) + ".exe"; }

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  // Starts at 1 to leave out the program's own name.
  for (int index = 1; index < count; ++index) arguments.push_back(Narrow(wide[index]));
  // One block holds the pointers and their strings, so it goes only after the last is narrowed.
  LocalFree(wide);
  return arguments;
}

}  // namespace quorvane::host
