// The host's file system on POSIX: stat, directory listings, descriptors
// read straight and written through a buffer of our own, positioned updates
// and flock.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "host/file_system.h"
#include "host/path.h"
#include "host/posix/file_error_posix.h"
#include "host/posix/signal_cut_posix.h"
#include "host/signals.h"

namespace quorvane::host {

FileError FileErrorFromErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
      return FileError::kNotFound;
    case ENOTDIR:
      return FileError::kNotDirectory;
    case EEXIST:
      return FileError::kExists;
    case ENOSPC:
    case EDQUOT:
      return FileError::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return FileError::kAccessDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return FileError::kBadName;
    case ENOMEM:
      return FileError::kOutOfMemory;
    default:
      return FileError::kOther;
  }
}

namespace {

FileError LastError() { return FileErrorFromErrno(errno); }

FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

FileInfo InfoOf(const struct stat& status) {
  FileInfo info;
  if (S_ISREG(status.st_mode)) {
    info.kind = FileKind::kOrdinary;
  } else if (S_ISDIR(status.st_mode)) {
    info.kind = FileKind::kDirectory;
  } else if (S_ISLNK(status.st_mode)) {
    info.kind = FileKind::kSymbolicLink;
  } else {
    info.kind = FileKind::kOther;
  }
  info.size = static_cast<std::uint64_t>(status.st_size);
  info.permissions = static_cast<std::uint32_t>(status.st_mode & 07777);
  info.owner = static_cast<std::uint32_t>(status.st_uid);
  info.group = static_cast<std::uint32_t>(status.st_gid);
  info.modified = static_cast<std::int64_t>(status.st_mtime);
  info.identity = IdentityOf(status);
  return info;
}

// Opens, trying again when a signal interrupts the call.
int OpenRetrying(const std::string& path, int flags, mode_t permissions = 0) {
  int fd = -1;
  do {
    fd = open(path.c_str(), flags, permissions);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether nobody but this process's user and root may have put a name into
// a directory: it is theirs, and only its owner may write it. A symbolic
// link there was made by one of them, and following it gives the run no
// more than they could do anyway.
bool OnlyOursToWrite(const struct stat& directory) {
  return (directory.st_uid == geteuid() || directory.st_uid == 0) && (directory.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether the name in the open directory is a symbolic link now.
bool IsLinkIn(int directory, const char* name) {
  struct stat status {};
  return fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

#if defined(O_PATH)
constexpr int kDirectoryToOpenIn = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kDirectoryToOpenIn = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Opens a file to be written with the flags, made with kReadWriteForAll
// under the mask. A final symbolic link is followed only in a directory
// that OnlyOursToWrite; elsewhere it is refused as no ordinary file, so
// that another user who may write the directory cannot send the writing
// elsewhere. The directory is opened first and the name opened in it: the
// directory looked at is the one the name is found in.
FileResult<int> OpenToWrite(const std::string& path, int flags) {
  const std::string name(LastPathComponent(path));
  const int directory = OpenRetrying(ParentPath(path), kDirectoryToOpenIn);
  if (directory < 0) return LastError();
  struct stat status {};
  const bool follow = fstat(directory, &status) == 0 && OnlyOursToWrite(status);
  int fd = -1;
  do {
    fd = openat(directory, name.c_str(), flags | (follow ? 0 : O_NOFOLLOW), kReadWriteForAll);
  } while (fd < 0 && errno == EINTR);
  const int error_number = errno;
  const bool refused_link = fd < 0 && error_number == ELOOP && !follow && IsLinkIn(directory, name.c_str());
  close(directory);
  if (refused_link) return FileError::kNotOrdinaryFile;
  if (fd < 0) return FileErrorFromErrno(error_number);
  return fd;
}

// The open descriptor's information when it is an ordinary file.
std::optional<FileInfo> OrdinaryFileInfo(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return InfoOf(status);
}

// Closes fd, keeping errno as it was.
void CloseKeepingErrno(int fd) {
  const int error_number = errno;
  close(fd);
  errno = error_number;
}

// Makes a descriptor opened without waiting wait again as usual; false (the
// file closed, errno kept) when it cannot.
bool Blocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) return true;
  CloseKeepingErrno(fd);
  return false;
}

// Read straight from the descriptor: its readers ask for large blocks, which
// a stream's buffer would only copy (and a stream looks at the file again).
class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, const FileInfo& info) : fd_(fd), info_(info) {}
  ~PosixInputFile() override { close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  FileResult<std::size_t> Read(char* buffer, std::size_t size) override {
    ssize_t n = 0;
    do {
      n = read(fd_, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return LastError();
    return static_cast<std::size_t>(n);
  }
  const FileInfo& info() const override { return info_; }

 private:
  int fd_;
  FileInfo info_;
};

// Whether a file opened for writing still holds its old bytes.
enum class OldBytes {
  kNone,  // made or emptied when opened
  // Written over from the start: the file is cut where the writing stands
  // whenever it is closed, a write fails or a signal ends the run, so that
  // it holds what an emptied file would.
  kOverwritten,
};

// Writes all of bytes at the descriptor's offset, trying again after a
// signal and after a write the host took only part of.
FileStatus WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd, OldBytes old_bytes = OldBytes::kNone)
      : buffer_(std::make_unique<char[]>(kBufferSize)), fd_(fd) {
    if (old_bytes == OldBytes::kOverwritten) {
      cut_slot_ = CutOnSignal(fd_);
      // Without a slot a signal could leave old bytes behind: emptied now.
      if (cut_slot_ == kNoRemovalSlot) {
        const int ignored = ftruncate(fd_, 0);
        (void)ignored;
      }
    }
  }
  // What is buffered still goes to the file, as a stream's close gives it.
  ~PosixOutputFile() override {
    if (fd_ < 0) return;
    (void)WriteBuffered();
    (void)CutWhereWritten();
    ForgetCutOnSignal(cut_slot_);
    close(fd_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  // Every write but the last of a file starts and ends on a whole buffer's
  // worth of bytes, so on a page: a page written over is never read first.
  FileStatus Write(std::string_view bytes) override {
    if (used_ > 0 || bytes.size() < kBufferSize) {
      const std::size_t taken = std::min(bytes.size(), kBufferSize - used_);
      Buffer(bytes.substr(0, taken));
      bytes.remove_prefix(taken);
      if (used_ < kBufferSize) return {};
      if (const FileStatus flushed = WriteBuffered(); !flushed.ok()) return flushed;
    }
    // Whole buffers' worth straight from where the bytes are, the rest kept.
    const std::size_t direct = bytes.size() - bytes.size() % kBufferSize;
    if (const FileStatus written = WriteOut(bytes.substr(0, direct)); !written.ok()) return written;
    Buffer(bytes.substr(direct));
    return {};
  }
  FileStatus WriteJoined(const JoinedLine& line, std::string& scratch) override {
    if (line.size() > kBufferSize - used_) return OutputFile::WriteJoined(line, scratch);
    Buffer(line.before);
    Buffer(line.text);
    Buffer(line.after);
    return {};
  }
  FileStatus Flush() override { return WriteBuffered(); }
  FileStatus CopyModeAndOwner(const FileInfo& from) override {
    if (fchown(fd_, static_cast<uid_t>(from.owner), static_cast<gid_t>(from.group)) != 0) {
      // Not root: a group of our own may still be given.
      const int ignored = fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(from.group));
      (void)ignored;
    }
    // Never setuid, setgid or sticky: a report is no program.
    if (fchmod(fd_, static_cast<mode_t>(from.permissions & 0777)) != 0) return LastError();
    return {};
  }
  FileStatus Sync() override {
    if (const FileStatus flushed = WriteBuffered(); !flushed.ok()) return flushed;
    // A file system that cannot sync says EINVAL; there is nothing to wait for.
    if (fsync(fd_) != 0 && errno != EINVAL) return LastError();
    return {};
  }
  FileStatus Close() override {
    if (fd_ < 0) return {};
    const FileStatus flushed = WriteBuffered();
    const FileStatus cut = CutWhereWritten();
    ForgetCutOnSignal(cut_slot_);
    const int fd = std::exchange(fd_, -1);
    const bool closed = close(fd) == 0;
    if (!flushed.ok()) return flushed;
    if (!cut.ok()) return cut;
    if (!closed) return LastError();
    return {};
  }

 private:
  void Buffer(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // The buffer is emptied also when its write fails: nothing is written
  // twice, and a later close reports only its own failure.
  FileStatus WriteBuffered() {
    const std::size_t used = std::exchange(used_, 0);
    return WriteOut(std::string_view(buffer_.get(), used));
  }
  FileStatus WriteOut(std::string_view bytes) {
    if (bytes.empty()) return {};
    if (const FileStatus written = WriteAll(fd_, bytes); !written.ok()) {
      // A write that failed part-way leaves just the bytes it got through,
      // old bytes after them cut off.
      (void)CutWhereWritten();
      return written;
    }
    return {};
  }
  // Writing goes in order from the start, so the descriptor's offset is
  // where the new bytes end.
  FileStatus CutWhereWritten() {
    if (cut_slot_ == kNoRemovalSlot) return {};
    const off_t written = lseek(fd_, 0, SEEK_CUR);
    if (written < 0 || ftruncate(fd_, written) != 0) return LastError();
    return {};
  }
  static constexpr std::size_t kBufferSize = 1 << 16;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;  // bytes in the buffer
  int fd_;
  int cut_slot_ = kNoRemovalSlot;  // while the file is written over in place
};

class PosixUpdateFile : public UpdateFile {
 public:
  PosixUpdateFile(int fd, const FileInfo& info) : fd_(fd), info_(info) {}
  ~PosixUpdateFile() override {
    if (fd_ >= 0) close(fd_);
  }
  PosixUpdateFile(const PosixUpdateFile&) = delete;
  PosixUpdateFile& operator=(const PosixUpdateFile&) = delete;

  const FileInfo& info() const override { return info_; }

  FileResult<std::size_t> ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = pread(fd_, buffer + got, size - got, static_cast<off_t>(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return got;
  }
  FileStatus WriteAt(std::uint64_t offset, std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (written < 0) {
        if (errno == EINTR) continue;
        return LastError();
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
      offset += static_cast<std::uint64_t>(written);
    }
    return {};
  }
  FileStatus Truncate(std::uint64_t size) override {
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) return LastError();
    return {};
  }
  FileStatus Sync() override {
    if (fsync(fd_) != 0) return LastError();
    return {};
  }
  FileResult<LockOutcome> TryLock() override {
    int locked = -1;
    do {
      locked = flock(fd_, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return LockOutcome::kTaken;
    if (errno == EWOULDBLOCK) return LockOutcome::kHeldElsewhere;
    return LastError();
  }
  FileStatus Close() override {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) return LastError();
    return {};
  }

 private:
  int fd_;
  FileInfo info_;
};

class PosixFileSystem : public FileSystem {
 public:
  std::optional<FileInfo> Stat(const std::string& path) override {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return InfoOf(status);
  }

  std::optional<FileInfo> StatLink(const std::string& path) override {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return std::nullopt;
    return InfoOf(status);
  }

  bool Writable(const std::string& path) override { return access(path.c_str(), W_OK) == 0; }

  std::vector<std::string> ListDirectory(const std::string& path) override {
    std::vector<std::string> names;
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) return names;
    while (const dirent* entry = readdir(directory)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string CurrentDirectory() override {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return std::string(RootPath());
      buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
  }

  FileResult<std::unique_ptr<InputFile>> OpenForReading(const std::string& path) override {
    constexpr int kFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
    // Looked at before it is opened: opening a device is already an act on
    // it (a serial line's open raises its modem lines), so only what the look
    // shows to be an ordinary file is opened.
    struct stat looked {};
    if (stat(path.c_str(), &looked) != 0) return LastError();
    if (!S_ISREG(looked.st_mode)) return FileError::kNotOrdinaryFile;
    const int fd = OpenRetrying(path, kFlags | O_NONBLOCK);
    if (fd < 0) return LastError();
    // What was opened must be what was looked at: the name may have been
    // pointed elsewhere in between.
    const std::optional<FileInfo> info = OrdinaryFileInfo(fd);
    if (!info || info->identity != IdentityOf(looked)) {
      close(fd);
      return FileError::kNotOrdinaryFile;
    }
    // Opened without waiting so that a FIFO cannot hold the run; the flag
    // stays, since a read of an ordinary file never waits whatever it says
    // (and the report files of a large hub are spared a call each).
    return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(fd, *info));
  }

  FileResult<std::unique_ptr<OutputFile>> CreateOrTruncate(const std::string& path) override {
    // A FIFO without a reader fails at once instead of waiting for one.
    const FileResult<int> opened = OpenToWrite(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!opened.ok()) return opened.error();
    const int fd = opened.value();
    if (!Blocking(fd)) return LastError();
    return std::unique_ptr<OutputFile>(std::make_unique<PosixOutputFile>(fd));
  }

  FileResult<std::unique_ptr<OutputFile>> CreateOrOverwrite(const std::string& path) override {
    const FileResult<int> opened = OpenToWrite(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!opened.ok()) return opened.error();
    const int fd = opened.value();
    // A FIFO or a device has no bytes to keep or to cut.
    const OldBytes old_bytes = OrdinaryFileInfo(fd) ? OldBytes::kOverwritten : OldBytes::kNone;
    if (!Blocking(fd)) return LastError();
    return std::unique_ptr<OutputFile>(std::make_unique<PosixOutputFile>(fd, old_bytes));
  }

  FileResult<std::unique_ptr<OutputFile>> CreateExclusive(const std::string& path, std::uint32_t permissions) override {
    const int fd =
        OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(permissions));
    if (fd < 0) return LastError();
    return std::unique_ptr<OutputFile>(std::make_unique<PosixOutputFile>(fd));
  }

  FileResult<std::unique_ptr<UpdateFile>> OpenForUpdate(const std::string& path, UpdateOpen how,
                                                        std::uint32_t permissions) override {
    int flags = O_RDWR | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    if (how == UpdateOpen::kNew) flags |= O_CREAT | O_EXCL;
    if (how == UpdateOpen::kExistingOrNew) flags |= O_CREAT;
    const int fd = OpenRetrying(path, flags, static_cast<mode_t>(permissions));
    if (fd < 0) {
      const int error_number = errno;
      struct stat status {};
      if (error_number == ELOOP && lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        return FileError::kNotOrdinaryFile;
      }
      return FileErrorFromErrno(error_number);
    }
    const std::optional<FileInfo> info = OrdinaryFileInfo(fd);
    if (!info) {
      close(fd);
      return FileError::kNotOrdinaryFile;
    }
    return std::unique_ptr<UpdateFile>(std::make_unique<PosixUpdateFile>(fd, *info));
  }

  FileStatus Rename(const std::string& from, const std::string& to) override {
    if (rename(from.c_str(), to.c_str()) != 0) return LastError();
    return {};
  }

  FileStatus Remove(const std::string& path) override {
    if (unlink(path.c_str()) != 0) return LastError();
    return {};
  }

  FileStatus Link(const std::string& existing, const std::string& new_name) override {
    if (link(existing.c_str(), new_name.c_str()) != 0) return LastError();
    return {};
  }

  FileStatus SyncDirectory(const std::string& path) override {
    const int directory = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return {};
    const bool synced = fsync(directory) == 0 || errno == EINVAL;
    const FileError error = synced ? FileError::kOther : LastError();
    close(directory);
    if (!synced) return error;
    return {};
  }

  FileResult<std::string> FinalTarget(const std::string& path) override {
    constexpr int kMaxLinks = 40;  // the kernel's own limit
    std::string target = path;
    const bool root = geteuid() == 0;
    for (int depth = 0; depth < kMaxLinks; ++depth) {
      struct stat status {};
      if (lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
      // Root follows no link that another user may have made.
      struct stat directory {};
      if (root && (stat(ParentPath(target).c_str(), &directory) != 0 || !OnlyOursToWrite(directory))) return target;
      std::vector<char> buffer(4096);
      ssize_t n = 0;
      while ((n = readlink(target.c_str(), buffer.data(), buffer.size())) >= 0 &&
             static_cast<std::size_t>(n) == buffer.size()) {
        buffer.resize(buffer.size() * 2);
      }
      if (n < 0) return LastError();
      if (n == 0) return FileError::kNotFound;
      const std::string says(buffer.data(), static_cast<std::size_t>(n));
      if (IsPathSeparator(says[0])) {
        target = says;
      } else {
        target = ParentPath(target);
        target += '/';
        target += says;
      }
    }
    return FileError::kOther;  // a loop, as the kernel's ELOOP
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace quorvane::host
