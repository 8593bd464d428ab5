// Helpers for tests that run real programs (quorvane, binkd, archivers):
// finding a tool, starting it with its PID kept, bounded waits, stopping it.
#pragma once

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::testing {

// Today's day of the year as three digits, as a real run's master report
// name has it.
inline std::string DayOfYearDigits() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", local.tm_yday + 1);
  return digits;
}

// The full path of a program on PATH or in the usual system directories;
// empty when it is not installed.
inline std::string FindTool(const std::string& name) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    std::string candidate = path.substr(at, end - at) + "/" + name;
    if (end > at && access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

// A child process: stdin from /dev/null, stdout and stderr into output_path,
// working directory dir, environment as ours plus extra ("NAME=value").
inline pid_t StartProcess(const std::vector<std::string>& argv, const std::string& dir, const std::string& output_path,
                          const std::vector<std::string>& extra_env = {}) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int in = open("/dev/null", O_RDONLY);
  int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(126);
  dup2(in, 0);
  dup2(out, 1);
  dup2(out, 2);
  setsid();  // no controlling terminal: nothing may prompt
  // Whatever started the tests (a shell running them in the background may
  // ignore SIGINT), the program gets the signals as cron would give them.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal_number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const std::string& setting : extra_env) putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Waits up to seconds for the child; its exit code, or -1 after the bound
// (the child is then killed), -2 when it died of a signal.
inline int WaitForProcess(pid_t pid, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    if (done < 0) return -2;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// How a child ended.
struct Ending {
  bool in_time = false;  // false: still running at the bound, then killed
  bool signaled = false;
  int value = -1;  // the exit code, or the signal that ended it
};

// Waits up to seconds for the child; it is killed after the bound.
inline Ending WaitForEnding(pid_t pid, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFSIGNALED(status)) return {true, true, WTERMSIG(status)};
      return {true, false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }
    if (done < 0) return {};
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Whether a process (not our child) has gone: no such process, or a zombie
// that nobody has reaped yet.
inline bool ProcessGone(long long pid) {
  if (pid <= 0) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// The environment that preloads a test library into a real run. A
// sanitized program wants its runtime first among the libraries loaded, so
// that check is turned off.
inline std::vector<std::string> PreloadEnvironment(const std::string& library) {
  std::string preload = library;
  if (const char* inherited = std::getenv("LD_PRELOAD")) preload += std::string(":") + inherited;
  std::string asan_options = "verify_asan_link_order=0";
  if (const char* inherited = std::getenv("ASAN_OPTIONS")) asan_options = std::string(inherited) + ":" + asan_options;
  return {"LD_PRELOAD=" + preload, "ASAN_OPTIONS=" + asan_options};
}

// Asks the child to end, then kills it after a bounded wait.
inline void StopProcess(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  (void)WaitForProcess(pid, 5);  // kills it when the bound passes
}

// Polls the condition every 20 ms for up to seconds.
inline bool WaitUntil(const std::function<bool()>& condition, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A TCP port on 127.0.0.1 that was free a moment ago.
inline int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = -1;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) close(fd);
  return port;
}

}  // namespace quorvane::testing
