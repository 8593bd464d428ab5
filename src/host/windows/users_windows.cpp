// Users on Windows: a run keeps the account it was started under, and a
// refused file is described in the system's own words.
#include <windows.h>

#include <string>

#include "host/users.h"
#include "host/windows/wide.h"

namespace quorvane::host {

UserSwitch SwitchToOwnerOf(const std::string& /*directory*/) { return {}; }

std::string RefusalReason(FileSystem& /*file_system*/, FileError error, const std::string& /*path*/) {
  if (error != FileError::kAccessDenied) return {};
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return {};
  std::string reason = Narrow(std::wstring_view(text, length));
  LocalFree(text);
  // The system ends its sentence with a point and a line end.
  while (!reason.empty() &&
         (reason.back() == '\r' || reason.back() == '\n' || reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

std::string CurrentUserName() {
  // An account name has at most 256 characters (UNLEN).
  std::wstring name(257, L'\0');
  DWORD size = static_cast<DWORD>(name.size());
  if (!GetUserNameW(name.data(), &size) || size == 0) return {};
  name.resize(size - 1);  // the size counts the ending NUL
  return Narrow(name);
}

std::string OwnerName(const FileInfo& /*info*/) { return {}; }

}  // namespace quorvane::host
