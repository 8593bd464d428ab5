// The host's file system on Windows: wide-character Win32 calls on handles
// shared for reading, writing and deleting (so that, as on POSIX, a file may
// be renamed or removed while another program has it open), a buffer of our
// own for reading and writing, positioned reads and writes for updates, and
// LockFileEx for the advisory lock.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "host/file_system.h"
#include "host/path.h"
#include "host/windows/wide.h"

namespace quorvane::host {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::size_t kBufferSize = 1 << 16;
// Windows has no permission bits; a file shows as readable and writable by
// all, or by none for writing when it is read-only.
constexpr std::uint32_t kReadOnlyPermissions = 0444;
constexpr std::uint32_t kDirectoryPermissions = 0777;
// The advisory lock is one byte far beyond any end of file: a lock on
// Windows keeps others from the bytes it covers, and a second run must still
// read the holder's number at the start.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr std::size_t kLongestWrite = 1 << 30;
// FileRenameInfoEx of Windows 10 (1607), which mingw-w64's headers declare
// only for a _WIN32_WINNT in another form than the one they take elsewhere.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

FileInfo InfoOf(const BY_HANDLE_FILE_INFORMATION& status, DWORD file_type) {
  FileInfo info;
  const bool directory = (status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if ((status.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && file_type == FILE_TYPE_UNKNOWN) {
    info.kind = FileKind::kSymbolicLink;
  } else if (directory) {
    info.kind = FileKind::kDirectory;
  } else if (file_type == FILE_TYPE_DISK) {
    info.kind = FileKind::kOrdinary;
  } else {
    info.kind = FileKind::kOther;
  }
  info.size = (static_cast<std::uint64_t>(status.nFileSizeHigh) << 32) | status.nFileSizeLow;
  if (directory) {
    info.permissions = kDirectoryPermissions;
  } else {
    info.permissions = (status.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? kReadOnlyPermissions : kReadWriteForAll;
  }
  info.modified = SecondsOf(status.ftLastWriteTime);
  info.identity = FileIdentity{status.dwVolumeSerialNumber,
                               (static_cast<std::uint64_t>(status.nFileIndexHigh) << 32) | status.nFileIndexLow};
  return info;
}

// What an open handle is; nothing when Windows cannot say.
std::optional<FileInfo> InfoOfHandle(HANDLE handle, bool link_itself) {
  BY_HANDLE_FILE_INFORMATION status{};
  if (GetFileInformationByHandle(handle, &status) == 0) return std::nullopt;
  DWORD file_type = GetFileType(handle);
  if (link_itself && (status.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) file_type = FILE_TYPE_UNKNOWN;
  return InfoOf(status, file_type);
}

// Whether a name is one of the DOS devices (CON, NUL, COM1...), with or
// without an extension. Through the long form of a path Windows would make
// a file of that name, which its own tools then cannot remove; through the
// short form, the console a run would wait on. Neither is a report file.
bool IsDeviceName(std::string_view path) {
  std::string_view base = LastPathComponent(path);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
         upper[3] <= '9';
}

OwnedHandle OpenHandle(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
  if (IsDeviceName(path)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return OwnedHandle();
  }
  return OwnedHandle(
      CreateFileW(WidePath(path).c_str(), access, kShareAll, nullptr, disposition, flags | FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Opens a name only to look at it: files and directories alike.
OwnedHandle OpenForLooking(const std::string& path, bool link_itself) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (link_itself) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return OpenHandle(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags);
}

bool IsDirectoryName(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Writes all of bytes to the handle at its position.
FileStatus WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kLongestWrite));
    if (WriteFile(handle, bytes.data(), chunk, &written, nullptr) == 0) return LastFileError();
    bytes.remove_prefix(written);
  }
  return {};
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return place;
}

class WindowsInputFile : public InputFile {
 public:
  WindowsInputFile(OwnedHandle handle, const FileInfo& info) : handle_(std::move(handle)), info_(info) {}

  FileResult<std::size_t> Read(char* buffer, std::size_t size) override {
    const DWORD chunk = static_cast<DWORD>(std::min(size, kLongestWrite));
    DWORD got = 0;
    if (ReadFile(handle_.get(), buffer, chunk, &got, nullptr) == 0) {
      if (GetLastError() == ERROR_HANDLE_EOF || GetLastError() == ERROR_BROKEN_PIPE) return std::size_t{0};
      return LastFileError();
    }
    return static_cast<std::size_t>(got);
  }
  const FileInfo& info() const override { return info_; }

 private:
  OwnedHandle handle_;
  FileInfo info_;
};

class WindowsOutputFile : public OutputFile {
 public:
  explicit WindowsOutputFile(OwnedHandle handle) : handle_(std::move(handle)) { buffer_.reserve(kBufferSize); }
  // What is buffered still goes to the file, as a stream's close gives it.
  ~WindowsOutputFile() override {
    if (handle_.valid()) (void)WriteAll(handle_.get(), buffer_);
  }
  WindowsOutputFile(const WindowsOutputFile&) = delete;
  WindowsOutputFile& operator=(const WindowsOutputFile&) = delete;

  FileStatus Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > kBufferSize) {
      if (const FileStatus flushed = Flush(); !flushed.ok()) return flushed;
    }
    if (bytes.size() >= kBufferSize) return WriteAll(handle_.get(), bytes);
    buffer_.append(bytes);
    return {};
  }
  FileStatus Flush() override {
    const FileStatus written = WriteAll(handle_.get(), buffer_);
    buffer_.clear();
    return written;
  }
  // Windows keeps no owner and mode bits to copy: a new file takes its
  // access from the directory it is made in, as the file it replaces did.
  FileStatus CopyModeAndOwner(const FileInfo& /*from*/) override { return {}; }
  FileStatus Sync() override {
    if (const FileStatus flushed = Flush(); !flushed.ok()) return flushed;
    // A device (NUL, a console) has nothing to wait for.
    if (FlushFileBuffers(handle_.get()) == 0 && GetFileType(handle_.get()) == FILE_TYPE_DISK) return LastFileError();
    return {};
  }
  FileStatus Close() override {
    if (!handle_.valid()) return {};
    const FileStatus flushed = Flush();
    const bool closed = handle_.Reset();
    if (!flushed.ok()) return flushed;
    if (!closed) return LastFileError();
    return {};
  }

 private:
  OwnedHandle handle_;
  std::string buffer_;
};

class WindowsUpdateFile : public UpdateFile {
 public:
  WindowsUpdateFile(OwnedHandle handle, const FileInfo& info) : handle_(std::move(handle)), info_(info) {}

  const FileInfo& info() const override { return info_; }

  FileResult<std::size_t> ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t got = 0;
    while (got < size) {
      OVERLAPPED place = At(offset + got);
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min(size - got, kLongestWrite));
      if (ReadFile(handle_.get(), buffer + got, chunk, &n, &place) == 0) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return LastFileError();
      }
      if (n == 0) break;
      got += n;
    }
    return got;
  }
  FileStatus WriteAt(std::uint64_t offset, std::string_view bytes) override {
    while (!bytes.empty()) {
      OVERLAPPED place = At(offset);
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min(bytes.size(), kLongestWrite));
      if (WriteFile(handle_.get(), bytes.data(), chunk, &written, &place) == 0) return LastFileError();
      bytes.remove_prefix(written);
      offset += written;
    }
    return {};
  }
  FileStatus Truncate(std::uint64_t size) override {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(handle_.get(), FileEndOfFileInfo, &end, sizeof end) == 0) return LastFileError();
    return {};
  }
  FileStatus Sync() override {
    if (FlushFileBuffers(handle_.get()) == 0) return LastFileError();
    return {};
  }
  FileResult<LockOutcome> TryLock() override {
    // A lock on Windows does not stack: this handle holds it already.
    if (locked_) return LockOutcome::kTaken;
    OVERLAPPED place{};
    place.Offset = kLockOffsetLow;
    place.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(handle_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place) != 0) {
      locked_ = true;
      return LockOutcome::kTaken;
    }
    if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) {
      return LockOutcome::kHeldElsewhere;
    }
    return LastFileError();
  }
  FileStatus Close() override {
    if (!handle_.Reset()) return LastFileError();
    return {};
  }

 private:
  OwnedHandle handle_;
  FileInfo info_;
  bool locked_ = false;
};

