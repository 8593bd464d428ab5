// A run whose switch to the hub directory's owner failed stops at start-up
// with "Permission denied" and touches nothing (real switches of a root run:
// root_run_binary_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "host/users.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

class RunUserSwitchTest : public RunFixture {};

TEST_F(RunUserSwitchTest, AFailedSwitchStopsTheRunBeforeAnyFile) {
  scratch.Write("CRUISE.CTL", DosLines({"MYNETNODE 250/10", "250-12.QVL"}));
  scratch.Write("250-12.QVL", DosLines({"ECHO 250/12 13"}));
  const std::vector<std::string> before = host::RealFileSystem().ListDirectory(scratch.path());
  RunContext context = ContextWith(screen, errors);
  context.user_switch = host::UserSwitch{host::UserSwitch::Outcome::kFailed, "ftn",
                                         "cannot act as user ftn, the hub directory's owner: setuid: Operation not "
                                         "permitted"};
  quorvane::Run failed(std::move(context));
  EXPECT_EQ(failed.Execute(), DosErrorExitCode(DosError::kPermissionDenied));
  EXPECT_EQ(ScreenRow(1), "Permission denied") << "the screen shows the error's name alone";
  EXPECT_EQ(errors.str(),
            "quorvane: Permission denied (cannot act as user ftn, the hub directory's owner: setuid: Operation not "
            "permitted)\n");
  EXPECT_EQ(host::RealFileSystem().ListDirectory(scratch.path()), before) << "no lock, work file or junkyard";

  // A switch that was made, or none, lets the run go on.
  for (const host::UserSwitch::Outcome outcome :
       {host::UserSwitch::Outcome::kSwitched, host::UserSwitch::Outcome::kNone}) {
    errors.str("");
    RunContext going_on = ContextWith(screen, errors);
    going_on.user_switch = host::UserSwitch{outcome, "ftn", {}};
    EXPECT_EQ(quorvane::Run(std::move(going_on)).Execute(), 0) << errors.str();
    EXPECT_TRUE(scratch.Exists("250-10.066"));
  }
}

}  // namespace
}  // namespace quorvane::testing
