// One run at a time in a hub directory: a second run stops at once, touching
// nothing, and names the lock and its holder (real runs and a holder killed
// outright: hub_lock_binary_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>

#include "fakes/fakes.h"
#include "host/process_ids.h"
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
      "Permission denied: QUORVANE.LCK is held by another run, process " + std::to_string(host::CurrentProcessId());

  // The second run has a screen and an error stream of its own.
  WhileReadingFeeds second_run([&] {
    EXPECT_EQ(scratch.Read("QUORVANE.LCK"), std::to_string(host::CurrentProcessId()) + "\n") << "the holder's number";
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
  EXPECT_EQ(ExecuteRun(), kIncompleteRunExitCode) << "no report file: " << errors.str();
  EXPECT_EQ(scratch.Read("quorvane.lck"), std::to_string(host::CurrentProcessId()) + "\n");
  EXPECT_FALSE(scratch.Exists("QUORVANE.LCK")) << "no second lock file beside it";
}

// FIFOs are POSIX's.
#ifndef _WIN32
TEST_F(HubLockTest, LockFileThatIsNoOrdinaryFileStopsTheRun) {
  scratch.Write("CRUISE.CTL", "");
  ASSERT_EQ(mkfifo(scratch.PathOf("QUORVANE.LCK").c_str(), 0644), 0);
  EXPECT_EQ(ExecuteRun(), DosErrorExitCode(DosError::kAccessError)) << "never blocks on a FIFO";
  EXPECT_EQ(errors.str(), "quorvane: Path/File access error: QUORVANE.LCK is not an ordinary file\n");
  EXPECT_FALSE(scratch.Exists("MASTER.QVL"));
}
#endif  // _WIN32

}  // namespace
}  // namespace quorvane::testing
