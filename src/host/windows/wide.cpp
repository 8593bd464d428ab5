// DOS text, Win32 error codes and file times at the Windows host's wall.
#include "host/windows/wide.h"

#include <algorithm>
#include <vector>

#include "host/path.h"
#include "util/cp437.h"

namespace quorvane::host {

std::wstring Widen(std::string_view dos_text) {
  std::wstring wide;
  wide.reserve(dos_text.size());
  // The cast to an unsigned byte comes first because a plain char can be signed: byte 0x80 would
  // otherwise reach the lookup as a negative number.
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

// The long form turns off Windows' own clean-up of a path, so "." and ".." are resolved here:
// "D:\A\.\B\..\C.TXT" pushes A and B, drops B at "..", and gives "\\?\D:\A\C.TXT".
std::wstring WidePath(std::string_view path) {
  if (!IsAbsolutePath(path)) return Widen(path);
  const std::string root = RootOf(path);
  std::vector<std::string_view> components;
  std::string_view rest = PathBelowRoot(path);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find_first_of("\\/"), rest.size());
    const std::string_view component = rest.substr(0, end);
    // The last component has no separator after it, so the step past one is held to what is left.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // At the root there is nothing to drop, so a ".." there has no effect and the path stays
      // below its root.
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(component);
  }
  // "\\server\share\" becomes "\\?\UNC\server\share\".
  std::wstring wide = root[0] == '\\' || root[0] == '/' ? L"\\\\?\\UNC\\" + Widen(root.substr(2)) : L"\\\\?\\" + Widen(root);
  // Only the root can still hold a "/", since the components were split at both separators.
  for (wchar_t& character : wide) {
    if (character == L'/') character = L'\\';
  }
  // The root is expected to end in its own separator, so none goes before the first component; a
  // trailing separator in path is not kept.
  for (std::size_t index = 0; index < components.size(); ++index) {
    if (index > 0) wide += L'\\';
    wide += Widen(components[index]);
  }
  return wide;
}

namespace {

constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr std::int64_t kFileTimeTicksTo1970 = 116'444'736'000'000'000;

}  // namespace

// Division alone would round towards zero: one tick before 1970 would give 0, but the added
// 9,999,999 makes it -1, while exactly -10,000,000 ticks still gives -1.
std::int64_t SecondsOf(const FILETIME& time) {
  // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32.
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  const std::int64_t since_1970 = ticks - kFileTimeTicksTo1970;
  // Towards the earlier second, as POSIX times of files before 1970 are.
  return since_1970 >= 0 ? since_1970 / kFileTimeTicksPerSecond
                         : -((-since_1970 + kFileTimeTicksPerSecond - 1) / kFileTimeTicksPerSecond);
}

// Seconds must not lie before 1601 (-11,644,473,600), or the sum is negative and wraps in the
// unsigned cast.
FILETIME FileTimeOf(std::int64_t seconds) {
  const auto ticks = static_cast<std::uint64_t>(seconds * kFileTimeTicksPerSecond + kFileTimeTicksTo1970);
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFU), static_cast<DWORD>(ticks >> 32)};
}

DosDateTime DosDateTimeOf(const SYSTEMTIME& time) {
  constexpr int kMillisecondsPerHundredth = 10;
  DosDateTime when;
  when.year = time.wYear;
  when.month = time.wMonth;
  when.day = time.wDay;
  when.weekday = time.wDayOfWeek;
  when.hour = time.wHour;
  when.minute = time.wMinute;
  when.second = time.wSecond;
  // Cut, not rounded: 999 ms gives 99, so the value never reaches 100.
  when.hundredths = time.wMilliseconds / kMillisecondsPerHundredth;
  return when;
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
    // A file held open or locked by another program counts as refused too, and RefusalReason then
    // words it as ERROR_ACCESS_DENIED.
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

// Call it straight after the failed call, since another Win32 call on the thread may replace the
// code.
FileError LastFileError() { return FileErrorFromWin32(GetLastError()); }

}  // namespace quorvane::host
