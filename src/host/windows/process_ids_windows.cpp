// Process numbers on Windows: GetCurrentProcessId, and OpenProcess to ask
// whether a number is in use.
#include <windows.h>

#include <limits>

#include "host/process_ids.h"
#include "host/windows/wide.h"

namespace quorvane::host {

long long CurrentProcessId() { return static_cast<long long>(GetCurrentProcessId()); }

long long LargestProcessId() { return static_cast<long long>(std::numeric_limits<DWORD>::max()); }

bool ProcessIsGone(long long process_id) {
  const OwnedHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(process_id)));
  // A process of another user refuses us: it is not gone.
  if (!process.valid()) return GetLastError() == ERROR_INVALID_PARAMETER;
  // An ended process lingers while someone holds a handle to it.
  return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace quorvane::host
