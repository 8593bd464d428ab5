// Standard output and standard error on POSIX: write(2) with SIGPIPE held.
#include "host/terminal_io.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace quorvane::host {
namespace {

// Writes everything to fd, retrying short writes.
void WriteAll(int fd, std::string_view bytes) {
  // A pipe whose reader has gone (quorvane | head) must not end the run with
  // SIGPIPE: the exit code and the report on standard error still count.
  // The signal is blocked around the write rather than ignored, because an
  // ignored SIGPIPE would pass on to the archiver.
  sigset_t pipe_signal;
  sigset_t previous_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_signal, &previous_mask);
  sigset_t pending;
  sigpending(&pending);
  const bool already_pending = sigismember(&pending, SIGPIPE) == 1;
  bool broken_pipe = false;
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      broken_pipe = errno == EPIPE;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (broken_pipe && !already_pending) {
    // Take the SIGPIPE this write raised, so it does not strike once the
    // mask is restored.
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
}

}  // namespace

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void WriteStandardOutput(std::string_view bytes) { WriteAll(STDOUT_FILENO, bytes); }

void WriteStandardError(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

std::string_view LogLineEnd() { return "\n"; }

}  // namespace quorvane::host
