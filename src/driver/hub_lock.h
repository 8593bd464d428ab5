// One run at a time in a hub directory: a kernel lock on a file there, which
// dies with the process that holds it, so no crash leaves it stale.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "host/file_system.h"

namespace quorvane {

// The lock file in the hub directory. It stays on disk between runs and
// holds the process number of the run that last took it.
inline constexpr char kHubLockFileName[] = "QUORVANE.LCK";

// How many bytes at the start of the lock file hold the process number.
inline constexpr std::size_t kLockHolderBytes = 32;

// The process number that the start of a lock file holds: digits ended by a
// line feed, from 1 up to the largest number a process can have; nothing
// for anything else (an empty file, a number cut short, text).
std::optional<long long> LockHolderNumber(std::string_view start);

// What the stop says when another run holds the lock: "QUORVANE.LCK is held
// by another run, process 1234", or without the number when it could not be
// read.
std::string LockHeldSubject(std::string_view lock_name, std::optional<long long> holder);

class HubLock {
 public:
  HubLock() = default;
  // Releases the lock; the file stays.
  ~HubLock();
  HubLock(const HubLock&) = delete;
  HubLock& operator=(const HubLock&) = delete;

  // Takes the lock on kHubLockFileName in the current directory (an
  // existing file of that name in other letters is used), without waiting,
  // and writes our process number into it. Another run holding it stops
  // the run with "Permission denied" and the holder; a lock file that
  // cannot be made, or is no ordinary file (a symbolic link is never
  // followed), with the file error and the host's reason. A new lock file
  // gets the mode of every other output (0666 under the umask).
  void Take(const DosFiles& files);
  bool held() const { return file_ != nullptr; }

 private:
  std::unique_ptr<host::UpdateFile> file_;  // holds the lock while open
};

}  // namespace quorvane
