// The hub lock on the host: flock on the lock file, the holder's number in it.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>

#include "dos/hub_lock.h"
#include "util/dos_error.h"

namespace quorvane {
namespace {

// A run that has just taken the lock writes its number a moment later; the
// second run looks a few times before it stops without the number.
constexpr int kHolderReadAttempts = 20;
constexpr long kHolderReadPauseNanoseconds = 10'000'000;  // 10 ms
constexpr std::size_t kHolderBytes = 32;

std::optional<long long> ReadHolder(int descriptor) {
  char buffer[kHolderBytes];
  ssize_t n = 0;
  do {
    n = pread(descriptor, buffer, sizeof buffer, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return std::nullopt;
  long long holder = 0;
  ssize_t at = 0;
  for (; at < n && buffer[at] >= '0' && buffer[at] <= '9'; ++at) {
    holder = holder * 10 + (buffer[at] - '0');
    if (holder > std::numeric_limits<pid_t>::max()) return std::nullopt;
  }
  if (at == 0 || at == n || buffer[at] != '\n' || holder == 0) return std::nullopt;
  const pid_t pid = static_cast<pid_t>(holder);
  // A number left by an earlier holder names no live process.
  if (kill(pid, 0) != 0 && errno == ESRCH) return std::nullopt;
  return holder;
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

HubLock::~HubLock() {
  if (descriptor_ >= 0) close(descriptor_);
}

void HubLock::Take(const DosFiles& files) {
  if (descriptor_ >= 0) return;
  const HostName resolved = files.ResolveForCreate(kHubLockFileName);
  if (!resolved.ok) throw RunError(resolved.error, kHubLockFileName);
  const std::string name = LastComponent(resolved.path);
  // Not blocking on a FIFO put in its place; kept from the archiver by
  // O_CLOEXEC, so that nothing it leaves running holds the hub.
  int descriptor = -1;
  do {
    descriptor = open(resolved.path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) throw RunError(host::ErrorFromErrno(errno, DosError::kPathNotFound), name);
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    throw RunError(DosError::kAccessError, name + " is not an ordinary file");
  }
  int locked = -1;
  do {
    locked = flock(descriptor, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error_number = errno;
    if (error_number != EWOULDBLOCK) {
      close(descriptor);
      throw RunError(host::ErrorFromErrno(error_number, DosError::kAccessError), name);
    }
    std::optional<long long> holder;
    for (int attempt = 0; attempt < kHolderReadAttempts && !holder; ++attempt) {
      if (attempt > 0) {
        const timespec pause{0, kHolderReadPauseNanoseconds};
        nanosleep(&pause, nullptr);
      }
      holder = ReadHolder(descriptor);
    }
    close(descriptor);
    throw RunError(DosError::kPermissionDenied, LockHeldSubject(name, holder));
  }
  // Written over the old number and then cut to length, so that the file
  // never stands empty for a second run to read.
  const std::string text = std::to_string(static_cast<long long>(getpid())) + "\n";
  if (pwrite(descriptor, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
    if (ftruncate(descriptor, static_cast<off_t>(text.size())) != 0) {
      // The number is still at the start; a longer old one follows it after
      // a line end, which the reader does not look past.
    }
  }
  descriptor_ = descriptor;
}

}  // namespace quorvane
