// Numbered file channels with the three DOS open modes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "util/text_forms.h"

namespace quorvane {

enum class OpenMode {
  kInput,
  kOutput,
  kAppend,
  // Output that takes the place of the old file only when the channel is
  // closed, whole (DosFiles::OpenReplacement): for the files that mailers
  // and other systems read while the run may still be writing.
  kReplace,
};

// Channels 1 to kMaxChannel, each free or open on one file in one mode.
// Every failure stops the run (RunError) with the error's name and the file.
class Channels {
 public:
  static constexpr int kMaxChannel = 15;

  explicit Channels(const DosFiles& files) : files_(files) {}
  ~Channels();
  Channels(const Channels&) = delete;
  Channels& operator=(const Channels&) = delete;

  // Input: the file must exist and be a regular file. Output: created or
  // emptied. Append: created or kept, writing at its end. Replace: as output,
  // but the old file stays as it was until Close. A file open on any channel
  // cannot be opened again for output, append or replace, and a file open
  // for writing cannot be opened again for input ("File already open");
  // several channels may read one file. Nor can a channel be opened twice.
  void Open(int channel, std::string_view name, OpenMode mode);
  // Writes out what is buffered and frees the channel (also when that
  // fails, e.g. "Disk full"; a replacement then leaves the old file as it
  // was). Closing a free channel does nothing.
  void Close(int channel);
  // Closes every channel, then reports the first failure, if any.
  void CloseAll();
  // Frees every channel of a run that was stopped: output and append
  // channels keep what was written, a replacement is dropped and its old
  // file stays as it was. Never fails; also done when the channels go.
  void AbandonAll();
  bool IsOpen(int channel) const;
  // The host path of the open file.
  const std::string& HostPath(int channel) const;

  // End-of-file test, line form, field form and record form on an input channel.
  bool AtEnd(int channel);
  std::string ReadLine(int channel);
  std::string ReadField(int channel);
  std::string ReadRecord(int channel);

  // Print form and write form on an output or append channel.
  void Print(int channel, std::string_view text);
  void PrintLine(int channel, std::string_view text);
  void WriteRecord(int channel, std::string_view text);

 private:
  struct Slot {
    OpenMode mode = OpenMode::kInput;
    std::string name;
    std::string host_path;
    std::unique_ptr<TextReader> reader;
    std::unique_ptr<TextWriter> writer;
  };
  Slot& Used(int channel);
  TextReader& Reader(int channel);
  TextWriter& Writer(int channel);

  const DosFiles& files_;
  std::array<std::unique_ptr<Slot>, kMaxChannel + 1> slots_;
};

}  // namespace quorvane
