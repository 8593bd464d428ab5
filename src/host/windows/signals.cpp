// What a Ctrl-C, a Ctrl-Break or a closed console must undo, on Windows:
// SetConsoleCtrlHandler, whose handler runs in a thread of its own. One
// critical section orders it with the run: SignalsHeld holds it, and the
// handler waits for it before it touches anything.
#include "host/signals.h"

#include <windows.h>

#include <array>
#include <string>

#include "host/terminal_io.h"
#include "host/windows/process_windows.h"
#include "host/windows/wide.h"
#include "util/run_log.h"

namespace quorvane::host {
namespace {

// Room for every file a run holds at one moment (a busy flag and the two
// temporary reports) with some to spare.
constexpr int kSlotCount = 8;
constexpr std::size_t kPathCapacity = 4096;
// How Windows ends a process on Ctrl-C when no handler of its own stops
// the event: STATUS_CONTROL_C_EXIT.
constexpr UINT kInterruptedExitCode = 0xC000013A;

struct Slot {
  bool used = false;
  std::wstring path;
};

// Made before main and never destroyed, so that the handler may still take
// it while the process ends.
struct CleanupState {
  CleanupState() { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::array<Slot, kSlotCount> slots;
  SignalTerminal terminal = SignalTerminal::kNone;
  HANDLE job = nullptr;
  bool installed = false;
  // The last line of a scheduled run's log for each console event handled,
  // by the event's number (WriteExitLineOnSignal); empty until then.
  std::array<std::string, CTRL_SHUTDOWN_EVENT + 1> exit_lines;
};

// The console events that end the run, as the operator knows them.
constexpr struct {
  DWORD event;
  const char* name;
} kExitEvents[] = {
    {CTRL_C_EVENT, "Ctrl-C"},
    {CTRL_BREAK_EVENT, "Ctrl-Break"},
    {CTRL_CLOSE_EVENT, "the console's closing"},
    {CTRL_LOGOFF_EVENT, "the user's logoff"},
    {CTRL_SHUTDOWN_EVENT, "the system's shutdown"},
};

CleanupState& State() {
  static CleanupState* const state = new CleanupState();
  return *state;
}

class Locked {
 public:
  Locked() { EnterCriticalSection(&State().lock); }
  ~Locked() { LeaveCriticalSection(&State().lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

void WriteToConsole(std::string_view bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

BOOL WINAPI Cleanup(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // Held to the end: the process goes while nothing else can make a file.
  EnterCriticalSection(&State().lock);
  CleanupState& state = State();
  if (state.job != nullptr) TerminateJobObject(state.job, kInterruptedExitCode);
  for (const Slot& slot : state.slots) {
    if (slot.used) DeleteFileW(slot.path.c_str());
  }
  if (state.terminal != SignalTerminal::kNone) {
    // The renderer's own restore, then the cursor below the text window.
    WriteToConsole(TerminalRestore(state.terminal == SignalTerminal::kColor));
    WriteToConsole(kCursorBelowWindow);
  }
  if (event < state.exit_lines.size()) WriteToConsole(state.exit_lines[event]);
  ExitProcess(kInterruptedExitCode);
}

}  // namespace

void InstallSignalCleanup(SignalTerminal terminal) {
  const Locked hold;
  State().terminal = terminal;
  if (State().installed) return;
  State().installed = true;
  SetConsoleCtrlHandler(Cleanup, TRUE);
}

void WriteExitLineOnSignal() {
  const Locked hold;
  for (const auto& [event, name] : kExitEvents) {
    // The code as cmd's ERRORLEVEL and PowerShell's $LASTEXITCODE show it.
    State().exit_lines[event] =
        ExitLine(static_cast<int>(kInterruptedExitCode), {ExitReason(ExitCause::kStoppedBySignal, name)}) +
        std::string(LogLineEnd());
  }
}

int RemoveOnSignal(std::string_view host_path) {
  if (host_path.empty() || host_path.size() >= kPathCapacity) return kNoRemovalSlot;
  const Locked hold;
  for (int index = 0; index < kSlotCount; ++index) {
    Slot& slot = State().slots[static_cast<std::size_t>(index)];
    if (slot.used) continue;
    slot.path = WidePath(host_path);
    slot.used = true;
    return index;
  }
  return kNoRemovalSlot;
}

void ForgetRemoveOnSignal(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  const Locked hold;
  State().slots[static_cast<std::size_t>(slot)].used = false;
}

// Windows has process groups only for console events; the archiver's
// processes are held by a job (KillJobOnSignal) instead.
void KillGroupOnSignal(long /*process_group*/) {}

void KillJobOnSignal(HANDLE job) {
  const Locked hold;
  State().job = job;
}

SignalsHeld::SignalsHeld() { EnterCriticalSection(&State().lock); }

SignalsHeld::~SignalsHeld() { LeaveCriticalSection(&State().lock); }

}  // namespace quorvane::host
