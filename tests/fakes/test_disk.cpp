// A directory for file tests on the real disk or in memory.
#include "fakes/test_disk.h"

#include "host/path.h"

namespace quorvane::testing {
namespace {

// Where the tests' directory stands in memory: two levels down, as a
// scratch directory does, so that names from the root walk directories.
constexpr char kMemoryDirectory[] = "/srv/hub";

}  // namespace

std::string DiskKindName(DiskKind kind) { return kind == DiskKind::kReal ? "Real" : "Memory"; }

// Exactly one of scratch_ and memory_ is set here and stays set; the other methods tell the two
// disks apart by whether memory_ is null.
TestDisk::TestDisk(DiskKind kind) {
  if (kind == DiskKind::kReal) {
    scratch_ = std::make_unique<ScratchDirectory>();
    path_ = scratch_->path();
  } else {
    memory_ = std::make_unique<MemoryFileSystem>();
    path_ = kMemoryDirectory;
    memory_->MakeDirectory(path_);
    // A relative host path given straight to the file system now starts from the same directory
    // that PathOf joins to.
    memory_->SetCurrentDirectory(path_);
    // The in-memory file system counts its seconds with no time zone, so the clock has to be told
    // to read file times that way.
    clock_.SetFileTimes(FileTimes::kMemory);
  }
}

host::FileSystem& TestDisk::file_system() {
  if (memory_ != nullptr) return *memory_;
  return host::RealFileSystem();
}

std::string TestDisk::PathOf(const std::string& relative) const { return host::JoinPath(path_, relative); }

void TestDisk::Write(const std::string& relative, const std::string& bytes) {
  if (memory_ != nullptr) {
    memory_->WriteFile(PathOf(relative), bytes);
  } else {
    // The scratch directory takes the name relative to itself, while the in-memory file system
    // needs the joined path.
    scratch_->Write(relative, bytes);
  }
}

std::string TestDisk::Read(const std::string& relative) {
  // A missing file reads the same as an empty one; Exists tells them apart.
  if (memory_ != nullptr) return memory_->Contents(PathOf(relative)).value_or("");
  return scratch_->Read(relative);
}

bool TestDisk::Exists(const std::string& relative) { return file_system().Exists(PathOf(relative)); }

void TestDisk::MakeDirectory(const std::string& relative) {
  if (memory_ != nullptr) {
    memory_->MakeDirectory(PathOf(relative));
  } else {
    scratch_->MakeDirectory(relative);
  }
}

void TestDisk::SetModified(const std::string& relative, const DosDateTime& when) {
  if (memory_ != nullptr) {
    memory_->SetModified(PathOf(relative), when);
  } else {
    scratch_->SetModified(relative, when);
  }
}

std::vector<std::string> TestDisk::Listing(const std::string& relative) {
  // In memory this goes through ListDirectory and so adds one to counts().listings.
  return file_system().ListDirectory(relative.empty() ? path_ : PathOf(relative));
}

}  // namespace quorvane::testing
