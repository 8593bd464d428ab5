// The stop of the archiver's group that a signal ending the run begins and
// RunSupervised completes, on POSIX: SIGTERM first, the grace, then the
// run ends as the signal would have.
#pragma once

namespace quorvane::host {

// Sends the group registered by KillGroupOnSignal SIGTERM, once: a second
// call, or a signal after the call, sends nothing more. Nothing without a
// registered group.
void TerminateRegisteredGroup();

// The signal that asked the run to end while a group was registered; 0
// when none came. The handler sent the group SIGTERM and left the rest to
// the caller; a second signal meanwhile kills the group and ends the run at
// once, in the handler.
int PendingStopSignal();

// Ends the run as the pending signal would have, with the clean-up of
// signals.h; for a caller that has stopped the group and unregistered it.
[[noreturn]] void EndByPendingSignal();

}  // namespace quorvane::host
