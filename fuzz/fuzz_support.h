// What the fuzz targets share: a check that stops the target with a message
// (libFuzzer keeps the input that reached it), the screen watcher that
// checks every byte sent to the terminal, a hub on the in-memory file system
// and a whole run in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "fakes/memory_file_system.h"
#include "screen/terminal.h"
#include "screen/text_screen.h"
#include "util/dates.h"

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

// The moment every fuzzed run takes place, which is also the time of every
// file on the in-memory disk: 7 March 1990, 14:05 (day 66).
DosDateTime RunMoment();

// A hub directory with its OUTBOUND directory on a fresh in-memory disk,
// the current directory, and its files by DOS name.
struct MemoryHub {
  MemoryHub();
  // Writes a file of the hub directory, by its name on the disk.
  void Write(std::string_view name, std::string_view bytes);
  // The bytes of the ordinary file a DOS name gives; nothing when it gives
  // none.
  std::optional<std::string> Read(std::string_view dos_name);

  testing::MemoryFileSystem disk;
  DosFiles files;
};

struct HubFile {
  std::string_view name;
  std::string_view bytes;
};

// Lays out what a whole run starts from: the control file CRUISE.CTL, the
// given report files and the sample hub's ADDINFO file HUBNEWS.TXT.
void LayOutHub(MemoryHub& hub, std::string_view control_file, std::span<const HubFile> report_files);

// One whole run in the hub, at RunMoment, with the archiver standing in (it
// leaves the archive the sample hub's settings name, so a run of those
// settings can do everything), on the given screen. Fails on the Internal
// error exit code or an "Internal error" message. Returns the exit code.
int RunInHub(MemoryHub& hub, TextScreen& screen);

// Watches a screen while it lasts: draws it through a colour terminal
// renderer, whose clock moves on a little at each look so that about one
// change in fifty is drawn besides every settled screen. Finish draws the
// last screen and fails unless every byte sent passes CheckTerminalBytes.
class CheckedTerminal {
 public:
  explicit CheckedTerminal(TextScreen& screen);
  ~CheckedTerminal();
  CheckedTerminal(const CheckedTerminal&) = delete;
  CheckedTerminal& operator=(const CheckedTerminal&) = delete;
  void Finish();

 private:
  TextScreen& screen_;
  std::string sent_;
  double ticks_ = 0;
  TerminalRenderer renderer_;
};

// A whole run of the hub laid out from the control file and report files,
// drawn on a checked terminal. Returns the exit code.
int RunHub(std::string_view control_file, std::span<const HubFile> report_files);

}  // namespace quorvane::fuzzing
