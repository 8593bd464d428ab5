// Process numbers as the host gives them: ours, and whether another one is
// still running (for the holder named in a lock file or a busy flag).
#pragma once

namespace quorvane::host {

// This process's number.
long long CurrentProcessId();

// The largest number the host can give a process.
long long LargestProcessId();

// Whether the host says that no process has that number now, for a number
// from 1 to LargestProcessId(); a process of another user still exists.
bool ProcessIsGone(long long process_id);

}  // namespace quorvane::host
