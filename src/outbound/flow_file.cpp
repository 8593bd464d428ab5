// The mailer's flow file: name, attach line and busy flag.
#include "outbound/flow_file.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "host/file_system.h"
#include "host/path.h"
#include "host/process_ids.h"
#include "host/signals.h"
#include "util/dos_error.h"
#include "util/numbers.h"
#include "util/strings.h"

namespace quorvane {
namespace {

// A busy flag as it was read: its first bytes and which file it was.
struct FlagSnapshot {
  std::string contents;
  host::FileIdentity identity;
};

// Creates path only when it does not exist, writing contents; a flag that
// could not be filled is taken away again. kExists when the flag is there.
host::FileStatus CreateFlag(host::FileSystem& file_system, const std::string& path, std::string_view contents) {
  host::FileResult<std::unique_ptr<host::OutputFile>> created =
      file_system.CreateExclusive(path, host::kReadWriteForOwner);
  if (!created.ok()) return created.error();
  const host::FileStatus written = created.value()->Write(contents);
  const host::FileStatus closed = created.value()->Close();
  if (written.ok() && closed.ok()) return {};
  (void)file_system.Remove(path);
  return written.ok() ? closed : written;
}

// The start of an ordinary file (never a FIFO or a device, which could
// block); nothing when it cannot be read.
std::optional<FlagSnapshot> ReadFlag(host::FileSystem& file_system, const std::string& path) {
  // A flag holds two short lines; what lies beyond cannot make it ours.
  constexpr std::size_t kFlagBytes = 64;
  host::FileResult<std::unique_ptr<host::InputFile>> opened = file_system.OpenForReading(path);
  if (!opened.ok()) return std::nullopt;
  char buffer[kFlagBytes];
  const host::FileResult<std::size_t> got = opened.value()->Read(buffer, sizeof buffer);
  if (!got.ok()) return std::nullopt;
  return FlagSnapshot{std::string(buffer, got.value()), opened.value()->info().identity};
}

// Whether a busy flag naming this process is stale: the process is gone
// (one under another user is not), or the number is our own, which no
// earlier run can hold now.
bool FlagProcessGone(long long process_id) {
  if (process_id <= 0) return false;
  if (process_id > host::LargestProcessId()) return true;  // no process can have that number
  if (process_id == host::CurrentProcessId()) return true;
  return host::ProcessIsGone(process_id);
}

// Removes path only if it is still the file of the snapshot: it is first
// moved aside, so that a flag the mailer made meanwhile is put back, not
// lost. True when the stale file was removed.
bool RemoveIfUnchanged(host::FileSystem& file_system, const std::string& path, const FlagSnapshot& snapshot) {
  // A dot-name beside the flag: the mailer takes no notice of it.
  const std::string aside =
      host::JoinPath(host::ParentPath(path), "." + std::string(host::LastPathComponent(path)) + ".stale-" +
                                                 std::to_string(host::CurrentProcessId()));
  if (!file_system.Rename(path, aside).ok()) return false;
  const std::optional<host::FileInfo> info = file_system.Stat(aside);
  const bool same = info && info->identity == snapshot.identity;
  // Another flag took the stale one's place between the reading and the
  // move: it goes back, unless yet another has been made there since.
  if (!same && !file_system.Link(aside, path).ok()) {
    (void)file_system.Remove(aside);
    return false;
  }
  (void)file_system.Remove(aside);
  return same;
}

}  // namespace

bool ValidNetNode(long long value) { return value >= -32768 && value <= 65535; }

std::string FourHexDigits(long long value) { return HexText(value, HexWidth::kWord); }

std::string FlowFilePath(std::string_view outbound_dir, long long net, long long node,
                         std::string_view flow_extension) {
  return std::string(outbound_dir) + FourHexDigits(net) + FourHexDigits(node) + "." + std::string(flow_extension);
}

std::string BusyFlagName(long long net, long long node) {
  return LowerCase(FourHexDigits(net) + FourHexDigits(node)) + ".bsy";
}

std::string AttachLine(std::string_view drive, std::string_view directory, std::string_view file_name) {
  return std::string(drive) + "\\" + std::string(directory) + "\\" + std::string(file_name);
}

std::string AttachLineFor(const DosFiles& files, std::string_view written_path) {
  // The run names its own files relative to the directory it works in.
  const std::string shown = files.HostPathShown(written_path);
  const std::string_view host_path = shown;
  const auto dos_separators = [](std::string_view path) {
    std::string dos(path);
    std::replace_if(dos.begin(), dos.end(), host::IsPathSeparator, '\\');
    return dos;
  };
  const std::string& here = files.host_directory();
  const bool inside = host_path.starts_with(here) &&
                      ((!here.empty() && host::IsPathSeparator(here.back())) ||
                       (host_path.size() > here.size() && host::IsPathSeparator(host_path[here.size()])));
  if (inside) {
    std::string_view below = host_path.substr(here.size());
    while (!below.empty() && host::IsPathSeparator(below.front())) below.remove_prefix(1);
    return AttachLine(files.CurrentDrive(), files.CurrentDirectory(), dos_separators(below));
  }
  return host::DriveOf(host_path) + "\\" + dos_separators(host::PathBelowRoot(host_path));
}

std::string BusyFlagContents(std::string_view process_id_text) {
  return std::string(process_id_text) + "\n" + kBusyFlagOwner + "\n";
}

std::optional<long long> OurBusyFlagProcess(std::string_view contents) {
  std::vector<std::string_view> lines;
  while (!contents.empty() && lines.size() < 2) {
    std::size_t end = contents.find('\n');
    std::string_view line = contents.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    contents = end == std::string_view::npos ? std::string_view() : contents.substr(end + 1);
  }
  if (lines.size() < 2 || lines[1] != kBusyFlagOwner) return std::nullopt;
  // A process number is a few digits; more would overflow, and no such
  // process exists.
  constexpr std::size_t kMaxDigits = 9;
  const std::string_view digits = lines[0];
  if (digits.empty() || digits.size() > kMaxDigits) return std::nullopt;
  const std::optional<long long> process_id = DigitsValue(digits, std::numeric_limits<long long>::max());
  if (!process_id || *process_id == 0) return std::nullopt;
  return process_id;
}

std::string StaleBusyFlagMessage(std::string_view flag_name, long long process_id) {
  return "Removed a stale busy flag " + std::string(flag_name) + " left by process " + std::to_string(process_id);
}

BusyFlag::BusyFlag(const DosFiles& files, Clock& clock, std::string_view outbound_dir, const std::string& flag_name,
                   int wait_seconds)
    : file_system_(&files.file_system()) {
  HostName directory = files.ResolveExisting(outbound_dir);
  // Without the directory there is no flow file to guard; opening the flow
  // file then reports the missing path.
  if (!directory.ok || !file_system_->IsDirectory(directory.path)) return;
  const std::string path = host::JoinPath(directory.path, flag_name);
  const std::string contents = BusyFlagContents(std::to_string(host::CurrentProcessId()));
  for (int waited = 0;;) {
    host::FileStatus made;
    {
      // Registered the moment it exists, never before: a signal may remove
      // our flag, never the mailer's.
      host::SignalsHeld held;
      made = CreateFlag(*file_system_, path, contents);
      if (made.ok()) signal_slot_ = host::RemoveOnSignal(path);
    }
    if (made.ok()) {
      state_ = BusyFlagState::kHeld;
      host_path_ = path;
      return;
    }
    if (made.error() != host::FileError::kExists) {
      throw RunError(host::ToDosError(made.error(), DosError::kPathNotFound), std::string(outbound_dir) + flag_name);
    }
    // A flag an earlier run of ours left behind (killed outright, or a
    // power loss) would block the node for the mailer and us every night.
    if (std::optional<FlagSnapshot> found = ReadFlag(*file_system_, path)) {
      std::optional<long long> owner = OurBusyFlagProcess(found->contents);
      if (owner && FlagProcessGone(*owner) && RemoveIfUnchanged(*file_system_, path, *found)) {
        stale_process_ = owner;
        // Counted like a wait, so that flags made again and again cannot
        // keep the run here, but tried again at once.
        if (waited++ < wait_seconds) continue;
      }
    }
    if (waited >= wait_seconds) {
      state_ = BusyFlagState::kBusy;
      return;
    }
    clock.Sleep(1);
    ++waited;
  }
}

BusyFlag::~BusyFlag() {
  if (state_ != BusyFlagState::kHeld) return;
  host::SignalsHeld held;
  host::ForgetRemoveOnSignal(signal_slot_);
  // A flag already gone is no error.
  (void)file_system_->Remove(host_path_);
}

}  // namespace quorvane
