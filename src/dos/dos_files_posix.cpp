// The host side of files by DOS name: POSIX directories, stat and stdio.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "dos/dos_files.h"
#include "host/signals.h"

namespace quorvane {
namespace host {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

bool IsOrdinaryFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat info_a {};
  struct stat info_b {};
  if (stat(a.c_str(), &info_a) == 0 && stat(b.c_str(), &info_b) == 0) {
    return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
  }
  return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return names;
  while (dirent* entry = readdir(directory)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadEntry(const std::string& path, DirectoryEntry& entry) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  tm local{};
  time_t modified = info.st_mtime;
  localtime_r(&modified, &local);
  std::size_t slash = path.rfind('/');
  entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
  entry.date_text = text;
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  entry.time_text = text;
  entry.size = static_cast<std::uint32_t>(info.st_size);
  entry.attribute = S_ISDIR(info.st_mode) ? 0x10 : 0x20;
  if (access(path.c_str(), W_OK) != 0) entry.attribute |= 0x01;
  entry.month = local.tm_mon + 1;
  entry.day = local.tm_mday;
  entry.year = local.tm_year;
  entry.hour = local.tm_hour;
  entry.minute = local.tm_min;
  return true;
}

DosError ErrorFromErrno(int error_number, DosError not_found) {
  switch (error_number) {
    case ENOENT:
      return not_found;
    case ENOTDIR:
      return DosError::kPathNotFound;
    case ENOSPC:
    case EDQUOT:
      return DosError::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return DosError::kAccessError;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return DosError::kBadFileName;
    case ENOMEM:
      return DosError::kOutOfMemory;
    default:
      return DosError::kAccessError;
  }
}

std::string CurrentHostDirectory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

void RemoveFile(const std::string& path, const std::string& subject) {
  if (unlink(path.c_str()) != 0) throw RunError(ErrorFromErrno(errno, DosError::kFileNotFound), subject);
}

}  // namespace host

namespace {

class FileSource : public ByteSource {
 public:
  FileSource(std::FILE* file, std::string subject) : file_(file), subject_(std::move(subject)) {}
  ~FileSource() override { std::fclose(file_); }
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = std::fread(buffer, 1, size, file_);
    if (n == 0 && std::ferror(file_)) throw RunError(host::ErrorFromErrno(errno, DosError::kAccessError), subject_);
    return n;
  }

 private:
  std::FILE* file_;
  std::string subject_;
};

class FileSink : public ByteSink {
 public:
  FileSink(std::FILE* file, std::string subject) : file_(file), subject_(std::move(subject)) {
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  }
  ~FileSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail();
  }
  void Flush() override {
    if (std::fflush(file_) != 0) Fail();
  }
  // A file system may report a full disk only when the file is closed.
  void Close() override {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0;
    const int flush_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!flushed) errno = flush_error;
    if (!flushed || !closed) Fail();
  }

 private:
  [[noreturn]] void Fail() { throw RunError(host::ErrorFromErrno(errno, DosError::kAccessError), subject_); }
  std::FILE* file_;
  std::string subject_;
};

// A stream on a file opened without waiting; reads and writes wait again as
// usual. nullptr (the file closed, errno kept) when it cannot be made.
std::FILE* BlockingStream(int fd, const char* mode) {
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* file = nullptr;
  if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) file = fdopen(fd, mode);
  if (file == nullptr) {
    const int error_number = errno;
    close(fd);
    errno = error_number;
  }
  return file;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from path to the file they finally name, which
