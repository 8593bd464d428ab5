// The signal handler that undoes what a stopped run must not leave behind,
// on POSIX: sigaction, sigprocmask and the async-signal-safe calls.
#include "host/signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include "host/posix/signal_cut_posix.h"
#include "host/posix/signal_stop_posix.h"
#include "host/terminal_io.h"
#include "util/run_log.h"

namespace quorvane::host {
namespace {

// Room for every file a run holds at one moment (a busy flag and the two
// temporary reports) with some to spare. The handler may only read plain
// memory, so each path is copied into a fixed buffer before its slot is
// marked used.
constexpr int kSlotCount = 8;
constexpr int kSignalExitBase = 128;
constexpr std::size_t kPathCapacity = 4096;

struct Slot {
  volatile std::sig_atomic_t used = 0;
  char path[kPathCapacity] = {};
};

std::array<Slot, kSlotCount> slots;
// Descriptors of files written over in place (see CutOnSignal); -1 free.
constexpr int kCutSlotCount = 4;
std::array<volatile std::sig_atomic_t, kCutSlotCount> cut_descriptors = {-1, -1, -1, -1};
volatile std::sig_atomic_t terminal_setting = 0;  // a SignalTerminal value
volatile pid_t child_group = 0;
// Whether the registered group was sent SIGTERM already.
volatile std::sig_atomic_t group_terminated = 0;
// The signal that began the stop of the registered group; 0 when none came.
volatile std::sig_atomic_t pending_stop = 0;

// The last line of a scheduled run's log for each signal handled, made
// before any can come (the handler only copies bytes); written once
// exit_lines_ready is set.
constexpr std::size_t kExitLineCapacity = 128;
struct SignalExitLine {
  int signal_number = 0;
  std::size_t size = 0;
  char text[kExitLineCapacity] = {};
};
constexpr struct {
  int number;
  const char* name;
} kExitSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
std::array<SignalExitLine, std::size(kExitSignals)> exit_lines;
volatile std::sig_atomic_t exit_lines_ready = 0;

void WriteExitLine(int signal_number) {
  if (exit_lines_ready == 0) return;
  for (const SignalExitLine& line : exit_lines) {
    if (line.signal_number != signal_number) continue;
    // A log that is a pipe whose reader has gone must not end the process
    // with SIGPIPE instead of the signal that ends it: the process is
    // ending, so the SIGPIPE is dropped (held, it would come first when
    // the handler returns, being of a lower number).
    std::signal(SIGPIPE, SIG_IGN);
    const char* bytes = line.text;
    std::size_t left = line.size;
    while (left > 0) {
      const ssize_t written = write(STDOUT_FILENO, bytes, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      bytes += written;
      left -= static_cast<std::size_t>(written);
    }
  }
}

// Undoes what the run must not leave behind and ends it as the signal would
// have. Only async-signal-safe calls here: kill, unlink, lseek, ftruncate,
// write, signal, raise.
void EndRun(int signal_number) {
  const pid_t group = child_group;
  if (group > 0) kill(-group, SIGKILL);
  for (Slot& slot : slots) {
    if (slot.used != 0) unlink(slot.path);
  }
  // A file written in order ends where its descriptor stands: what was
  // written, as if it had been emptied when it was opened.
  for (const volatile std::sig_atomic_t& fd : cut_descriptors) {
    if (fd < 0) continue;
    const off_t written = lseek(fd, 0, SEEK_CUR);
    if (written < 0) continue;
    const int ignored = ftruncate(fd, written);
    (void)ignored;
  }
  const bool color = terminal_setting == static_cast<int>(SignalTerminal::kColor);
  if (color || terminal_setting == static_cast<int>(SignalTerminal::kMonochrome)) {
    // The renderer's own restore, then the cursor below the text window.
    const std::size_t skipped = color ? 0 : kColorResetLength;
    ssize_t ignored = write(STDOUT_FILENO, kTerminalRestore + skipped, sizeof kTerminalRestore - 1 - skipped);
    ignored = write(STDOUT_FILENO, kCursorBelowWindow, sizeof kCursorBelowWindow - 1);
    (void)ignored;
  }
  WriteExitLine(signal_number);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void SendTermOnce(pid_t group) {
  if (group <= 0 || group_terminated != 0) return;
  group_terminated = 1;
  kill(-group, SIGTERM);
}

void Cleanup(int signal_number) {
  // The first signal while the archiver runs gives it the chance to clean
  // up: its group gets SIGTERM, and RunSupervised ends the run after the
  // grace. Any other signal ends the run now, the group killed outright.
  const pid_t group = child_group;
  if (group > 0 && pending_stop == 0) {
    SendTermOnce(group);
    pending_stop = signal_number;
    return;
  }
  EndRun(signal_number);
}

bool installed = false;

}  // namespace

void InstallSignalCleanup(SignalTerminal terminal) {
  terminal_setting = static_cast<int>(terminal);
  if (installed) return;
  installed = true;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = Cleanup;
    // While one of the three is handled, the other two wait. The handler
    // stays in place after the first: a second signal while the archiver
    // is given its grace must still clean up.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    sigaction(signal_number, &action, nullptr);
  }
}

void WriteExitLineOnSignal() {
  for (std::size_t index = 0; index < exit_lines.size(); ++index) {
    const std::string text = ExitLine(kSignalExitBase + kExitSignals[index].number,
                                      {ExitReason(ExitCause::kStoppedBySignal, kExitSignals[index].name)}) +
                             std::string(LogLineEnd());
    SignalExitLine& line = exit_lines[index];
    line.size = std::min(text.size(), sizeof line.text);
    std::memcpy(line.text, text.data(), line.size);
    line.signal_number = kExitSignals[index].number;
  }
  // The lines are complete before the handler can see them as ready.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  exit_lines_ready = 1;
}

int RemoveOnSignal(std::string_view host_path) {
  if (host_path.empty() || host_path.size() >= kPathCapacity) return kNoRemovalSlot;
  for (int index = 0; index < kSlotCount; ++index) {
    Slot& slot = slots[static_cast<std::size_t>(index)];
    if (slot.used != 0) continue;
    std::memcpy(slot.path, host_path.data(), host_path.size());
    slot.path[host_path.size()] = '\0';
    // The path is complete before the handler can see the slot as used.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return index;
  }
  return kNoRemovalSlot;
}

void ForgetRemoveOnSignal(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  slots[static_cast<std::size_t>(slot)].used = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

int CutOnSignal(int fd) {
  for (int index = 0; index < kCutSlotCount; ++index) {
    volatile std::sig_atomic_t& slot = cut_descriptors[static_cast<std::size_t>(index)];
    if (slot >= 0) continue;
    slot = fd;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return index;
  }
  return kNoRemovalSlot;
}

void ForgetCutOnSignal(int slot) {
  if (slot < 0 || slot >= kCutSlotCount) return;
  cut_descriptors[static_cast<std::size_t>(slot)] = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

namespace {
constexpr int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP};
}  // namespace

SignalsHeld::SignalsHeld() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kHeldSignals) sigaddset(&held, signal_number);
  sigset_t before;
  sigemptyset(&before);
  sigprocmask(SIG_BLOCK, &held, &before);
  for (std::size_t index = 0; index < std::size(kHeldSignals); ++index) {
    if (sigismember(&before, kHeldSignals[index]) == 1) already_held_ |= 1 << index;
  }
}

SignalsHeld::~SignalsHeld() {
  sigset_t release;
  sigemptyset(&release);
  for (std::size_t index = 0; index < std::size(kHeldSignals); ++index) {
    if ((already_held_ & (1 << index)) == 0) sigaddset(&release, kHeldSignals[index]);
  }
  sigprocmask(SIG_UNBLOCK, &release, nullptr);
}

void KillGroupOnSignal(long process_group) {
  group_terminated = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  child_group = static_cast<pid_t>(process_group);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void TerminateRegisteredGroup() {
  const SignalsHeld held;  // the handler sends it no second SIGTERM meanwhile
  SendTermOnce(child_group);
}

int PendingStopSignal() { return pending_stop; }

void EndByPendingSignal() {
  const int signal_number = pending_stop;
  // The handler, met again, ends the run; the signal waits no longer.
  sigset_t just_it;
  sigemptyset(&just_it);
  sigaddset(&just_it, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_it, nullptr);
  std::raise(signal_number);
  // Not reached: the handler ended the run.
  _exit(kSignalExitBase + signal_number);
}

}  // namespace quorvane::host
