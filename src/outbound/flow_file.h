// The mailer's flow file: its name, the line that attaches the uplink report,
// and the busy flag that keeps the mailer away while the line is added.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "host/clock.h"
#include "host/file_system.h"

namespace quorvane {

// Whether a net or node number of an UPLINK address fits the flow file's
// name: a 16-bit value, signed or unsigned (-32768 to 65535).
bool ValidNetNode(long long value);

// The number as exactly four upper-case hexadecimal digits, taken as an
// unsigned 16-bit value: 250 gives "00FA", -1 gives "FFFF".
std::string FourHexDigits(long long value);

// The outbound directory (ending in a backslash), the net and node as four
// hex digits each, ".", the extension: "C:\BT\OUT\" 250/1 "FLO" gives
// "C:\BT\OUT\00FA0001.FLO".
std::string FlowFilePath(std::string_view outbound_dir, long long net, long long node, std::string_view flow_extension);

// The busy flag the mailer honours for that node: beside the flow file, in
// lower case, "00fa0001.bsy".
std::string BusyFlagName(long long net, long long node);

// drive + "\" + directory + "\" + file name: "C:\HUB\250-1.QVL"; at the root
// the directory part is empty, giving "C:\\250-1.QVL".
std::string AttachLine(std::string_view drive, std::string_view directory, std::string_view file_name);

// The attach line for the file at a host path (where the run wrote it, so
// letter case as it stands on disk): the mailer opens the file by this DOS
// path. A file in the current directory or below it is the current drive
// and directory and the rest of its path (AttachLine: "C:\HUB\UP\250-1.QVL"
// for UP\250-1.QVL); a file anywhere else is its own drive and path
// ("C:\OTHER\250-1.QVL").
std::string AttachLineFor(const DosFiles& files, std::string_view host_path);

// What became of an attempt to hold a node's busy flag.
enum class BusyFlagState {
  kHeld,         // the flag was created; it is removed again when the holder goes
  kBusy,         // the mailer (or another program) kept its flag for the whole wait
  kNoDirectory,  // the outbound directory does not exist: nothing to guard
};

// The second line of our busy flags. The mailer reads only the flag's name;
// the line tells a flag a run of ours left behind from the mailer's own.
inline constexpr char kBusyFlagOwner[] = "quorvane";

// What our busy flag holds: the process number, then the owner line, each
// ended by a line feed: "1234\nquorvane\n".
std::string BusyFlagContents(std::string_view process_id_text);

// The process number in a busy flag that carries our owner line; nothing for
// a flag of the mailer's (no owner line, another one, or no number). Lines
// may end in CR LF.
std::optional<long long> OurBusyFlagProcess(std::string_view contents);

// "Removed a stale busy flag 00fa0001.bsy left by process 1234".
std::string StaleBusyFlagMessage(std::string_view flag_name, long long process_id);

// Holds a mailer busy flag, created exclusively with our process number and
// owner line in it, and removes it again when it goes out of scope, on
// every path out; a signal that ends the run removes it too.
class BusyFlag {
 public:
  // Tries to create the flag outbound_dir + flag_name (the directory is
  // resolved like every DOS name; the flag name is used exactly, since the
  // mailer looks for it in lower case). A flag of ours whose process has
  // gone is removed and the flag taken at once. While another flag of that
  // name exists, tries again once a second for up to wait_seconds on the
  // clock. A flag that cannot be created for any other reason stops the run
  // with the error's name.
  BusyFlag(const DosFiles& files, Clock& clock, std::string_view outbound_dir, const std::string& flag_name,
           int wait_seconds);
  ~BusyFlag();
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  BusyFlagState state() const { return state_; }
  // The host path of the flag (when held).
  const std::string& host_path() const { return host_path_; }
  // The process of a stale flag of ours that was removed on the way.
  const std::optional<long long>& stale_process() const { return stale_process_; }

 private:
  BusyFlagState state_ = BusyFlagState::kNoDirectory;
  host::FileSystem* file_system_;
  std::string host_path_;
  int signal_slot_ = -1;
  std::optional<long long> stale_process_;
};

// How long the outbound step waits for a mailer's session with the uplink
// to end before it gives up on this run's attach.
inline constexpr int kBusyWaitSeconds = 60;

}  // namespace quorvane