// need not exist yet. False (errno set) for a loop or an unreadable link.
bool FollowLinks(std::string& path) {
  constexpr int kMaxLinks = 40;  // the kernel's own limit
  for (int depth = 0; depth < kMaxLinks; ++depth) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::vector<char> buffer(4096);
    ssize_t n = 0;
    while ((n = readlink(path.c_str(), buffer.data(), buffer.size())) >= 0 &&
           static_cast<std::size_t>(n) == buffer.size()) {
      buffer.resize(buffer.size() * 2);
    }
    if (n <= 0) {
      if (n == 0) errno = ENOENT;
      return false;
    }
    std::string target(buffer.data(), static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  errno = ELOOP;
  return false;
}

// Removes the temporary files of replacements in a directory: of one final
// name, or of any when final_name is empty. Only regular files are touched.
int RemoveTemporaries(const std::string& directory, const std::string& final_name) {
  int removed = 0;
  for (const std::string& name : host::ListDirectory(directory)) {
    if (!IsReplacementTemporaryName(name, final_name)) continue;
    const std::string path = directory + (directory.back() == '/' ? "" : "/") + name;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

// A replacement being written: the temporary file, and the final file it
// is renamed over when complete.
class ReplacementSink : public ByteSink {
 public:
  ReplacementSink(std::FILE* file, std::string target, std::string temporary,
                  std::unique_ptr<host::ScopedRemoveOnSignal> removal, std::string subject)
      : file_(file),
        target_(std::move(target)),
        temporary_(std::move(temporary)),
        removal_(std::move(removal)),
        subject_(std::move(subject)),
        buffer_(std::make_unique<char[]>(kBufferSize)) {
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
  }
  ~ReplacementSink() override { Discard(); }

  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Fail(errno);
  }
  void Flush() override {
    if (std::fflush(file_) != 0) Fail(errno);
  }
  // Every failure here leaves the old file as it was.
  void Close() override {
    if (done_) return;
    // A file that lost a write is never put in place.
    if (failed_error_ != 0) FailClosing(failed_error_);
    std::FILE* file = file_;
    if (std::fflush(file) != 0) FailClosing(errno);
    const int fd = fileno(file);
    // The mailer often runs as another user: the new file keeps the old
    // one's owner, group and mode. A run that is not root may give a file
    // away only to a group it belongs to; otherwise the file stays its own.
    struct stat old {};
    if (stat(target_.c_str(), &old) == 0) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0) {
        const int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        (void)ignored;
      }
      if (fchmod(fd, old.st_mode & 07777) != 0) FailClosing(errno);
    }
    // A file system that cannot sync says EINVAL; there is nothing to wait for.
    if (fsync(fd) != 0 && errno != EINVAL) FailClosing(errno);
    file_ = nullptr;
    if (std::fclose(file) != 0) FailClosing(errno);
    if (rename(temporary_.c_str(), target_.c_str()) != 0) FailClosing(errno);
    done_ = true;
    removal_.reset();
    // The rename itself reaches the disk with the directory.
    const int directory = open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
      const bool synced = fsync(directory) == 0 || errno == EINVAL;
      const int error_number = errno;
      close(directory);
      if (!synced) throw RunError(host::ErrorFromErrno(error_number, DosError::kAccessError), subject_);
    }
  }

 private:
  // Nothing of the replacement stays: the old file is as it was.
  void Discard() {
    if (file_ != nullptr) {
      std::fclose(file_);
      file_ = nullptr;
    }
    if (!done_) unlink(temporary_.c_str());
    done_ = true;
    removal_.reset();
  }
  // A failed write leaves the file open: the run stops, and the channels
  // discard the replacement as they are freed.
  [[noreturn]] void Fail(int error_number) {
    failed_error_ = error_number != 0 ? error_number : EIO;
    throw RunError(host::ErrorFromErrno(error_number, DosError::kAccessError), subject_);
  }
  [[noreturn]] void FailClosing(int error_number) {
    Discard();
    Fail(error_number);
  }

  std::FILE* file_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<host::ScopedRemoveOnSignal> removal_;
  std::string subject_;
  static constexpr std::size_t kBufferSize = 1 << 16;
  std::unique_ptr<char[]> buffer_;  // outlives the stream, which is closed first
  bool done_ = false;
  int failed_error_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> DosFiles::OpenInput(std::string_view name, std::string* host_path) const {
  std::string subject(name);
  if (HasWildcard(name)) throw RunError(DosError::kBadFileName, subject);
  if (!name.empty() && (name.back() == '\\' || name.back() == '/')) throw RunError(DosError::kBadFileName, subject);
  HostName resolved = ResolveExisting(name);
  if (!resolved.ok) throw RunError(resolved.error, subject);
  if (host::IsDirectory(resolved.path)) throw RunError(DosError::kAccessError, subject);
  // Only a regular file is read: a FIFO would wait for a writer (at the
  // open and at every read) and a device may never end. The open does not
  // wait, and the file is checked before the first byte is read.
  int fd = -1;
  do {
    fd = open(resolved.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw RunError(host::ErrorFromErrno(errno, DosError::kFileNotFound), subject);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    throw RunError(DosError::kAccessError, subject);
  }
  std::FILE* file = BlockingStream(fd, "rb");
  if (file == nullptr) throw RunError(host::ErrorFromErrno(errno, DosError::kAccessError), subject);
  if (host_path != nullptr) *host_path = resolved.path;
  return std::make_unique<FileSource>(file, subject);
}

std::unique_ptr<ByteSink> DosFiles::OpenOutput(std::string_view name, bool append, std::string* host_path) const {
  std::string subject(name);
  HostName resolved = ResolveForCreate(name);
  if (!resolved.ok) throw RunError(resolved.error, subject);
  if (host::IsDirectory(resolved.path)) throw RunError(DosError::kAccessError, subject);
  std::FILE* file = nullptr;
  if (append && host::Exists(resolved.path)) {
    file = std::fopen(resolved.path.c_str(), "r+b");
    if (file == nullptr) throw RunError(host::ErrorFromErrno(errno, DosError::kFileNotFound), subject);
    // Writing continues at a Ctrl-Z among the last 128 bytes, which is
    // dropped with everything after it.
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    long tail_start = size > 128 ? size - 128 : 0;
    char tail[128];
    std::fseek(file, tail_start, SEEK_SET);
    std::size_t got = std::fread(tail, 1, static_cast<std::size_t>(size - tail_start), file);
    const void* ctrl_z = std::memchr(tail, 0x1A, got);
    if (ctrl_z != nullptr) {
      long cut = tail_start + static_cast<long>(static_cast<const char*>(ctrl_z) - tail);
      if (ftruncate(fileno(file), cut) != 0) {
        int error_number = errno;
        std::fclose(file);
        throw RunError(host::ErrorFromErrno(error_number, DosError::kAccessError), subject);
      }
    }
    std::fseek(file, 0, SEEK_END);
  } else {
    // A FIFO without a reader fails at once instead of waiting for one.
    int fd = -1;
    do {
      fd = open(resolved.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw RunError(host::ErrorFromErrno(errno, DosError::kPathNotFound), subject);
    file = BlockingStream(fd, "wb");
    if (file == nullptr) throw RunError(host::ErrorFromErrno(errno, DosError::kAccessError), subject);
  }
  if (host_path != nullptr) *host_path = resolved.path;
  return std::make_unique<FileSink>(file, subject);
}

std::unique_ptr<ByteSink> DosFiles::OpenReplacement(std::string_view name, std::string* host_path) const {
  std::string subject(name);
  HostName resolved = ResolveForCreate(name);
  if (!resolved.ok) throw RunError(resolved.error, subject);
  if (host::IsDirectory(resolved.path)) throw RunError(DosError::kAccessError, subject);
  // A link is replaced at its target: the link itself stays a link.
  std::string target = resolved.path;
  if (!FollowLinks(target)) throw RunError(host::ErrorFromErrno(errno, DosError::kPathNotFound), subject);
  struct stat info {};
  if (lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) throw RunError(DosError::kAccessError, subject);
  const std::string directory = DirectoryOf(target);
  const std::string final_name = BaseNameOf(target);
  // What a killed run left beside a target outside the hub directory.
  RemoveTemporaries(directory, final_name);
  const std::string temporary = directory + "/" + ReplacementTemporaryName(final_name, getpid());
  // Registered before it exists: a signal at any moment leaves no file.
  auto removal = std::make_unique<host::ScopedRemoveOnSignal>(temporary);
  int fd = -1;
  do {
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw RunError(host::ErrorFromErrno(errno, DosError::kPathNotFound), subject);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error_number = errno;
    close(fd);
    unlink(temporary.c_str());
    throw RunError(host::ErrorFromErrno(error_number, DosError::kAccessError), subject);
  }
  if (host_path != nullptr) *host_path = resolved.path;
  return std::make_unique<ReplacementSink>(file, target, temporary, std::move(removal), subject);
}

int DosFiles::RemoveStaleTemporaryFiles() const { return RemoveTemporaries(host_directory_, {}); }

}  // namespace quorvane
