// Running another program on POSIX: fork, exec and wait; for the archiver
// also its own process group, /dev/null as input, a time limit, a grace to
// clean up when it is stopped, and bounded output read through pipes; and
// the command processor's tie to its parent.
#include "host/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

#include "host/posix/signal_stop_posix.h"
#include "host/signals.h"

namespace quorvane::host {
namespace {

// The exit code of a child whose parent was gone before it could start.
constexpr int kOrphanedExit = 127;
// The exit code of a child that could not exec; the parent reads the reason
// from the report pipe and never shows this code.
constexpr int kExecFailedExit = 127;
// The exit code of a child that stopped neither by exit nor by a signal.
constexpr int kUnknownExit = 255;
constexpr int kSignalExitBase = 128;
constexpr int kExitCodeMask = 0xFF;
// How often the supervising loop looks whether the program has ended while
// its output is quiet.
constexpr int kExitCheckMilliseconds = 20;
constexpr std::size_t kReadChunk = 16 * 1024;
// After the group is killed, what is left in the pipes is read up to this
// much; only a process that left the group could keep writing.
constexpr int kDrainChunks = 64;

StartError StartErrorOfExec(int error_number) {
  switch (error_number) {
    case ENOENT:
      return StartError::kNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return StartError::kBadPath;
    case ENOEXEC:
      return StartError::kBadFormat;
    case ENOMEM:
    case E2BIG:
      return StartError::kNoResources;
    default:
      return StartError::kNotPermitted;
  }
}

// Child side, between fork and exec: tells the parent why the start failed.
// Only async-signal-safe calls, here and in the helpers below.
[[noreturn]] void ReportFailure(int report_fd, StartError error) {
  ssize_t ignored = write(report_fd, &error, sizeof error);
  (void)ignored;
  _exit(kExecFailedExit);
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
  argv.reserve(owned.size() + 1);
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

// Reads the start report after fork: why exec failed, if it did.
std::optional<StartError> StartFailure(int& report_read) {
  StartError error{};
  ssize_t got = 0;
  do {
    got = read(report_read, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  CloseIfOpen(report_read);
  if (got == static_cast<ssize_t>(sizeof error)) return error;
  return std::nullopt;
}

void WaitFor(pid_t child, int& status) {
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return (kSignalExitBase + WTERMSIG(status)) & kExitCodeMask;
  return kUnknownExit;
}

// The two output pipes of a supervised child and what was passed on.
class OutputPump {
 public:
  OutputPump(int output_fd, int errors_fd, const Supervision& supervision)
      : fds_{output_fd, errors_fd}, sinks_{&supervision.output, &supervision.errors}, limit_(supervision.output_limit) {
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

  unsigned long long left_out() const { return left_out_; }
  // Whether both pipes have reached their end: no process holds them open.
  bool closed() const { return fds_[0] < 0 && fds_[1] < 0; }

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
    const std::size_t room = passed_ < limit_ ? limit_ - passed_ : 0;
    const std::size_t pass = std::min(room, got);
    if (pass > 0 && *sinks_[index]) (*sinks_[index])(std::string_view(buffer, pass));
    passed_ += pass;
    left_out_ += got - pass;
    return true;
  }

  int fds_[2];
  const OutputSink* sinks_[2];
  std::size_t limit_;
  std::size_t passed_ = 0;
  unsigned long long left_out_ = 0;
};

// Whether the child has ended; it stays a zombie (WNOWAIT), so that its
// number, which is its group's, cannot be given to another process before
// the group is killed.
bool ChildEnded(pid_t child) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid == child;
}

// What a supervised child is given: its three standard streams, the pipe
// for its start report, and the process it must not outlive.
struct ChildSetup {
  int input;
  int output;
  int errors;
  int output_read;  // the reading ends, which we keep
  int errors_read;
  int report;
  pid_t parent;
};

// Child side of RunSupervised, after fork: a group of its own, the default
// signals, the streams, the directory, and exec.
[[noreturn]] void ExecSupervised(const ChildSetup& setup, const std::string& directory, const std::string& path,
                                 char* const* argv) {
  setpgid(0, 0);
  DieWithParent(setup.parent);
  ResetSignals();
  // Moved above the standard numbers first, so that none is overwritten by
  // another when the run itself started with one of them closed.
  const int input_copy = fcntl(setup.input, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int output_copy = fcntl(setup.output, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int errors_copy = fcntl(setup.errors, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (input_copy < 0 || output_copy < 0 || errors_copy < 0 || dup2(input_copy, STDIN_FILENO) < 0 ||
      dup2(output_copy, STDOUT_FILENO) < 0 || dup2(errors_copy, STDERR_FILENO) < 0) {
    ReportFailure(setup.report, StartError::kNoResources);
  }
  // The group also holds a reading end of each pipe, never read: when the
  // run is killed outright, what the archiver writes while it cleans up in
  // the grace qvcmd gives it waits in the pipe instead of ending it by
  // SIGPIPE before its temporary file is removed.
  if (fcntl(setup.output_read, F_DUPFD, STDERR_FILENO + 1) < 0 ||
      fcntl(setup.errors_read, F_DUPFD, STDERR_FILENO + 1) < 0) {
    ReportFailure(setup.report, StartError::kNoResources);
  }
  if (!directory.empty() && chdir(directory.c_str()) != 0) ReportFailure(setup.report, StartError::kBadPath);
  execv(path.c_str(), argv);
  ReportFailure(setup.report, StartErrorOfExec(errno));
}

// Why the supervised wait ended.
enum class WaitEnd {
  kEnded,       // the program ended by itself
  kTimeLimit,   // it was still running at the limit
  kStopSignal,  // a signal asked the run to end (signal_stop_posix.h)
};

// Passes the child's output on until it ends, the time limit is reached (a
// limit of 0 or less never is), or a signal asks the run to end.
WaitEnd PumpUntilEnd(pid_t child, OutputPump& pump, int time_limit_seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(time_limit_seconds);
  while (!ChildEnded(child)) {
    if (PendingStopSignal() != 0) return WaitEnd::kStopSignal;
    int timeout_ms = kExitCheckMilliseconds;
    if (time_limit_seconds > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return WaitEnd::kTimeLimit;
      timeout_ms = static_cast<int>(std::min<long long>(timeout_ms, left));
    }
    pump.Pump(timeout_ms);
  }
  return WaitEnd::kEnded;
}

// Passes the output on while a group sent SIGTERM cleans up: until its
// leader has ended and no member holds the output pipes open any more (a
// member that closed them is not waited for), for kStopGraceSeconds at
// most.
void PumpWhileStopping(pid_t child, OutputPump& pump) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kStopGraceSeconds);
  while (!(ChildEnded(child) && pump.closed())) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    pump.Pump(static_cast<int>(std::min<long long>(kExitCheckMilliseconds, left)));
  }
}

// After the wait: stops the program when it did not end by itself (at the
// limit, or for a signal that ends the run), kills what is left of its
// group and reaps it into status. A signal that asked the run to end ends
// it here, once the group is gone.
void StopAndReap(pid_t child, OutputPump& pump, WaitEnd end, int& status) {
  if (end == WaitEnd::kTimeLimit) TerminateRegisteredGroup();
  // Stopped, the program may clean up (zip removes its temporary file); a
  // signal that came at its end gives what it left running the same chance.
  if (end != WaitEnd::kEnded || PendingStopSignal() != 0) PumpWhileStopping(child, pump);
  // What is left now: of a stopped program, what outlived its grace; after
  // its end, whatever it left running in its group.
  kill(-child, SIGKILL);
  pump.Drain();
  KillGroupOnSignal(0);
  WaitFor(child, status);
  if (PendingStopSignal() != 0) EndByPendingSignal();
}

// Async-signal-safe: the steady clock in milliseconds.
long long SteadyMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Async-signal-safe: reaps our children as they end, until none is left or
// the grace has passed.
void WaitForChildrenWithinGrace() {
  const long long deadline = SteadyMilliseconds() + kStopGraceSeconds * 1000LL;
  for (;;) {
    int status = 0;
    const pid_t reaped = waitpid(-1, &status, WNOHANG);
    if (reaped > 0) continue;
    if (reaped < 0 && errno != EINTR) return;  // no child left
    const long long left = deadline - SteadyMilliseconds();
    if (left <= 0) return;
    const timespec pause{0, std::min<long long>(left, kExitCheckMilliseconds) * 1000000L};
    nanosleep(&pause, nullptr);
  }
}

// qvcmd's SIGTERM. Leading the group of what it runs, it passes the signal
// on to that group (unless the run that started it sent it to the whole
// group already), gives what it runs the grace to end, and then kills
// whatever is left of the group, itself with it. Otherwise it ends as the
// signal would have ended it.
void StopGroup(int signal_number, siginfo_t* info, void* /*context*/) {
  if (getpgrp() == getpid()) {
    // Our own share of the group's SIGTERM is no second signal.
    std::signal(SIGTERM, SIG_IGN);
    const bool from_the_run = info != nullptr && info->si_code == SI_USER && info->si_pid == getppid();
    if (!from_the_run) kill(0, SIGTERM);
    WaitForChildrenWithinGrace();
    kill(0, SIGKILL);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

bool IsRunnableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

ChildResult RunAndWait(const std::string& path, const std::vector<std::string>& arguments,
                       const std::string& directory) {
  ChildResult result;
  std::vector<std::string> owned = arguments;
  std::vector<char*> argv = ArgumentVector(owned, path);

  // A pipe closed by a successful exec: the child writes the StartError into
  // it only when it could not start the program.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {StartError::kNoResources};
  std::fflush(nullptr);  // what we wrote comes before what the child writes

  const pid_t parent = getpid();
  pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return {StartError::kNoResources};
  }
  if (child == 0) {
    close(report[0]);
    DieWithParent(parent);
    if (!directory.empty() && chdir(directory.c_str()) != 0) ReportFailure(report[1], StartError::kBadPath);
    execv(path.c_str(), argv.data());
    ReportFailure(report[1], StartErrorOfExec(errno));
  }
  close(report[1]);
  std::optional<StartError> failure = StartFailure(report[0]);
  int status = 0;
  WaitFor(child, status);
  if (failure) return {*failure};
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
    return {StartError::kNoResources};
  }
  std::fflush(nullptr);

  const pid_t parent = getpid();
  pid_t child = -1;
  {
    // The child's group is registered before a signal can see it running.
    SignalsHeld held;
    child = fork();
    if (child == 0) {
      ExecSupervised({nothing, output[1], errors[1], output[0], errors[0], report[1], parent}, directory, path,
                     argv.data());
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
    return {StartError::kNoResources};
  }

  std::optional<StartError> failure = StartFailure(report[0]);
  OutputPump pump(output[0], errors[0], supervision);
  output[0] = errors[0] = -1;  // the pump owns them now
  const WaitEnd end = failure ? WaitEnd::kEnded : PumpUntilEnd(child, pump, supervision.time_limit_seconds);
  int status = 0;
  StopAndReap(child, pump, end, status);
  if (failure) return {*failure};

  ChildResult result;
  result.exit_code = ExitCodeOf(status);
  result.finished = end != WaitEnd::kTimeLimit;
  result.left_out = pump.left_out();
  return result;
}

void StopGroupWithParent() {
  struct sigaction action {};
  action.sa_sigaction = StopGroup;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  if (sigaction(SIGTERM, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  sigaction(SIGTERM, &action, nullptr);
  // The SIGKILL the run asked for before exec stays in force until this
  // replaces it, so no moment is left uncovered.
#ifdef __linux__
  prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
}

}  // namespace quorvane::host
