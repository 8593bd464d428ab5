// A small disk for tests of a full disk: a tmpfs of a given size mounted on
// a scratch directory for the test's lifetime. Mounting needs root (tests
// run as root here and in CI); where it is refused the test fails saying so.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fakes/fakes.h"

namespace quorvane::testing {

class SmallDisk {
 public:
  // Mounts a tmpfs of size_bytes (rounded up to whole pages by the kernel).
  explicit SmallDisk(std::size_t size_bytes) {
    const std::string options = "size=" + std::to_string(size_bytes) + ",mode=0755";
    if (mount("tmpfs", scratch_.path().c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      error_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(scratch_.path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Whether the disk is there; otherwise why mounting failed.
  bool mounted() const { return mounted_; }
  std::string Refusal() const {
    return "this test mounts a small tmpfs to fill it and needs root: mount refused (" + error_ + ")";
  }

  const ScratchDirectory& directory() const { return scratch_; }

 private:
  ScratchDirectory scratch_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace quorvane::testing
