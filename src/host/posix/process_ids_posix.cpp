// Process numbers on POSIX: getpid, and kill with no signal to ask whether
// a number is in use.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "host/process_ids.h"

namespace quorvane::host {

long long CurrentProcessId() { return static_cast<long long>(getpid()); }

long long LargestProcessId() { return static_cast<long long>(std::numeric_limits<pid_t>::max()); }

bool ProcessIsGone(long long process_id) {
  // EPERM means the process lives under another user: it is not gone.
  return kill(static_cast<pid_t>(process_id), 0) != 0 && errno == ESRCH;
}

}  // namespace quorvane::host
