// One run at a time in a hub directory: a second run stops at once, touching
// nothing, and names the lock and its holder; the lock dies with its holder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "fakes/fakes.h"
#include "outbound/real_hub.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

class HubLockTest : public RunFixture {};

// Does something once, while a run is reading its feeds: the run has taken
// the hub lock and created its files, and written no report yet.
class WhileReadingFeeds : public ScreenObserver {
 public:
  explicit WhileReadingFeeds(std::function<void()> action) : action_(std::move(action)) {}
  void ScreenChanged(const TextScreen& screen) override {
    if (!done_ && screen.RowText(2).find("Attempting Read") != std::string::npos) {
      done_ = true;
      action_();
    }
  }
  void ScreenSettled(const TextScreen&) override {}

 private:
  std::function<void()> action_;
  bool done_ = false;
};

TEST_F(HubLockTest, SecondRunInTheSameDirectoryStopsBeforeWritingAnything) {
  scratch.Write("CRUISE.CTL", DosLines({"MYNETNODE 250/10", "250-12.QVL"}));
  scratch.Write("250-12.QVL", DosLines({"ECHO 250/12 13"}));
  const std::string stop =
      "Permission denied: QUORVANE.LCK is held by another run, process " + std::to_string(getpid());

  // The second run has a screen and an error stream of its own.
  WhileReadingFeeds second_run([&] {
    EXPECT_EQ(scratch.Read("QUORVANE.LCK"), std::to_string(getpid()) + "\n") << "the holder's number";
    const std::string junkyard = scratch.Read("JUNKYARD.QVL");
    TextScreen second_screen;
    std::ostringstream second_errors;
    EXPECT_EQ(quorvane::Run(ContextWith(second_screen, second_errors)).Execute(),
              DosErrorExitCode(DosError::kPermissionDenied));
    EXPECT_EQ(DosErrorExitCode(DosError::kPermissionDenied), 70);
    EXPECT_EQ(second_errors.str(), "quorvane: " + stop + "\n");
    std::string row1 = second_screen.RowText(1);
    row1.erase(row1.find_last_not_of(' ') + 1);
    EXPECT_EQ(row1, stop);
    EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), junkyard) << "the first run's junkyard is left as it was";
    EXPECT_FALSE(scratch.Exists("250-10.066"));
  });
  screen.SetObserver(&second_run);
  quorvane::Run& first = MakeRun();
  EXPECT_EQ(first.Execute(), 0) << errors.str();
  screen.SetObserver(nullptr);
  EXPECT_TRUE(scratch.Exists("250-10.066")) << "the first run went on";
  EXPECT_NE(scratch.Read("JUNKYARD.QVL").find("Lines towed to the junkyard from 250/12's file"), std::string::npos)
      << "the first run's junkyard is whole";

  // Once the first run has gone, the next one works.
  run.reset();
  std::remove(scratch.PathOf("250-10.066").c_str());
  errors.str("");
  EXPECT_EQ(ExecuteRun(), 0) << errors.str();
  EXPECT_TRUE(scratch.Exists("250-10.066"));
}

TEST_F(HubLockTest, LockFileInOtherLettersIsUsedAndTheControlFileComesFirst) {
  // A missing control file stops the run before the lock is even looked at.
  EXPECT_EQ(ExecuteRun(), DosErrorExitCode(DosError::kFileNotFound));
  EXPECT_FALSE(scratch.Exists("QUORVANE.LCK"));

  scratch.Write("CRUISE.CTL", "");
  scratch.Write("quorvane.lck", "1\n");
  EXPECT_EQ(ExecuteRun(), 0) << errors.str();
  EXPECT_EQ(scratch.Read("quorvane.lck"), std::to_string(getpid()) + "\n");
  EXPECT_FALSE(scratch.Exists("QUORVANE.LCK")) << "no second lock file beside it";
}

TEST_F(HubLockTest, LockFileThatIsNoOrdinaryFileStopsTheRun) {
  scratch.Write("CRUISE.CTL", "");
  ASSERT_EQ(mkfifo(scratch.PathOf("QUORVANE.LCK").c_str(), 0644), 0);
  EXPECT_EQ(ExecuteRun(), DosErrorExitCode(DosError::kAccessError)) << "never blocks on a FIFO";
  EXPECT_EQ(errors.str(), "quorvane: Path/File access error: QUORVANE.LCK is not an ordinary file\n");
  EXPECT_FALSE(scratch.Exists("MASTER.QVL"));
}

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
