// The names and exit codes of the errors that stop a run.
#include "util/dos_error.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

namespace quorvane {
namespace {

TEST(DosErrorTest, NamesAndExitCodes) {
  struct Case {
    DosError error;
    const char* name;
    int exit_code;
  } cases[] = {
      {DosError::kFileNotFound, "File not found", 53},
      {DosError::kPathNotFound, "Path not found", 76},
      {DosError::kAccessError, "Path/File access error", 75},
      {DosError::kBadFileName, "Bad file name", 64},
      {DosError::kFileAlreadyOpen, "File already open", 55},
      {DosError::kInputPastEnd, "Input past end of file", 62},
      {DosError::kDiskFull, "Disk full", 61},
      {DosError::kIllegalFunctionCall, "Illegal function call", 5},
      {DosError::kOutOfMemory, "Out of memory", 7},
      {DosError::kPermissionDenied, "Permission denied", 70},
      {DosError::kInternalError, "Internal error", 51},
  };
  std::set<int> codes;
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorName(c.error), c.name);
    EXPECT_EQ(DosErrorExitCode(c.error), c.exit_code) << c.name;
    EXPECT_TRUE(codes.insert(c.exit_code).second) << c.name << ": exit code used twice";
  }
  EXPECT_EQ(codes.count(0), 0u) << "a stopped run never exits with 0";
}

TEST(DosErrorTest, TheListHoldsEveryError) {
  // The enumerators count up from 0, so the list holds them all exactly
  // when it holds 0 to N-1 in order and N is no error.
  for (std::size_t i = 0; i < std::size(kDosErrors); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kDosErrors[i]), i) << DosErrorName(kDosErrors[i]);
    EXPECT_NE(DosErrorName(kDosErrors[i]), "Unknown error");
  }
  EXPECT_EQ(DosErrorName(static_cast<DosError>(std::size(kDosErrors))), "Unknown error")
      << "an error that kDosErrors lacks: the usage text and the manual would not list it";
}

TEST(DosErrorTest, RunErrorNamesItsSubject) {
  EXPECT_STREQ(RunError(DosError::kDiskFull, "MASTER.QVL").what(), "Disk full: MASTER.QVL");
  EXPECT_STREQ(RunError(DosError::kBadFileName, "").what(), "Bad file name");
}

}  // namespace
}  // namespace quorvane
