// What the Windows half of the host shares: DOS text (code page 437 bytes)
// turned into the wide characters of the Win32 calls and back, handles that
// close themselves, the host error of a Win32 error code, a Windows date
// and time as DOS shows it, and file times as the host's seconds.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "util/dates.h"

namespace quorvane::host {

// Code page 437 bytes as UTF-16, each byte one character.
std::wstring Widen(std::string_view dos_text);
// UTF-16 as code page 437 bytes; a character that code page 437 lacks
// becomes "?", which no file name holds, so such a name is never opened.
std::string Narrow(std::wstring_view wide);

// A host path for the file calls: an absolute path in its long form
// ("\\?\D:\...", "." and ".." taken out, "/" made "\"), so that Windows
// takes each name as it is written: a trailing blank or point stays part of
// the name (DOS tells "A.QVL " from "A.QVL"), and CON or NUL in a directory
// are files there, never the devices. A relative path stays as it is.
std::wstring WidePath(std::string_view path);

// The date and time to the hundredth of a second.
DosDateTime DosDateTimeOf(const SYSTEMTIME& time);

// A file time (hundreds of nanoseconds since 1601) as seconds since 1970,
// towards the earlier second, and back.
std::int64_t SecondsOf(const FILETIME& time);
FILETIME FileTimeOf(std::int64_t seconds);

FileError FileErrorFromWin32(DWORD error);
// The host error of GetLastError().
FileError LastFileError();

// A kernel handle closed when it goes; INVALID_HANDLE_VALUE and null both
// stand for none.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Release() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  // Closes the handle; false when the close failed.
  bool Reset() {
    bool closed = true;
    if (valid()) closed = CloseHandle(handle_) != 0;
    handle_ = nullptr;
    return closed;
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace quorvane::host
