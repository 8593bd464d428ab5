// A small tmpfs for full-disk tests.
#include "fakes/small_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorvane::testing {

// Mounts a size-limited tmpfs over a directory, so that a test can run out of space without
// filling the real disk. Both constructors end in Mount, which records a refusal in failure_; the
// destructor unmounts only when that is empty. Free cuts back the file that Fill wrote, so it has
// an effect only after Fill.
SmallDisk::SmallDisk(long size_bytes) : scratch_(std::make_unique<ScratchDirectory>()) {
  directory_ = scratch_->path();
  Mount(size_bytes);
}

SmallDisk::SmallDisk(std::string directory, long size_bytes) : directory_(std::move(directory)) { Mount(size_bytes); }

void SmallDisk::Mount(long size_bytes) {
  const std::string options = "size=" + std::to_string(size_bytes) + ",mode=0755";
  if (mount("tmpfs", directory_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    failure_ = "cannot mount a small tmpfs on " + directory_ + " (" + std::strerror(errno) +
               "): this test needs root, as in CI, to fill a disk";
  }
}

SmallDisk::~SmallDisk() {
  // Runs before scratch_ is destroyed; MNT_DETACH lets the unmount succeed even while files there
  // are still open.
  if (mounted()) umount2(directory_.c_str(), MNT_DETACH);
}

bool SmallDisk::Fill() const {
  const std::string filler = directory_ + "/.filler";
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::vector<char> block(4096, 'x');
  // Only ENOSPC halves the size: 4096, 2048, down to 1, then 0 ends the loop.
  for (std::size_t size = block.size(); size > 0;) {
    if (write(fd, block.data(), size) < 0) {
      if (errno != ENOSPC) break;
      size /= 2;  // the last page may still take a few bytes
    }
  }
  const bool full = write(fd, "x", 1) < 0 && errno == ENOSPC;
  close(fd);
  return full;
}

void SmallDisk::Free(long bytes) const {
  const std::string filler = directory_ + "/.filler";
  struct stat info {};
  // With a filler of 8192 bytes, Free(4096) leaves 4096 and Free(10000) leaves 0; without a filler
  // nothing happens.
  if (stat(filler.c_str(), &info) == 0) {
    (void)truncate(filler.c_str(), info.st_size > bytes ? info.st_size - bytes : 0);
  }
}

}  // namespace quorvane::testing
