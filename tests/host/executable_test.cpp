// Finding the files installed beside the running program.
#include "host/executable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace quorvane::host {
namespace {

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The tests run from the build directory, where quorvane lies beside them;
// the host tells where we were loaded from, whatever name we were started
// by, and without one.
TEST(PathBesideExecutableTest, TheDirectoryWeWereLoadedFrom) {
  for (const char* argv0 : {static_cast<const char*>(nullptr), "", "quorvane_tests", "/nowhere/quorvane_tests"}) {
    const std::string beside = PathBesideExecutable("quorvane", argv0);
    EXPECT_TRUE(SameFile(beside, QUORVANE_BINARY)) << (argv0 != nullptr ? argv0 : "(null)") << ": " << beside;
  }
}

}  // namespace
}  // namespace quorvane::host
