// The host side of the mailer's busy flag: exclusive create, remove, our PID.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "outbound/flow_file.h"

namespace quorvane::host {

int CreateExclusive(const std::string& path, const std::string& contents) {
  int fd = -1;
  do {
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  std::size_t written = 0;
  int error_number = 0;
  while (written < contents.size()) {
    ssize_t n = write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_number = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0 && error_number == 0) error_number = errno;
  if (error_number != 0) {
    // A flag we could not fill is still ours: take it away again.
    unlink(path.c_str());
    return error_number;
  }
  return 0;
}

void RemoveQuietly(const std::string& path) { unlink(path.c_str()); }

std::string ProcessIdText() { return std::to_string(static_cast<long long>(getpid())); }

int ExistsErrorNumber() { return EEXIST; }

}  // namespace quorvane::host
