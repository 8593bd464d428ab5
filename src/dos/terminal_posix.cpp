// The host side of the terminal: standard output, the steady clock and the
// signals that end a run early.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include "dos/terminal.h"

namespace quorvane::host {
namespace {

void GiveBackTerminal(int signal_number) {
  // Only async-signal-safe calls here: write, signal, raise.
  static constexpr char kBytes[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H";
  ssize_t ignored = write(STDOUT_FILENO, kBytes, sizeof kBytes - 1);
  (void)ignored;
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void RestoreTerminalOnSignals() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = GiveBackTerminal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace quorvane::host
