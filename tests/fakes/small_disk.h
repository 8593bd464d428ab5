// A small tmpfs mounted on a directory, for what a run does when the disk is
// full. Mounting needs root (as in CI); where it is refused, the test fails
// saying so instead of passing without having tried.
#pragma once

#include <string>

namespace quorvane::testing {

class SmallDisk {
 public:
  // Mounts a tmpfs of size_bytes on directory (which must exist).
  SmallDisk(std::string directory, long size_bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Empty when mounted; otherwise why not.
  const std::string& failure() const { return failure_; }
  // Takes every free byte of the disk with a filler file; true when the
  // disk then refuses one more byte.
  bool Fill() const;
  // Gives bytes back from the filler, so that a small file still fits.
  void Free(long bytes) const;

 private:
  std::string directory_;
  std::string failure_;
};

}  // namespace quorvane::testing
