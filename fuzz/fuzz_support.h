// What the fuzz targets share: a check that stops the target with a message
// (libFuzzer keeps the input that reached it), the screen watcher that
// checks every byte sent to the terminal, and a whole run of a hub on the
// in-memory file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::fuzzing {

// Prints what went wrong and aborts, so libFuzzer records the input.
[[noreturn]] void Fail(std::string_view what, std::string_view detail = {});

// The input as a string of bytes.
inline std::string BytesOf(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// Fails unless every control byte in what the renderer sent belongs to one
// of its own CSI sequences (ESC "[", parameters, one final byte) and no C1
// control code point (U+0080-U+009F) is in its UTF-8.
void CheckTerminalBytes(std::string_view bytes);

// The hub's directory on the in-memory disk.
inline constexpr char kHubDirectory[] = "/hub";

// One whole run on a fresh in-memory disk holding the control file
// CRUISE.CTL and the given report files, drawn through a colour terminal
// renderer whose bytes are checked. Fails on the Internal error exit code
// or an "Internal error" message. Returns the exit code.
struct HubFile {
  std::string_view name;
  std::string_view bytes;
};
int RunHub(std::string_view control_file, const HubFile* report_files, std::size_t count);

}  // namespace quorvane::fuzzing
