// The errors that stop a run, with their DOS names and exit codes.
#include "util/dos_error.h"

namespace quorvane {

// Maps each DosError to its display name and its process exit code, and builds the exception that
// carries one. RunError passes the name and subject through Describe to form its what() text, and
// keeps both parts for the accessors. A new enumerator needs a case in both switches and an entry
// in kDosErrors.
std::string_view DosErrorName(DosError error) {
  switch (error) {
    case DosError::kFileNotFound:
      return "File not found";
    case DosError::kPathNotFound:
      return "Path not found";
    case DosError::kAccessError:
      return "Path/File access error";
    case DosError::kBadFileName:
      return "Bad file name";
    case DosError::kFileAlreadyOpen:
      return "File already open";
    case DosError::kInputPastEnd:
      return "Input past end of file";
    case DosError::kDiskFull:
      return "Disk full";
    case DosError::kIllegalFunctionCall:
      return "Illegal function call";
    case DosError::kOutOfMemory:
      return "Out of memory";
    case DosError::kPermissionDenied:
      return "Permission denied";
    case DosError::kInternalError:
      return "Internal error";
  }
  // Reached only by a value outside the enumerators.
  return "Unknown error";
}

// The codes are the BASIC run-time error numbers of the same names, which DOS
// hub operators know from their other tools.
int DosErrorExitCode(DosError error) {
  switch (error) {
    case DosError::kFileNotFound:
      return 53;
    case DosError::kPathNotFound:
      return 76;
    case DosError::kAccessError:
      return 75;
    case DosError::kBadFileName:
      return 64;
    case DosError::kFileAlreadyOpen:
      return 55;
    case DosError::kInputPastEnd:
      return 62;
    case DosError::kDiskFull:
      return 61;
    case DosError::kIllegalFunctionCall:
      return 5;
    case DosError::kOutOfMemory:
      return 7;
    case DosError::kPermissionDenied:
      return 70;
    case DosError::kInternalError:
      return 51;
  }
  // This fallback equals kIncompleteRunExitCode, so an error without its own case could not be
  // told from an incomplete run.
  return 1;
}

// An empty subject leaves the bare name, without a dangling colon.
static std::string Describe(DosError error, const std::string& subject) {
  std::string text(DosErrorName(error));
  if (!subject.empty()) text += ": " + subject;
  return text;
}

RunError::RunError(DosError error, std::string subject, std::string reason)
    : std::runtime_error(Describe(error, subject)),
      error_(error),
      subject_(std::move(subject)),
      reason_(std::move(reason)) {}

}  // namespace quorvane
