// Preloaded into a real run by the outbound tests: every nanosleep returns at
// once, and the time asked for is appended as one line to the file named by
// QUORVANE_SLEEP_LOG. A minute's wait for a busy mailer then takes no time
// and can still be measured. It is never linked into the program itself,
// and it leaves the programs the run starts alone: their sleeps are real.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "outbound/preload_self.h"

namespace {

__attribute__((constructor)) void LeaveTheRunsChildrenAlone() {
  quorvane::testing::RemoveFromPreload(reinterpret_cast<const void*>(&LeaveTheRunsChildrenAlone));
}

}  // namespace

extern "C" int nanosleep(const struct timespec* wanted, struct timespec* left) noexcept {
  // Callers may pass one struct for both: read what was asked before
  // reporting that nothing is left.
  const long long seconds = wanted != nullptr ? static_cast<long long>(wanted->tv_sec) : 0;
  const long nanoseconds = wanted != nullptr ? static_cast<long>(wanted->tv_nsec) : 0;
  if (left != nullptr) {
    left->tv_sec = 0;
    left->tv_nsec = 0;
  }
  const char* log = std::getenv("QUORVANE_SLEEP_LOG");
  if (log == nullptr) return 0;
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%lld.%09ld\n", seconds, nanoseconds);
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return 0;
  if (length > 0 && write(fd, line, static_cast<std::size_t>(length)) < 0) {
    // Nothing to do: the test finds the line missing.
  }
  close(fd);
  return 0;
}
