// A small tmpfs mounted on a directory, for what a run does when the disk is
// full. Mounting needs root (as in CI); where it is refused, the test fails
// saying so instead of passing without having tried.
#pragma once

#include <memory>
#include <string>

#include "fakes/fakes.h"

namespace quorvane::testing {

class SmallDisk {
 public:
  // Mounts a tmpfs of size_bytes (rounded up to whole pages) on a scratch
  // directory of its own.
  explicit SmallDisk(long size_bytes);
  // Mounts it on directory, which must exist.
  SmallDisk(std::string directory, long size_bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return failure_.empty(); }
  // Empty when mounted; otherwise why not, in words for the test's failure.
  const std::string& failure() const { return failure_; }
  const std::string& Refusal() const { return failure_; }
  // The scratch directory of the first constructor.
  const ScratchDirectory& directory() const { return *scratch_; }

  // Takes every free byte of the disk with a filler file; true when the
  // disk then refuses one more byte.
  bool Fill() const;
  // Gives bytes back from the filler, so that a small file still fits.
  void Free(long bytes) const;

 private:
  void Mount(long size_bytes);

  std::unique_ptr<ScratchDirectory> scratch_;
  std::string directory_;
  std::string failure_;
};

}  // namespace quorvane::testing
