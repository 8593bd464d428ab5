// Running another program on the host: fork, exec and wait.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "dos/host_programs.h"
#include "dos/program_runner.h"
#include "util/words.h"

namespace quorvane {
namespace {

int DosErrorOfExec(int error_number) {
  switch (error_number) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case ENOEXEC:
      return kDosBadFormat;
    case ENOMEM:
    case E2BIG:
      return kDosNotEnoughMemory;
    default:
      return kDosAccessDenied;
  }
}

// Child side, between fork and exec: tells the parent why the start failed.
// Only async-signal-safe calls.
[[noreturn]] void ReportFailure(int report_fd, int code) {
  ssize_t ignored = write(report_fd, &code, sizeof code);
  (void)ignored;
  _exit(127);
}

}  // namespace

namespace host {

bool IsRunnableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

ChildResult RunAndWait(const std::string& path, const std::vector<std::string>& arguments,
                       const std::string& directory) {
  ChildResult result;
  std::vector<std::string> owned = arguments;
  if (owned.empty()) owned.push_back(path);
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // A pipe closed by a successful exec: the child writes the DOS error code
  // into it only when it could not start the program.
  int report[2];
  if (pipe(report) != 0) return {false, kDosNotEnoughMemory, 0};
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  fcntl(report[1], F_SETFD, FD_CLOEXEC);
  std::fflush(nullptr);  // what we wrote comes before what the child writes

  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return {false, kDosNotEnoughMemory, 0};
  }
  if (child == 0) {
    close(report[0]);
    if (!directory.empty() && chdir(directory.c_str()) != 0) ReportFailure(report[1], kDosPathNotFound);
    execv(path.c_str(), argv.data());
    ReportFailure(report[1], DosErrorOfExec(errno));
  }
  close(report[1]);
  int code = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof code)) return {false, code, 0};
  result.started = true;
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_code = (128 + WTERMSIG(status)) & 0xFF;
  } else {
    result.exit_code = 255;
  }
  return result;
}

}  // namespace host

HostProgramRunner::HostProgramRunner(const DosFiles& files, TextScreen* screen) : files_(files), screen_(screen) {}

int HostProgramRunner::RunProgram(const std::string& command_line) {
  if (command_line.empty()) return -1;
  const std::size_t blank = command_line.find(' ');
  const std::string program = command_line.substr(0, blank);
  const std::string argument_text = blank == std::string::npos ? std::string() : command_line.substr(blank + 1);
  // A line that starts with a blank names no program (an unset COMSPEC).
  if (program.empty()) return StartFailure(kDosFileNotFound);
  HostName resolved = files_.ResolveExisting(program);
  if (!resolved.ok) {
    return StartFailure(resolved.error == DosError::kPathNotFound ? kDosPathNotFound : kDosFileNotFound);
  }
  if (!host::IsRunnableFile(resolved.path)) return StartFailure(kDosAccessDenied);

  std::vector<std::string> arguments{resolved.path};
  // Runs of blanks separate like one blank.
  for (std::string_view word : Words(argument_text)) arguments.emplace_back(word);

  ScreenObserver* observer = screen_ != nullptr ? screen_->observer() : nullptr;
  if (observer != nullptr) observer->ChildStarting(*screen_);
  host::ChildResult child = host::RunAndWait(resolved.path, arguments, files_.host_directory());
  if (observer != nullptr) observer->ChildEnded(*screen_);
  if (!child.started) return StartFailure(child.dos_error);
  return child.exit_code;
}

}  // namespace quorvane
