// The host side of the mailer's busy flag: exclusive create, remove, our
// PID, and the removal of a stale flag of ours.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

std::optional<FlagSnapshot> ReadFlag(const std::string& path) {
  // A flag holds two short lines; what lies beyond cannot make it ours.
  constexpr std::size_t kFlagBytes = 64;
  int fd = -1;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<FlagSnapshot> snapshot;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    char buffer[kFlagBytes];
    ssize_t n = 0;
    do {
      n = read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
      snapshot =
          FlagSnapshot{std::string(buffer, static_cast<std::size_t>(n)), static_cast<unsigned long long>(info.st_dev),
                       static_cast<unsigned long long>(info.st_ino)};
    }
  }
  close(fd);
  return snapshot;
}

bool FlagProcessGone(long long process_id) {
  if (process_id <= 0) return false;
  const pid_t pid = static_cast<pid_t>(process_id);
  if (static_cast<long long>(pid) != process_id) return true;  // no process can have that number
  if (pid == getpid()) return true;
  return kill(pid, 0) != 0 && errno == ESRCH;
}

bool RemoveIfUnchanged(const std::string& path, const FlagSnapshot& snapshot) {
  // A dot-name beside the flag: the mailer takes no notice of it.
  const std::size_t slash = path.rfind('/');
  const std::string aside = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".stale-" + ProcessIdText();
  if (rename(path.c_str(), aside.c_str()) != 0) return false;
  struct stat info {};
  const bool same = stat(aside.c_str(), &info) == 0 &&
                    static_cast<unsigned long long>(info.st_dev) == snapshot.device &&
                    static_cast<unsigned long long>(info.st_ino) == snapshot.inode;
  // Another flag took the stale one's place between the reading and the
  // move: it goes back, unless yet another has been made there since.
  if (!same && link(aside.c_str(), path.c_str()) != 0) {
    unlink(aside.c_str());
    return false;
  }
  unlink(aside.c_str());
  return same;
}

}  // namespace quorvane::host
