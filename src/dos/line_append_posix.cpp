// The host side of adding a line: positioned writes, fsync, and the cut back
// to the old length when a write fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "dos/line_append.h"

namespace quorvane::host {
namespace {

// A file descriptor that closes itself.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now; the errno of a failed close, 0 otherwise.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Writes all bytes at offset; 0 or the errno of the failure.
int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += written;
  }
  return 0;
}

constexpr std::size_t kTailBytes = 2;

// Opens the file for writing without blocking on a FIFO; created tells
// whether this call made it.
int OpenForAppend(const std::string& path, bool& created) {
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  for (;;) {
    int fd = open(path.c_str(), kFlags);
    if (fd >= 0 || errno == EINTR) {
      if (fd >= 0) return fd;
      continue;
    }
    if (errno != ENOENT) return -1;
    fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      created = true;
      return fd;
    }
    // Another program made it in between: open what is there now.
    if (errno != EEXIST && errno != EINTR) return -1;
  }
}

// Puts the file back as it was before the append: a file this append made
// goes again; an old one gets its old length and, where the new bytes began
// over a final Ctrl-Z, that byte.
void Restore(const std::string& path, int fd, bool created, off_t old_size, off_t write_at) {
  if (created) {
    unlink(path.c_str());
    return;
  }
  Descriptor reopened(fd >= 0 ? -1 : open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  const int target = fd >= 0 ? fd : reopened.get();
  if (target < 0) return;
  if (ftruncate(target, old_size) == 0 && write_at < old_size) {
    static constexpr char kCtrlZ[] = "\x1a";
    WriteAllAt(target, std::string_view(kCtrlZ, 1), write_at);
  }
  fsync(target);
}

}  // namespace

void AppendLineAt(const std::string& path, std::string_view line, const std::string& subject) {
  // Opening without blocking keeps a FIFO put in the flow file's place from
  // hanging the run; only an ordinary file is then written to.
  bool created = false;
  Descriptor file(OpenForAppend(path, created));
  if (file.get() < 0) throw RunError(ErrorFromErrno(errno, DosError::kPathNotFound), subject);
  struct stat info {};
  if (fstat(file.get(), &info) != 0) throw RunError(ErrorFromErrno(errno, DosError::kAccessError), subject);
  if (!S_ISREG(info.st_mode)) throw RunError(DosError::kAccessError, subject);

  const off_t old_size = info.st_size;
  char tail[kTailBytes] = {};
  const off_t tail_start = old_size > static_cast<off_t>(kTailBytes) ? old_size - static_cast<off_t>(kTailBytes) : 0;
  ssize_t got = 0;
  do {
    got = pread(file.get(), tail, static_cast<std::size_t>(old_size - tail_start), tail_start);
  } while (got < 0 && errno == EINTR);
  if (got < 0) throw RunError(ErrorFromErrno(errno, DosError::kAccessError), subject);

  const LineAppendPlan plan =
      PlanLineAppend(static_cast<std::uint64_t>(old_size), std::string_view(tail, static_cast<std::size_t>(got)), line);
  const off_t write_at = static_cast<off_t>(plan.write_at);

  int error_number = WriteAllAt(file.get(), plan.bytes, write_at);
  if (error_number == 0 && fsync(file.get()) != 0) error_number = errno;
  if (error_number == 0) error_number = file.Close();
  if (error_number != 0) {
    Restore(path, file.get(), created, old_size, write_at);
    throw RunError(ErrorFromErrno(error_number, DosError::kAccessError), subject);
  }
}

}  // namespace quorvane::host
