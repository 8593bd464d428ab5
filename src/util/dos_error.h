// The errors that stop a run, with their DOS names and exit codes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvane {

enum class DosError {
  kFileNotFound,
  kPathNotFound,
  kAccessError,
  kBadFileName,
  kFileAlreadyOpen,
  kInputPastEnd,
  kDiskFull,
  kIllegalFunctionCall,
  kOutOfMemory,
  kPermissionDenied,  // another run holds the hub directory, or a root run cannot act as its owner
  kInternalError,     // a fault of the program itself, never of its input
};

// Every error, in the order above: the usage text and the manual list the
// exit code of each.
inline constexpr DosError kDosErrors[] = {
    DosError::kFileNotFound,    DosError::kPathNotFound,     DosError::kAccessError,   DosError::kBadFileName,
    DosError::kFileAlreadyOpen, DosError::kInputPastEnd,     DosError::kDiskFull,      DosError::kIllegalFunctionCall,
    DosError::kOutOfMemory,     DosError::kPermissionDenied, DosError::kInternalError,
};

// The exit codes of a run that reached its end: everything asked of it done,
// or the attach or the archive not made (the screen says why). Neither is
// the code of any error above.
inline constexpr int kCompleteRunExitCode = 0;
inline constexpr int kIncompleteRunExitCode = 1;

// The error's name as the operator sees it, such as "File not found".
std::string_view DosErrorName(DosError error);

// The exit code of a run stopped by the error; distinct per error and never 0.
int DosErrorExitCode(DosError error);

// Thrown by the file, string and environment operations when the run cannot
// go on; only the run itself catches it, reports it once and ends the run.
class RunError : public std::runtime_error {
 public:
  // reason: what the host says of it, for standard error only (who owns a
  // refused file, which step of a user switch failed); may be empty.
  RunError(DosError error, std::string subject, std::string reason = {});

  DosError error() const { return error_; }
  // The file or operation the error concerns (may be empty).
  const std::string& subject() const { return subject_; }
  const std::string& reason() const { return reason_; }

 private:
  DosError error_;
  std::string subject_;
  std::string reason_;
};

}  // namespace quorvane
