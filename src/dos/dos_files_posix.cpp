// The host side of files by DOS name: POSIX directories, stat and stdio.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "dos/dos_files.h"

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

}  // namespace

std::unique_ptr<ByteSource> DosFiles::OpenInput(std::string_view name, std::string* host_path) const {
  std::string subject(name);
  if (HasWildcard(name)) throw RunError(DosError::kBadFileName, subject);
  if (!name.empty() && (name.back() == '\\' || name.back() == '/')) throw RunError(DosError::kBadFileName, subject);
  HostName resolved = ResolveExisting(name);
  if (!resolved.ok) throw RunError(resolved.error, subject);
  if (host::IsDirectory(resolved.path)) throw RunError(DosError::kAccessError, subject);
  std::FILE* file = std::fopen(resolved.path.c_str(), "rb");
  if (file == nullptr) throw RunError(host::ErrorFromErrno(errno, DosError::kFileNotFound), subject);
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
    file = std::fopen(resolved.path.c_str(), "wb");
    if (file == nullptr) throw RunError(host::ErrorFromErrno(errno, DosError::kPathNotFound), subject);
  }
  if (host_path != nullptr) *host_path = resolved.path;
  return std::make_unique<FileSink>(file, subject);
}

}  // namespace quorvane
