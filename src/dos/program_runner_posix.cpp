// Running another program on the host: fork, exec and wait.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "dos/program_runner.h"
#include "dos/host_programs.h"

namespace quorvane {

HostProgramRunner::HostProgramRunner(const DosFiles& files, TextScreen* screen) : files_(files), screen_(screen) {}

int HostProgramRunner::RunProgram(const std::string& command_line) {
  if (command_line.empty()) return -1;
  std::size_t blank = command_line.find(' ');
  std::string program = command_line.substr(0, blank);
  std::string argument_text = blank == std::string::npos ? std::string() : command_line.substr(blank + 1);
  HostName resolved = files_.ResolveExisting(program);
  if (program.empty() || !resolved.ok || !host::IsOrdinaryFile(resolved.path)) return 0xFF00 - 0x10000 + 2;
  if (access(resolved.path.c_str(), X_OK) != 0) return 0xFF00 - 0x10000 + 5;

  std::vector<std::string> arguments{resolved.path};
  std::size_t at = 0;
  while (at < argument_text.size()) {
    std::size_t end = argument_text.find(' ', at);
    if (end == std::string::npos) end = argument_text.size();
    if (end > at) arguments.push_back(argument_text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  if (screen_ != nullptr && screen_->observer() != nullptr) screen_->observer()->ChildStarting();
  pid_t child = fork();
  if (child < 0) return 0xFF00 - 0x10000 + 8;
  if (child == 0) {
    if (chdir(files_.host_directory().c_str()) != 0) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (screen_ != nullptr && screen_->observer() != nullptr) screen_->observer()->ChildEnded(*screen_);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 255;
}

}  // namespace quorvane
