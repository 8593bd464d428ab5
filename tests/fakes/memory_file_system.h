// An in-memory file system for tests: directories and ordinary files with
// their bytes, permission bits, owners and modification times, FIFO-like
// special files, advisory locks, and faults on demand (a disk that fills up,
// a file that cannot be read, a failing sync or rename), with counts of what
// was done so that a test can fail each step in turn.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_system.h"
#include "util/dates.h"

namespace quorvane::testing {

// Paths are host paths (host/path.h): absolute, or relative to the current
// directory; "." and ".." are walked as the host walks them. There are no
// symbolic links (FinalTarget gives the path itself, StatLink is Stat), and
// permission bits are kept and shown but never refuse an operation, as for
// root. Writes go straight to the file (nothing is buffered), so a full disk
// shows at the write that meets it.
class MemoryFileSystem : public host::FileSystem {
 public:
  // What has been done since the file system was made (or the counts were
  // reset): each call counts, whether it failed or not.
  struct Counts {
    int writes = 0;   // Write and WriteAt calls
    int closes = 0;   // files closed, by Close or by going away
    int syncs = 0;    // Sync calls and SyncDirectory
    int renames = 0;  // Rename calls
    int listings = 0;  // ListDirectory calls
    int writable_checks = 0;  // Writable calls
    std::uint64_t bytes_written = 0;
  };

  // An empty root directory, which is the current directory; the creation
  // mask is 022 and the clock stands at 7 March 1990, 14:05.
  MemoryFileSystem();
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // Setting up. Missing parent directories are made; a path that walks
  // through a file fails the test's assertion (a fault of the test).
  void MakeDirectory(const std::string& path);
  // Creates the file or replaces its bytes, keeping its other attributes.
  void WriteFile(const std::string& path, std::string_view bytes);
  // Something that is neither a file nor a directory (a FIFO, a device).
  void MakeSpecial(const std::string& path);
  void SetModified(const std::string& path, const DosDateTime& when);
  void SetPermissions(const std::string& path, std::uint32_t permissions);
  void SetOwner(const std::string& path, std::uint32_t owner, std::uint32_t group);
  void SetCurrentDirectory(const std::string& path);
  // The permission bits a new file does not get (as the umask).
  void SetCreationMask(std::uint32_t mask) { creation_mask_ = mask; }
  // The moment given to files as they are written.
  void SetNow(const DosDateTime& when);

  // The bytes of an ordinary file; nothing when there is none.
  std::optional<std::string> Contents(const std::string& path);

  // Faults. The disk has room for bytes more bytes from now: a write beyond
  // them puts down what fits and fails with kDiskFull, and so does every
  // later one that needs room. Bytes written over a file's old ones need
  // none; a file cut shorter gives its room back (a removed one does not).
  void FailWritesAfter(std::uint64_t bytes) { space_left_ = bytes; }
  // The disk fills up at the nth write from now (1 for the next one): that
  // write puts down the first half of its bytes and fails with kDiskFull,
  // and from then on the disk has no room, as FailWritesAfter(0).
  void FailWrite(int nth) { write_fault_ = nth; }
  // Every read of the file (by any name, through files opened before or
  // after) fails with error.
  void FailReadsOf(const std::string& path, host::FileError error = host::FileError::kOther);
  // The nth sync from now (1 for the next one) fails with error.
  void FailSync(int nth, host::FileError error = host::FileError::kOther);
  // The nth rename from now fails with error, changing nothing.
  void FailRename(int nth, host::FileError error = host::FileError::kOther);
  // No more faults: the disk has room again, every read, sync and rename
  // works.
  void ClearFaults();

  const Counts& counts() const { return counts_; }
  void ResetCounts() { counts_ = Counts{}; }

  // host::FileSystem.
  std::optional<host::FileInfo> Stat(const std::string& path) override;
  std::optional<host::FileInfo> StatLink(const std::string& path) override;
  bool Writable(const std::string& path) override;
  std::vector<std::string> ListDirectory(const std::string& path) override;
  std::string CurrentDirectory() override { return current_directory_; }
  host::FileResult<std::unique_ptr<host::InputFile>> OpenForReading(const std::string& path) override;
  host::FileResult<std::unique_ptr<host::OutputFile>> CreateOrTruncate(const std::string& path) override;
  host::FileResult<std::unique_ptr<host::OutputFile>> CreateExclusive(const std::string& path,
                                                                      std::uint32_t permissions) override;
  host::FileResult<std::unique_ptr<host::UpdateFile>> OpenForUpdate(const std::string& path, host::UpdateOpen how,
                                                                    std::uint32_t permissions) override;
  host::FileStatus Rename(const std::string& from, const std::string& to) override;
  host::FileStatus Remove(const std::string& path) override;
  host::FileStatus Link(const std::string& existing, const std::string& new_name) override;
  host::FileStatus SyncDirectory(const std::string& path) override;
  host::FileResult<std::string> FinalTarget(const std::string& path) override;

  // The handles' side, used by the files this file system opens.
  struct Node;
  // Writes what the disk takes of bytes at offset; written: how many.
  host::FileStatus WriteInto(Node& node, std::uint64_t offset, std::string_view bytes, std::size_t& written);
  // Cuts or lengthens a file, giving back the room it no longer takes.
  void Resize(Node& node, std::uint64_t size);
  host::FileStatus CountSync();
  void CountClose() { ++counts_.closes; }
  host::FileInfo InfoOf(const Node& node) const;

 private:
  // A name walked to its directory: the directory, the last component, and
  // what that component names there (null when nothing).
  struct Place {
    std::shared_ptr<Node> directory;
    std::string name;
    std::shared_ptr<Node> node;
  };
  host::FileResult<Place> Walk(const std::string& path) const;
  // The node of an existing name.
  host::FileResult<std::shared_ptr<Node>> Find(const std::string& path) const;
  // The place of a name to set up, made when missing.
  Place SetUp(const std::string& path, host::FileKind kind);
  std::shared_ptr<Node> NewNode(host::FileKind kind, std::uint32_t permissions);
  std::shared_ptr<Node> root_;
  std::string current_directory_;
  std::uint32_t creation_mask_ = 022;
  std::int64_t now_ = 0;
  std::uint64_t next_number_ = 1;
  std::optional<std::uint64_t> space_left_;
  std::optional<int> write_fault_;  // writes to go
  std::optional<std::pair<int, host::FileError>> sync_fault_;    // calls to go, error
  std::optional<std::pair<int, host::FileError>> rename_fault_;  // calls to go, error
  Counts counts_;
};

// Seconds since 1970 for a date and time, as the memory file system's clock
// counts them (with no time zone), and back.
std::int64_t MemorySeconds(const DosDateTime& when);
DosDateTime MemoryLocalTime(std::int64_t seconds);

}  // namespace quorvane::testing
