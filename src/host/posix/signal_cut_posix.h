// Files being written over in place that a signal ending the run cuts where
// the writing stopped, so that no old byte is left behind the new ones; for
// the POSIX file system.
#pragma once

namespace quorvane::host {

// Registers an open descriptor that is written in order from its start:
// a signal cuts its file at the descriptor's offset. Returns the slot to
// forget it by, or kNoRemovalSlot (host/signals.h) when every slot is used.
int CutOnSignal(int fd);
// Forgets a slot before its descriptor is closed; kNoRemovalSlot is ignored.
void ForgetCutOnSignal(int slot);

}  // namespace quorvane::host
