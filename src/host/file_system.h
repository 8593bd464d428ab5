// What the program needs from the host's file system, as one interface: the
// real ones (host/posix/, host/windows/) and the in-memory twin of the tests
// implement it. Paths are host paths, put together with host/path.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "util/dos_error.h"
#include "util/text_forms.h"

namespace quorvane::host {

// Why a file operation failed, in the host's terms.
enum class FileError {
  kNotFound,         // the name, or a directory on the way to it, does not exist
  kNotDirectory,     // a component on the way is no directory
  kExists,           // an exclusive create found the name taken
  kNotOrdinaryFile,  // a directory, FIFO or device where an ordinary file is needed
  kDiskFull,         // no space left on the device, or the quota is used up
  kAccessDenied,     // permissions, a read-only file system, a busy file
  kBadName,          // a name the host does not take (too long, not valid)
  kOutOfMemory,
  kOther,  // anything else (a device error, a loop of links)
};

// The DOS error the operator sees for a host error; a missing file or
// directory is what the caller says it means (File or Path not found).
DosError ToDosError(FileError error, DosError not_found);

// The outcome of an operation that gives nothing back but may fail.
class [[nodiscard]] FileStatus {
 public:
  FileStatus() = default;
  // Implicit, so that `return FileError::kDiskFull;` reads as it means.
  FileStatus(FileError error) : error_(error) {}
  bool ok() const { return !error_.has_value(); }
  // Only when !ok().
  FileError error() const { return *error_; }

 private:
  std::optional<FileError> error_;
};

// A value, or why there is none.
template <typename T>
class [[nodiscard]] FileResult {
 public:
  // Implicit both, so that a function returns a value or an error as it is.
  FileResult(T value) : outcome_(std::move(value)) {}
  FileResult(FileError error) : outcome_(error) {}
  bool ok() const { return outcome_.index() == 0; }
  // Only when ok().
  T& value() { return std::get<0>(outcome_); }
  const T& value() const { return std::get<0>(outcome_); }
  // Only when !ok().
  FileError error() const { return std::get<1>(outcome_); }

 private:
  std::variant<T, FileError> outcome_;
};

enum class FileKind {
  kOrdinary,
  kDirectory,
  kSymbolicLink,  // only from StatLink: Stat follows links
  kOther,         // a FIFO, a device, a socket
};

// Which file a name stands for: two names with the same identity are the
// same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The permission bits of a file made to be read and written by everyone
// the creation mask allows (what DOS programs get for every new file).
inline constexpr std::uint32_t kReadWriteForAll = 0666;
// Read and write for the owner, read for everyone else.
inline constexpr std::uint32_t kReadWriteForOwner = 0644;

struct FileInfo {
  FileKind kind = FileKind::kOther;
  std::uint64_t size = 0;
  std::uint32_t permissions = 0;  // the mode's permission bits (07777)
  std::uint32_t owner = 0;        // user id
  std::uint32_t group = 0;        // group id
  std::int64_t modified = 0;      // seconds since 1970 (Clock::LocalTimeOf shows them)
  FileIdentity identity;
};

// A file open for reading; closed when it goes.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Fills up to size bytes; how many, 0 at the end of the file.
  virtual FileResult<std::size_t> Read(char* buffer, std::size_t size) = 0;
  // What the open file was when it was opened.
  virtual const FileInfo& info() const = 0;
};

// A file written from its start, through a buffer. Destroyed without
// Close(), it is closed and whatever a failure kept from the disk is lost.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all of bytes (buffered: a full disk may show only at a later
  // write, at Flush or at Close).
  virtual FileStatus Write(std::string_view bytes) = 0;
  // Writes the line's pieces one after another as one Write of their joined
  // bytes would (one write, failing or not as a whole); a file with a buffer
  // of its own copies each piece there. This default joins them in scratch,
  // which keeps its room from call to call.
  virtual FileStatus WriteJoined(const JoinedLine& line, std::string& scratch);
  // Hands what is buffered to the host.
  virtual FileStatus Flush() = 0;
  // Gives the file the owner, group and read, write and execute bits of
  // another file (never its setuid, setgid or sticky bit). A process that
  // may not give a file away keeps it its own (or gives only the group);
  // only a failure to set the permissions is an error.
  virtual FileStatus CopyModeAndOwner(const FileInfo& from) = 0;
  // Flushes and waits until the file's bytes are on the disk; a file system
  // that cannot sync has nothing to wait for and succeeds.
  virtual FileStatus Sync() = 0;
  // Flushes and closes; the first failure is reported (a file system may
  // report a full disk only here). Nothing may be done with it afterwards.
  virtual FileStatus Close() = 0;
};

// Whether an advisory lock was had.
enum class LockOutcome {
  kTaken,          // held until the file is closed or the process ends
  kHeldElsewhere,  // another open file (another run) holds it
};

// An ordinary file read and written at given places, unbuffered; closed when
// it goes.
class UpdateFile {
 public:
  virtual ~UpdateFile() = default;
  // What the open file was when it was opened (its size then).
  virtual const FileInfo& info() const = 0;
  // Reads up to size bytes at offset; fewer only at the end of the file.
  virtual FileResult<std::size_t> ReadAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
  // Writes all of bytes at offset; on failure part of them may be written.
  virtual FileStatus WriteAt(std::uint64_t offset, std::string_view bytes) = 0;
  virtual FileStatus Truncate(std::uint64_t size) = 0;
  // Waits until the file's bytes are on the disk.
  virtual FileStatus Sync() = 0;
  // Takes the file's advisory lock without waiting.
  virtual FileResult<LockOutcome> TryLock() = 0;
  // Closes now; nothing may be done with it afterwards.
  virtual FileStatus Close() = 0;
};

