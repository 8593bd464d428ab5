// What a signal that ends the run must still undo: files the run made that
// must not outlive it (a busy flag, a half-written temporary report), the
// archiver's process group, and a terminal left in drawing mode.
#pragma once

#include <string_view>

namespace quorvane::host {

// How the screen is shown, so that the handler knows whether the terminal
// needs its colours reset and its cursor shown again.
enum class SignalTerminal {
  kNone,        // output is a file, a pipe or a dumb terminal: write nothing to it
  kMonochrome,  // drawn without colours
  kColor,       // drawn with colours
};

// Installs handlers for SIGINT, SIGTERM and SIGHUP, whatever the output is:
// each removes the registered files, gives the terminal back when it was
// drawn on, and then ends the process as the signal would have. While a
// process group is registered, the first signal only sends it SIGTERM and
// leaves the rest to RunSupervised (process.h), which gives it its grace
// and then ends the run so; a second signal kills the group outright and
// ends the run at once (on Windows the archiver's job is ended at once). A
// signal the caller chose to ignore (nohup) stays ignored. Calling it again only changes the terminal setting.
void InstallSignalCleanup(SignalTerminal terminal);

// From now on a signal that ends the run also writes, after its clean-up,
// the last line of a scheduled run's log to standard output (ExitLine, with
// LogLineEnd): "quorvane: exit code 143: stopped by SIGTERM", the code the
// shell shows for a process the signal ended. A closed output loses the
// line; the process still ends by the signal.
void WriteExitLineOnSignal();

// The slot of a path that could not be registered; forgetting it does
// nothing.
inline constexpr int kNoRemovalSlot = -1;

// Registers a host path to remove when a signal ends the run. Returns the
// slot to forget it by, or kNoRemovalSlot when the path is empty or too
// long or every slot is in use (the file is then left behind, as before
// this registry existed).
int RemoveOnSignal(std::string_view host_path);
// The file was removed or is now meant to stay; a signal no longer touches
// it. A slot that was never handed out is ignored.
void ForgetRemoveOnSignal(int slot);

// The process group of a running child (the archiver and everything it
// started); 0 when none runs. The handler stops it as InstallSignalCleanup
// says.
void KillGroupOnSignal(long process_group);

// Keeps SIGINT, SIGTERM and SIGHUP waiting for its lifetime, so that a step
// and its registration happen together: a flag made but not yet registered,
// or forgotten but not yet removed, is never left by a signal in between.
// A signal that came meanwhile is handled when the guard goes. Guards nest.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  int already_held_ = 0;  // which of the three were held before (one bit each)
};

// Holds one RemoveOnSignal registration for its lifetime.
class ScopedRemoveOnSignal {
 public:
  explicit ScopedRemoveOnSignal(std::string_view host_path) : slot_(RemoveOnSignal(host_path)) {}
  ~ScopedRemoveOnSignal() { ForgetRemoveOnSignal(slot_); }
  ScopedRemoveOnSignal(const ScopedRemoveOnSignal&) = delete;
  ScopedRemoveOnSignal& operator=(const ScopedRemoveOnSignal&) = delete;

 private:
  int slot_;
};

}  // namespace quorvane::host
