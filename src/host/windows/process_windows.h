// The Windows host's clean-up on a console event: the job of the running
// archiver, which the event handler ends (signals_windows.cpp keeps it).
#pragma once

#include <windows.h>

namespace quorvane::host {

// The job object that holds the archiver and all it started; null when
// none runs. A Ctrl-C or a closed console ends every process in it.
void KillJobOnSignal(HANDLE job);

}  // namespace quorvane::host