// How OpenForUpdate treats a name.
enum class UpdateOpen {
  kExisting,       // the file must exist (kNotFound otherwise)
  kNew,            // the file must not exist (kExists otherwise); it is made
  kExistingOrNew,  // made when it does not exist
};

// A file system and nothing more: status, listing, opening, creating,
// renaming, removing, linking and syncing. Every call asks the host afresh;
// nothing is kept from one call to the next. No file opened here is
// inherited by a program the run starts.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What a name stands for, links followed; nothing when it does not exist
  // (or cannot be looked at).
  virtual std::optional<FileInfo> Stat(const std::string& path) = 0;
  // The same for the name itself: a symbolic link is kSymbolicLink.
  virtual std::optional<FileInfo> StatLink(const std::string& path) = 0;
  // Whether this process may write the file.
  virtual bool Writable(const std::string& path) = 0;
  // The last component of an existing path as its directory holds it: on a
  // host whose names ignore letter case, the name the file was made with
  // ("master.qvl" for "C:\\HUB\\MASTER.QVL"); elsewhere the name asked for.
  virtual std::string StoredName(const std::string& path);
  // The names in a directory (without "." and ".."), sorted bytewise; empty
  // when it cannot be read.
  virtual std::vector<std::string> ListDirectory(const std::string& path) = 0;
  // The process's current directory, an absolute path.
  virtual std::string CurrentDirectory() = 0;

  // Opens an ordinary file for reading, without waiting: a FIFO or a
  // device is refused (kNotOrdinaryFile) before a byte is read.
  virtual FileResult<std::unique_ptr<InputFile>> OpenForReading(const std::string& path) = 0;
  // Creates a file, or empties an existing one, with kReadWriteForAll
  // under the creation mask; a FIFO without a reader fails at once. On
  // POSIX a final symbolic link is followed only in a directory that no
  // user but this process's and root may write (theirs, writable by its
  // owner alone); elsewhere it is refused with kNotOrdinaryFile, so that
  // another user who may put names there cannot send the writing elsewhere.
  virtual FileResult<std::unique_ptr<OutputFile>> CreateOrTruncate(const std::string& path) = 0;
  // Creates a file, or opens an existing one to be written over from its
  // start: the old bytes are not let go at once but overwritten, and the file
  // is cut to what was written when it is closed, when it goes without
  // Close, when a write fails and when a signal ends the run (a kill that no
  // handler sees leaves the old bytes behind the new ones). For a large file
  // rewritten several times a run and read by no other program: the host
  // neither frees its pages nor finds new ones for every rewrite. A final
  // symbolic link is treated as CreateOrTruncate treats it. This default
  // empties the file at once, as CreateOrTruncate does.
  virtual FileResult<std::unique_ptr<OutputFile>> CreateOrOverwrite(const std::string& path);
  // Creates a file that does not exist yet (kExists when the name is
  // taken, even by a link), with the permission bits under the mask.
  virtual FileResult<std::unique_ptr<OutputFile>> CreateExclusive(const std::string& path,
                                                                  std::uint32_t permissions) = 0;
  // Opens an ordinary file for reading and writing at given places, without
  // waiting on a FIFO (refused, as anything but an ordinary file is, with
  // kNotOrdinaryFile; on POSIX so is a final symbolic link); a file made
  // here gets the permission bits under the mask.
  virtual FileResult<std::unique_ptr<UpdateFile>> OpenForUpdate(const std::string& path, UpdateOpen how,
                                                                std::uint32_t permissions) = 0;

  // Gives a file another name, in place of a file of that name.
  virtual FileStatus Rename(const std::string& from, const std::string& to) = 0;
  // Removes a name (not a directory).
  virtual FileStatus Remove(const std::string& path) = 0;
  // Gives an existing file a second name, which must not exist yet.
  virtual FileStatus Link(const std::string& existing, const std::string& new_name) = 0;
  // Hands a directory's entries (a rename in it) to the disk. A directory
  // that cannot be opened for this, or a file system that cannot sync, has
  // nothing to wait for and succeeds.
  virtual FileStatus SyncDirectory(const std::string& path) = 0;
  // The file that symbolic links starting at path finally name (which need
  // not exist); path itself when it is no link. kOther for a loop. A process
  // of root's on POSIX follows no link in a directory that another user may
  // write: that link is the final target.
  virtual FileResult<std::string> FinalTarget(const std::string& path) = 0;

  // Conveniences on Stat.
  bool Exists(const std::string& path);
  bool IsDirectory(const std::string& path);
  bool IsOrdinaryFile(const std::string& path);
  // Whether two paths name the same file: the same identity when both
  // exist, the same path once "." and ".." are taken out otherwise.
  bool SameFile(const std::string& a, const std::string& b);
  // The same with b's status already taken (none when b does not exist), for
  // a caller that compares one path against many.
  bool SameFile(const std::string& a, const std::string& b, const std::optional<FileInfo>& info_b);
  // The same with both taken.
  static bool SameFile(const std::string& a, const std::optional<FileInfo>& info_a, const std::string& b,
                       const std::optional<FileInfo>& info_b);
};

// The host's own file system; it lives as long as the program.
FileSystem& RealFileSystem();

}  // namespace quorvane::host
