// A directory for file tests on either file system: the real disk (a
// scratch directory) or the in-memory one, so that one table of cases runs
// on both.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "host/file_system.h"

namespace quorvane::testing {

enum class DiskKind { kReal, kMemory };

// "Real" or "Memory", for the names of parameterised tests.
std::string DiskKindName(DiskKind kind);

class TestDisk {
 public:
  explicit TestDisk(DiskKind kind);

  host::FileSystem& file_system();
  // The in-memory file system, for its faults and counts; null on the real disk.
  MemoryFileSystem* memory() { return memory_.get(); }
  // A fake clock that shows the disk's file times as local time.
  FakeClock& clock() { return clock_; }
  // The directory, an absolute host path.
  const std::string& path() const { return path_; }
  std::string PathOf(const std::string& relative) const;

  // Writes bytes to a file (directories made as needed).
  void Write(const std::string& relative, const std::string& bytes);
  // The bytes of a file; empty when there is none.
  std::string Read(const std::string& relative);
  bool Exists(const std::string& relative);
  void MakeDirectory(const std::string& relative);
  // Sets a file's modification time (local time).
  void SetModified(const std::string& relative, const DosDateTime& when);
  // The host names in the directory or one below it, sorted.
  std::vector<std::string> Listing(const std::string& relative = "");

 private:
  std::unique_ptr<ScratchDirectory> scratch_;  // on the real disk
  std::unique_ptr<MemoryFileSystem> memory_;   // in memory
  std::string path_;
  FakeClock clock_;
};

}  // namespace quorvane::testing
