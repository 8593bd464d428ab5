// The mailer's flow file: name, attach line and busy flag.
#include "outbound/flow_file.h"

#include <limits>
#include <vector>

#include "host/signals.h"
#include "util/dos_error.h"
#include "util/numbers.h"
#include "util/strings.h"

namespace quorvane {
namespace {

std::string LastHostComponent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

std::string NameOnDisk(const DosFiles& files, const std::string& name) {
  if (name.empty()) return name;
  HostName resolved = files.ResolveExisting(name);
  if (!resolved.ok || !host::IsOrdinaryFile(resolved.path)) return name;
  return LastHostComponent(resolved.path);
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
                   int wait_seconds) {
  HostName directory = files.ResolveExisting(outbound_dir);
  // Without the directory there is no flow file to guard; opening the flow
  // file then reports the missing path.
  if (!directory.ok || !host::IsDirectory(directory.path)) return;
  std::string path = directory.path;
  if (path.back() != '/') path += '/';
  path += flag_name;
  const std::string contents = BusyFlagContents(host::ProcessIdText());
  for (int waited = 0;;) {
    int error_number = 0;
    {
      // Registered the moment it exists, never before: a signal may remove
      // our flag, never the mailer's.
      host::SignalsHeld held;
      error_number = host::CreateExclusive(path, contents);
      if (error_number == 0) signal_slot_ = host::RemoveOnSignal(path);
    }
    if (error_number == 0) {
      state_ = BusyFlagState::kHeld;
      host_path_ = path;
      return;
    }
    if (error_number != host::ExistsErrorNumber()) {
      throw RunError(host::ErrorFromErrno(error_number, DosError::kPathNotFound),
                     std::string(outbound_dir) + flag_name);
    }
    // A flag an earlier run of ours left behind (killed outright, or a
    // power loss) would block the node for the mailer and us every night.
    if (std::optional<host::FlagSnapshot> found = host::ReadFlag(path)) {
      std::optional<long long> owner = OurBusyFlagProcess(found->contents);
      if (owner && host::FlagProcessGone(*owner) && host::RemoveIfUnchanged(path, *found)) {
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
  host::RemoveQuietly(host_path_);
}

}  // namespace quorvane
