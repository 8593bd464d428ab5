// DOS text and Win32 error codes at the Windows host's wall.
#include "host/windows/wide.h"

#include "util/cp437.h"

namespace quorvane::host {

std::wstring Widen(std::string_view dos_text) {
  std::wstring wide;
  wide.reserve(dos_text.size());
  for (char byte : dos_text) wide.push_back(static_cast<wchar_t>(Cp437NameCharacter(static_cast<std::uint8_t>(byte))));
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (wchar_t character : wide) {
    const std::optional<std::uint8_t> byte = Cp437NameByte(static_cast<char16_t>(character));
    text.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return text;
}

FileError FileErrorFromWin32(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return FileError::kNotFound;
    case ERROR_DIRECTORY:
      return FileError::kNotDirectory;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return FileError::kExists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError::kDiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_DELETE_PENDING:
      return FileError::kAccessDenied;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_PARAMETER:
      return FileError::kBadName;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return FileError::kOutOfMemory;
    default:
      return FileError::kOther;
  }
}

FileError LastFileError() { return FileErrorFromWin32(GetLastError()); }

}  // namespace quorvane::host
