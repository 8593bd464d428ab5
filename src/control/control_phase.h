// The control-file reading phase.
#pragma once

#include "control/control_file.h"
#include "host/clock.h"
#include "dos/dos_files.h"
#include "dos/text_files.h"

namespace quorvane {

// Reads the control file to its end, line by line (see ControlFileReader),
// and returns what it gave; the entries for lines it cannot use go to the
// junkyard. The control file stays open.
ControlFile ReadControlFile(TextInputFile& control_file, const DosFiles& files, Clock& clock, TextOutputFile& junkyard);

}  // namespace quorvane