// Renames the open file over to with POSIX's meaning, which Windows 10 has:
// the old file goes even while another program (a mailer sending it) has
// it open, and that program goes on reading what it opened. The rename is
// then flushed to the disk with the file.
FileStatus RenameOverOpenFile(const OwnedHandle& file, const std::string& to) {
  const std::wstring target = WidePath(to);
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes, '\0');
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(name_bytes);
  std::copy(target.begin(), target.end(), rename->FileName);
  if (SetFileInformationByHandle(file.get(), kFileRenameInfoEx, rename, static_cast<DWORD>(buffer.size())) == 0) {
    return LastFileError();
  }
  if (FlushFileBuffers(file.get()) == 0) return LastFileError();
  return {};
}

// An open file refused unless it is an ordinary file on a disk.
FileResult<FileInfo> OrdinaryFileInfo(const OwnedHandle& handle) {
  const std::optional<FileInfo> info = InfoOfHandle(handle.get(), false);
  if (!info || info->kind != FileKind::kOrdinary) return FileError::kNotOrdinaryFile;
  return *info;
}

// Whether the nearest existing name on the way to path is no directory.
bool FileOnTheWay(const std::string& path) {
  for (std::string parent = ParentPath(path), previous = path; parent != previous;
       previous = parent, parent = ParentPath(parent)) {
    const DWORD attributes = GetFileAttributesW(WidePath(parent).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
  return false;
}

// How an open is meant, for the error of a failed one.
enum class OpenPurpose { kReading, kWriting };

// The error of a failed open in the terms of the POSIX host: a directory
// opened for reading is no ordinary file, one opened for writing a refusal;
// a file where a directory should be is not a missing name.
FileError OpenError(const std::string& path, OpenPurpose purpose) {
  const DWORD code = GetLastError();
  if (code == ERROR_ACCESS_DENIED && purpose == OpenPurpose::kReading && IsDirectoryName(path)) {
    return FileError::kNotOrdinaryFile;
  }
  if (code == ERROR_PATH_NOT_FOUND && FileOnTheWay(path)) return FileError::kNotDirectory;
  return FileErrorFromWin32(code);
}

class WindowsFileSystem : public FileSystem {
 public:
  std::optional<FileInfo> Stat(const std::string& path) override {
    const OwnedHandle handle = OpenForLooking(path, false);
    if (!handle.valid()) return std::nullopt;
    return InfoOfHandle(handle.get(), false);
  }

  std::optional<FileInfo> StatLink(const std::string& path) override {
    const OwnedHandle handle = OpenForLooking(path, true);
    if (!handle.valid()) return std::nullopt;
    return InfoOfHandle(handle.get(), true);
  }

  bool Writable(const std::string& path) override {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
  }

  std::string StoredName(const std::string& path) override {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(WidePath(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return std::string(LastPathComponent(path));
    FindClose(search);
    return Narrow(found.cFileName);
  }

  std::vector<std::string> ListDirectory(const std::string& path) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(WidePath(JoinPath(path, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring_view name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(Narrow(name));
    } while (FindNextFileW(search, &found) != 0);
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string CurrentDirectory() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
      if (got == 0) return RootPath();
      if (got < buffer.size()) {
        buffer.resize(got);
        return Narrow(buffer);
      }
      buffer.resize(got);
    }
  }

  FileResult<std::unique_ptr<InputFile>> OpenForReading(const std::string& path) override {
    if (IsDeviceName(path)) return FileError::kNotOrdinaryFile;
    OwnedHandle handle = OpenHandle(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!handle.valid()) return OpenError(path, OpenPurpose::kReading);
    const FileResult<FileInfo> info = OrdinaryFileInfo(handle);
    if (!info.ok()) return info.error();
    return std::unique_ptr<InputFile>(std::make_unique<WindowsInputFile>(std::move(handle), info.value()));
  }

  FileResult<std::unique_ptr<OutputFile>> CreateOrTruncate(const std::string& path) override {
    if (IsDeviceName(path)) return FileError::kNotOrdinaryFile;
    OwnedHandle handle = OpenHandle(path, GENERIC_WRITE, CREATE_ALWAYS, 0);
    if (!handle.valid()) return OpenError(path, OpenPurpose::kWriting);
    return std::unique_ptr<OutputFile>(std::make_unique<WindowsOutputFile>(std::move(handle)));
  }

  FileResult<std::unique_ptr<OutputFile>> CreateExclusive(const std::string& path,
                                                          std::uint32_t /*permissions*/) override {
    if (IsDeviceName(path)) return FileError::kNotOrdinaryFile;
    OwnedHandle handle = OpenHandle(path, GENERIC_WRITE, CREATE_NEW, 0);
    if (!handle.valid()) return OpenError(path, OpenPurpose::kWriting);
    return std::unique_ptr<OutputFile>(std::make_unique<WindowsOutputFile>(std::move(handle)));
  }

  FileResult<std::unique_ptr<UpdateFile>> OpenForUpdate(const std::string& path, UpdateOpen how,
                                                        std::uint32_t /*permissions*/) override {
    if (IsDeviceName(path)) return FileError::kNotOrdinaryFile;
    DWORD disposition = OPEN_EXISTING;
    if (how == UpdateOpen::kNew) disposition = CREATE_NEW;
    if (how == UpdateOpen::kExistingOrNew) disposition = OPEN_ALWAYS;
    OwnedHandle handle = OpenHandle(path, GENERIC_READ | GENERIC_WRITE, disposition, 0);
    if (!handle.valid()) return OpenError(path, OpenPurpose::kWriting);
    const FileResult<FileInfo> info = OrdinaryFileInfo(handle);
    if (!info.ok()) return info.error();
    return std::unique_ptr<UpdateFile>(std::make_unique<WindowsUpdateFile>(std::move(handle), info.value()));
  }

  FileStatus Rename(const std::string& from, const std::string& to) override {
    // Written through: the rename is on the disk when the call returns,
    // which is what the sync of the directory gives on POSIX.
    if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      return {};
    }
    // MoveFileExW refuses to replace a file that is open.
    if (GetLastError() != ERROR_ACCESS_DENIED) return LastFileError();
    const OwnedHandle file = OpenHandle(from, DELETE | GENERIC_WRITE, OPEN_EXISTING, 0);
    if (!file.valid() || !RenameOverOpenFile(file, to).ok()) return FileError::kAccessDenied;
    return {};
  }

  FileStatus Remove(const std::string& path) override {
    if (DeleteFileW(WidePath(path).c_str()) == 0) return LastFileError();
    return {};
  }

  FileStatus Link(const std::string& existing, const std::string& new_name) override {
    if (CreateHardLinkW(WidePath(new_name).c_str(), WidePath(existing).c_str(), nullptr) == 0) return LastFileError();
    return {};
  }

  // Renames are written through (Rename), and Windows has no call that
  // flushes a directory: nothing is left to wait for.
  FileStatus SyncDirectory(const std::string& /*path*/) override { return {}; }

  FileResult<std::string> FinalTarget(const std::string& path) override {
    const std::optional<FileInfo> itself = StatLink(path);
    if (!itself || itself->kind != FileKind::kSymbolicLink) return path;
    const OwnedHandle handle = OpenForLooking(path, false);
    // A link to nothing names a file that does not exist yet: its own name.
    if (!handle.valid()) return LastFileError() == FileError::kNotFound ? FileResult<std::string>(path) : FileError::kOther;
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
      const DWORD got = GetFinalPathNameByHandleW(handle.get(), target.data(), static_cast<DWORD>(target.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (got == 0) return LastFileError();
      if (got < target.size()) {
        target.resize(got);
        break;
      }
      target.resize(got);
    }
    // "\\?\D:\..." is the long form of "D:\...".
    constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
    std::wstring_view shown = target;
    if (shown.starts_with(kLongPrefix)) shown.remove_prefix(kLongPrefix.size());
    return Narrow(shown);
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static WindowsFileSystem file_system;
  return file_system;
}

}  // namespace quorvane::host
