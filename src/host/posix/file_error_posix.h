// The host error of an errno value, for the POSIX file system and its tests.
#pragma once

#include "host/file_system.h"

namespace quorvane::host {

FileError FileErrorFromErrno(int error_number);

}  // namespace quorvane::host
