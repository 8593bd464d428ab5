// The host's error numbers by the DOS names the operator sees.
#include "host/posix/file_error_posix.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quorvane::host {
namespace {

TEST(FileErrorPosixTest, HostErrorsByDosName) {
  struct Case {
    int error_number;
    DosError expected;
  } cases[] = {
      {ENOENT, DosError::kFileNotFound}, {ENOTDIR, DosError::kPathNotFound},     {ENOSPC, DosError::kDiskFull},
      {EDQUOT, DosError::kDiskFull},     {EACCES, DosError::kAccessError},       {EPERM, DosError::kAccessError},
      {EROFS, DosError::kAccessError},   {ENAMETOOLONG, DosError::kBadFileName}, {EISDIR, DosError::kAccessError},
      {EEXIST, DosError::kAccessError},  {ENOMEM, DosError::kOutOfMemory},       {EIO, DosError::kAccessError},
      {ELOOP, DosError::kAccessError},   {EINVAL, DosError::kBadFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToDosError(FileErrorFromErrno(c.error_number), DosError::kFileNotFound), c.expected) << c.error_number;
  }
  // In the table a fixed kFileNotFound would pass as well; a different second argument shows that
  // the caller's value is what comes back.
  EXPECT_EQ(ToDosError(FileErrorFromErrno(ENOENT), DosError::kPathNotFound), DosError::kPathNotFound)
      << "a missing name means what the caller says";
}

}  // namespace
}  // namespace quorvane::host
