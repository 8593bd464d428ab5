// Preloaded into a real run by the signal tests: it holds the run at one
// chosen moment, so that a signal can be sent exactly then. The Nth opening
// (QUORVANE_STALL_COUNT, 1 when unset) of a file whose last name part is
// QUORVANE_STALL_NAME, in any letter case, appends that name as a line to
// QUORVANE_STALL_LOG and then waits for signals for ever, before the file is
// opened; the run's own handlers act on them as they would at that moment.
// With QUORVANE_STALL_UNTIL it waits instead until that path exists (a
// minute at most) and then goes on with the open, so that a test can change
// the hub under a run at that moment.
// It is never linked into the program itself and does not reach the
// programs the run starts.
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "outbound/preload_self.h"

namespace {

__attribute__((constructor)) void LeaveTheRunsChildrenAlone() {
  quorvane::testing::RemoveFromPreload(reinterpret_cast<const void*>(&LeaveTheRunsChildrenAlone));
}

int openings_seen = 0;

void StallIfChosen(const char* path) {
  const char* chosen = std::getenv("QUORVANE_STALL_NAME");
  if (chosen == nullptr || path == nullptr) return;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  if (strcasecmp(name, chosen) != 0) return;
  const char* count_text = std::getenv("QUORVANE_STALL_COUNT");
  const int count = count_text != nullptr ? std::atoi(count_text) : 1;
  if (++openings_seen != count) return;
  if (const char* log = std::getenv("QUORVANE_STALL_LOG")) {
    const int fd = (reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, "open")))(
        log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      const std::size_t length = std::strlen(name);
      if (write(fd, name, length) < 0 || write(fd, "\n", 1) < 0) {
        // The test waits for the line and fails without it.
      }
      close(fd);
    }
  }
  if (const char* until = std::getenv("QUORVANE_STALL_UNTIL")) {
    const struct timespec tick = {0, 10 * 1000 * 1000};
    for (int ticks = 0; ticks < 6000 && access(until, F_OK) != 0; ++ticks) nanosleep(&tick, nullptr);
    return;
  }
  for (;;) pause();
}

template <typename Function>
Function Next(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

mode_t ModeOf(int flags, va_list arguments) {
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) return static_cast<mode_t>(va_arg(arguments, int));
  return 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  StallIfChosen(path);
  return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  StallIfChosen(path);
  return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  StallIfChosen(path);
  return Next<int (*)(int, const char*, int, ...)>("openat")(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  StallIfChosen(path);
  return Next<int (*)(int, const char*, int, ...)>("openat64")(directory, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode) {
  StallIfChosen(path);
  return Next<FILE* (*)(const char*, const char*)>("fopen")(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  StallIfChosen(path);
  return Next<FILE* (*)(const char*, const char*)>("fopen64")(path, mode);
}

}  // extern "C"
