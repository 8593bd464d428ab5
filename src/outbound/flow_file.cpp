// The mailer's flow file: name, attach line and busy flag.
#include "outbound/flow_file.h"

#include "dos/dos_error.h"
#include "util/numbers.h"
#include "util/strings.h"

namespace quorvane {
namespace {

std::string LowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string LastHostComponent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ValidNetNode(long long value) { return value >= -32768 && value <= 65535; }

std::string FourHexDigits(long long value) { return RightPart("0000" + HexText(value), 4); }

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

BusyFlag::BusyFlag(const DosFiles& files, Clock& clock, std::string_view outbound_dir, const std::string& flag_name,
                   int wait_seconds) {
  HostName directory = files.ResolveExisting(outbound_dir);
  // Without the directory there is no flow file to guard; opening the flow
  // file then reports the missing path.
  if (!directory.ok || !host::IsDirectory(directory.path)) return;
  std::string path = directory.path;
  if (path.back() != '/') path += '/';
  path += flag_name;
  const std::string contents = host::ProcessIdText() + "\n";
  for (int waited = 0;; ++waited) {
    int error_number = host::CreateExclusive(path, contents);
    if (error_number == 0) {
      state_ = BusyFlagState::kHeld;
      host_path_ = path;
      return;
    }
    if (error_number != host::ExistsErrorNumber()) {
      throw RunError(host::ErrorFromErrno(error_number, DosError::kPathNotFound),
                     std::string(outbound_dir) + flag_name);
    }
    if (waited >= wait_seconds) {
      state_ = BusyFlagState::kBusy;
      return;
    }
    clock.Sleep(1);
  }
}

BusyFlag::~BusyFlag() {
  if (state_ == BusyFlagState::kHeld) host::RemoveQuietly(host_path_);
}

}  // namespace quorvane
