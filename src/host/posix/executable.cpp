// Where the running program's file lives, on POSIX: /proc/self/exe where
// the host has it, else the name the program was started by.
#include "host/executable.h"

#include <unistd.h>

#include <array>

namespace quorvane::host {
namespace {

constexpr std::size_t kPathCapacity = 4096;

}  // namespace

std::string PathBesideExecutable(std::string_view file_name, const char* argv0) {
  std::string self;
  std::array<char, kPathCapacity> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n > 0) {
    self.assign(buffer.data(), static_cast<std::size_t>(n));
  } else if (argv0 != nullptr) {
    self = argv0;
  }
  const std::size_t slash = self.rfind('/');
  std::string path = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
  path += '/';
  path += file_name;
  return path;
}

std::string ExecutableFileName(std::string_view program) { return std::string(program); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int index = 1; index < argc; ++index) arguments.emplace_back(argv[index]);
  return arguments;
}

}  // namespace quorvane::host
