// Running another program on the host: fork, exec and wait; for the archiver
// also its own process group, /dev/null as input, a time limit and bounded
// output read through pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "dos/host_programs.h"
#include "dos/program_runner.h"
#include "dos/signal_cleanup.h"
#include "dos/terminal.h"
#include "util/words.h"

namespace quorvane {
namespace {

// The exit code of a child whose parent was gone before it could start.
constexpr int kOrphanedExit = 127;
// How often the supervising loop looks whether the program has ended while
// its output is quiet.
constexpr int kExitCheckMilliseconds = 20;
constexpr std::size_t kReadChunk = 16 * 1024;
// After the group is killed, what is left in the pipes is read up to this
// much; only a process that left the group could keep writing.
constexpr int kDrainChunks = 64;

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
// Only async-signal-safe calls, here and in the helpers below.
[[noreturn]] void ReportFailure(int report_fd, int code) {
  ssize_t ignored = write(report_fd, &code, sizeof code);
  (void)ignored;
  _exit(127);
}

// Child side: the child is killed when its parent dies, also by SIGKILL,
// when no handler of ours can act. A parent gone before the setting took
// is seen by getppid.
void DieWithParent(pid_t parent) {
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  if (getppid() != parent) _exit(kOrphanedExit);
}

// Child side: the signals our handlers take go back to their defaults (one
// ignored by whoever started us stays ignored), and none stays blocked.
void ResetSignals() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
      sigaction(signal_number, &default_action, nullptr);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

std::vector<char*> ArgumentVector(std::vector<std::string>& owned, const std::string& path) {
  if (owned.empty()) owned.push_back(path);
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// Reads the start report after fork: the DOS error code when exec failed.
std::optional<int> StartFailureCode(int& report_read) {
  int code = 0;
  ssize_t got = 0;
  do {
    got = read(report_read, &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  CloseIfOpen(report_read);
  if (got == static_cast<ssize_t>(sizeof code)) return code;
  return std::nullopt;
}

void WaitFor(pid_t child, int& status) {
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return (128 + WTERMSIG(status)) & 0xFF;
  return 255;
}

// The two output pipes of a supervised child and what was passed on.
class OutputPump {
 public:
  OutputPump(int output_fd, int errors_fd, const host::Supervision& supervision)
      : fds_{output_fd, errors_fd}, sinks_{&supervision.output, &supervision.errors} {
    for (int fd : fds_) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  ~OutputPump() {
    for (int& fd : fds_) CloseIfOpen(fd);
  }
  OutputPump(const OutputPump&) = delete;
  OutputPump& operator=(const OutputPump&) = delete;

  // Waits up to timeout_ms for output and passes on one chunk of each
  // stream that has some.
  void Pump(int timeout_ms) {
    pollfd polled[2];
    int which[2];
    nfds_t count = 0;
    for (int index = 0; index < 2; ++index) {
      if (fds_[index] < 0) continue;
      polled[count] = pollfd{fds_[index], POLLIN, 0};
      which[count++] = index;
    }
    // With both pipes closed, poll only waits: a real wait on the steady
    // clock, not a sleep.
    if (poll(count > 0 ? polled : nullptr, count, timeout_ms) <= 0) return;
    for (nfds_t at = 0; at < count; ++at) {
      if (polled[at].revents != 0) ReadChunk(which[at]);
    }
  }

  // Reads what is left in the pipes once no writer of ours remains.
  void Drain() {
    for (int index = 0; index < 2; ++index) {
      for (int chunk = 0; chunk < kDrainChunks && fds_[index] >= 0; ++chunk) {
        if (!ReadChunk(index)) break;
      }
      CloseIfOpen(fds_[index]);
    }
  }

  // One line on the output for what did not fit.
  void NoteLeftOut() {
    if (left_out_ == 0 || !*sinks_[0]) return;
    std::string line = output_ends_line_ ? "" : "\n";
    line += LeftOutLine(left_out_);
    (*sinks_[0])(line);
  }

  unsigned long long left_out() const { return left_out_; }

 private:
  // False when nothing more came (end of the pipe, or empty for now).
  bool ReadChunk(int index) {
    char buffer[kReadChunk];
    ssize_t n = 0;
    do {
      n = read(fds_[index], buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (n <= 0) {
      CloseIfOpen(fds_[index]);
      return false;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    const std::size_t room = passed_ < kChildOutputLimit ? kChildOutputLimit - passed_ : 0;
    const std::size_t pass = std::min(room, got);
    if (pass > 0 && *sinks_[index]) {
      (*sinks_[index])(std::string_view(buffer, pass));
      if (index == 0) output_ends_line_ = buffer[pass - 1] == '\n';
    }
    passed_ += pass;
    left_out_ += got - pass;
    return true;
  }

  int fds_[2];
  const OutputSink* sinks_[2];
  std::size_t passed_ = 0;
  unsigned long long left_out_ = 0;
  bool output_ends_line_ = true;
};

// Whether the child has ended; it stays a zombie (WNOWAIT), so that its
// number, which is its group's, cannot be given to another process before
// the group is killed.
bool ChildEnded(pid_t child) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid == child;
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
  std::vector<char*> argv = ArgumentVector(owned, path);

  // A pipe closed by a successful exec: the child writes the DOS error code
  // into it only when it could not start the program.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {false, kDosNotEnoughMemory, 0};
  std::fflush(nullptr);  // what we wrote comes before what the child writes

  const pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return {false, kDosNotEnoughMemory, 0};
  }
  if (child == 0) {
    close(report[0]);
    DieWithParent(parent);
    if (!directory.empty() && chdir(directory.c_str()) != 0) ReportFailure(report[1], kDosPathNotFound);
    execv(path.c_str(), argv.data());
    ReportFailure(report[1], DosErrorOfExec(errno));
  }
  close(report[1]);
  std::optional<int> failure = StartFailureCode(report[0]);
  int status = 0;
  WaitFor(child, status);
  if (failure) return {false, *failure, 0};
  result.started = true;
  result.exit_code = ExitCodeOf(status);
  return result;
}

ChildResult RunSupervised(const std::string& path, const std::vector<std::string>& arguments,
                          const std::string& directory, const Supervision& supervision) {
  std::vector<std::string> owned = arguments;
  std::vector<char*> argv = ArgumentVector(owned, path);

  int report[2] = {-1, -1};
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};
  int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const bool ready =
      nothing >= 0 && pipe2(report, O_CLOEXEC) == 0 && pipe2(output, O_CLOEXEC) == 0 && pipe2(errors, O_CLOEXEC) == 0;
  const auto close_all = [&] {
    for (int* fd : {&nothing, &report[0], &report[1], &output[0], &output[1], &errors[0], &errors[1]}) {
      CloseIfOpen(*fd);
    }
  };
  if (!ready) {
    close_all();
    return {false, kDosNotEnoughMemory, 0};
  }
  std::fflush(nullptr);

  const pid_t parent = getpid();
  pid_t child = -1;
  {
    // The child's group is registered before a signal can see it running.
    SignalsHeld held;
    child = fork();
    if (child == 0) {
      setpgid(0, 0);
      DieWithParent(parent);
      ResetSignals();
      // Moved above the standard numbers first, so that none is overwritten
      // by another when the run itself started with one of them closed.
      const int input_copy = fcntl(nothing, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      const int output_copy = fcntl(output[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      const int errors_copy = fcntl(errors[1], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      if (input_copy < 0 || output_copy < 0 || errors_copy < 0 || dup2(input_copy, STDIN_FILENO) < 0 ||
          dup2(output_copy, STDOUT_FILENO) < 0 || dup2(errors_copy, STDERR_FILENO) < 0) {
        ReportFailure(report[1], kDosNotEnoughMemory);
      }
      if (!directory.empty() && chdir(directory.c_str()) != 0) ReportFailure(report[1], kDosPathNotFound);
      execv(path.c_str(), argv.data());
      ReportFailure(report[1], DosErrorOfExec(errno));
    }
    if (child > 0) {
      // Also here, so that the group exists whichever side runs first.
      setpgid(child, child);
      KillGroupOnSignal(child);
    }
  }
  for (int* fd : {&nothing, &report[1], &output[1], &errors[1]}) CloseIfOpen(*fd);
  if (child < 0) {
    close_all();
    return {false, kDosNotEnoughMemory, 0};
  }

  std::optional<int> failure = StartFailureCode(report[0]);
  OutputPump pump(output[0], errors[0], supervision);
  output[0] = errors[0] = -1;  // the pump owns them now
  bool finished = true;
  if (!failure) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(supervision.time_limit_seconds);
    while (!ChildEnded(child)) {
      int timeout_ms = kExitCheckMilliseconds;
      if (supervision.time_limit_seconds > 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
          finished = false;
          break;
        }
        timeout_ms = static_cast<int>(std::min<long long>(timeout_ms, left));
      }
      pump.Pump(timeout_ms);
    }
  }
  // At the limit this stops the program; after its end, whatever it left
  // running in its group.
  kill(-child, SIGKILL);
  pump.Drain();
  KillGroupOnSignal(0);
  int status = 0;
  WaitFor(child, status);
  if (failure) return {false, *failure, 0};
  pump.NoteLeftOut();

  ChildResult result;
  result.started = true;
  result.exit_code = ExitCodeOf(status);
  result.finished = finished;
  result.left_out = pump.left_out();
  return result;
}

}  // namespace host

HostProgramRunner::HostProgramRunner(const DosFiles& files, TextScreen* screen, OutputSink output, OutputSink errors)
    : files_(files),
      screen_(screen),
      output_(output ? std::move(output) : OutputSink(host::WriteStandardOutput)),
      errors_(errors ? std::move(errors) : OutputSink(host::WriteStandardError)) {}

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

  host::Supervision supervision;
  supervision.time_limit_seconds = time_limit_seconds;
  supervision.output = output_;
  supervision.errors = errors_;
  ScreenObserver* observer = screen_ != nullptr ? screen_->observer() : nullptr;
  if (observer != nullptr) observer->ChildStarting(*screen_);
  host::ChildResult child = host::RunSupervised(resolved.path, arguments, files_.host_directory(), supervision);
  if (observer != nullptr) observer->ChildEnded(*screen_);
  if (!child.started) return {StartFailure(child.dos_error), true};
  return {child.exit_code, child.finished};
}

}  // namespace quorvane
