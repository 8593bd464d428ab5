// One run at a time in a hub directory, with real runs: a second run stops
// at once while the first waits in its archiver, and the lock and the
// archiver die with a holder killed outright.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "outbound/real_hub.h"

namespace quorvane::testing {
namespace {

// Real runs: the first one is held in its archiver (a stand-in that sleeps)
// while the second one starts.
class HubLockBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    real.Control({"ZONE 2", "MYNETNODE 250/10", "ARCHIVE PACKER A", "250-12.QVL"});
    // Its own number, qvcmd's, and that of a child of its own.
    real.StandIn("packer", "sleep 60 & " + RecordInLog(real, "$$ $PPID $!", "archiver.pids") + "; wait");
  }
  // Starts the first run and waits until its archiver runs; the numbers of
  // the archiver, qvcmd and the archiver's child.
  std::vector<long long> StartHeldRun() {
    first = real.Start({"QUORVANE_ARCHIVE_SECONDS=120"}, "first.out");
    std::vector<long long> pids = real.Numbers("archiver.pids");
    EXPECT_EQ(pids.size(), 3u) << real.Log("first.out");
    return pids;
  }
  void ExpectAllGone(const std::vector<long long>& pids) {
    for (long long pid : pids) {
      EXPECT_TRUE(WaitUntil([pid] { return ProcessGone(pid); }, 10)) << "process " << pid << " still runs";
    }
  }
  RealHub real;
  pid_t first = -1;
};

TEST_F(HubLockBinaryTest, SecondRunExits70AtOnceAndTouchesNothing) {
  const std::vector<long long> archiver = StartHeldRun();
  ASSERT_EQ(archiver.size(), 3u);
  const auto before = real.Snapshot();
  ASSERT_EQ(before.count("MASTER.QVL"), 1u);
  ASSERT_EQ(before.count("JUNKYARD.QVL"), 1u);
  EXPECT_EQ(before.at("QUORVANE.LCK"), std::to_string(first) + "\n");

  const Ending second = WaitForEnding(real.Start({}, "second.out"), 10);
  ASSERT_TRUE(second.in_time) << "the second run must not wait for the first";
  EXPECT_FALSE(second.signaled);
  EXPECT_EQ(second.value, 70) << real.Log("second.out");
  EXPECT_NE(real.Log("second.out")
                .find("quorvane: Permission denied: QUORVANE.LCK is held by another run, process " +
                      std::to_string(first) + "\n"),
            std::string::npos)
      << real.Log("second.out");
  EXPECT_EQ(real.Snapshot(), before) << "no file of the first run was touched";

  // A signal to the first run ends its archiver's whole group and takes
  // FLATOUT.BAT away.
  kill(first, SIGTERM);
  const Ending ended = WaitForEnding(first, 10);
  EXPECT_TRUE(ended.signaled && ended.value == SIGTERM) << real.Log("first.out");
  ExpectAllGone(archiver);
  EXPECT_FALSE(real.hub.Exists("FLATOUT.BAT"));
  EXPECT_TRUE(real.hub.Exists("QUORVANE.LCK")) << "the lock file stays";
}

TEST_F(HubLockBinaryTest, LockAndArchiverDieWithAHolderKilledOutright) {
  const std::vector<long long> archiver = StartHeldRun();
  ASSERT_EQ(archiver.size(), 3u);
  kill(first, SIGKILL);
  const Ending ended = WaitForEnding(first, 10);
  EXPECT_TRUE(ended.signaled && ended.value == SIGKILL);
  // No handler of quorvane's ran: qvcmd and the archiver, and the
  // archiver's own child, still go.
  ExpectAllGone(archiver);

  real.Control({"ZONE 2", "MYNETNODE 250/10", "250-12.QVL"});
  const Ending next = WaitForEnding(real.Start({}, "next.out"), 30);
  EXPECT_TRUE(next.in_time && !next.signaled && next.value == 0) << real.Log("next.out");
  EXPECT_EQ(real.hub.Read("QUORVANE.LCK").find(std::to_string(first)), std::string::npos) << "a new holder";
}

}  // namespace
}  // namespace quorvane::testing
