// The archiver in the real program under its time limit and stopped by a
// signal to the run: one that never ends is stopped with everything it
// started, given the grace to remove its temporary file first (a second
// signal allows none), what it prints reaches the log only up to a bound,
// and the test library that makes sleeps instant never reaches it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "dos/host_programs.h"
#include "fakes/fakes.h"
#include "outbound/real_hub.h"
#include "util/product.h"

namespace quorvane::testing {
namespace {

class ArchiverLimitTest : public ::testing::Test {
 protected:
  void SetUpHub(const std::string& my_node, const std::string& archive_line) {
    std::string name = my_node;
    std::replace(name.begin(), name.end(), '/', '-');
    report = name + "." + DayOfYearDigits();
    archive = name + ".A" + DayOfYearDigits().substr(1);
    real.Control({"ZONE 2", "MYNETNODE " + my_node, archive_line, "250-12.QVL"});
  }
  // Runs with a limit of one second; the run must end well within the bound.
  Ending RunWithLimit(std::vector<std::string> env = {}) {
    env.push_back("QUORVANE_ARCHIVE_SECONDS=1");
    return WaitForEnding(real.Start(env), 30);
  }
  // What a stopped archiver leaves: the box says so, the log is bounded,
  // no batch file and no archive are left, and the exit code warns.
  void ExpectStopped(const Ending& ended) {
    ASSERT_TRUE(ended.in_time && !ended.signaled) << real.Log().substr(0, 2000);
    EXPECT_EQ(ended.value, 1);
    const std::string log = real.Log();
    EXPECT_NE(log.find(report + " was NOT archived: the archiver did not finish"), std::string::npos)
        << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_FALSE(real.hub.Exists("FLATOUT.BAT"));
    EXPECT_FALSE(real.hub.Exists(archive));
  }
  void ExpectBoundedLog() {
    const std::string log = real.Log();
    // The archiver's first 64 KiB, one line for the rest, the final screen,
    // and the log's first and last lines.
    constexpr std::size_t kFinalScreenAtMost = 25 * 81 * 3;
    constexpr std::size_t kRunLogLinesAtMost = 2 * 300;
    EXPECT_LE(log.size(), kChildOutputLimit + kFinalScreenAtMost + kRunLogLinesAtMost);
    const std::size_t note = log.find(" more bytes of the program's output were left out\n");
    ASSERT_NE(note, std::string::npos);
    const std::size_t start = log.rfind("\nquorvane: ", note);
    ASSERT_NE(start, std::string::npos);
    EXPECT_GT(std::stoll(log.substr(start + 11)), 0);
  }
  RealHub real;
  std::string report;
  std::string archive;
};

TEST_F(ArchiverLimitTest, ArchiverPrintingForEverIsStoppedWithItsLogBounded) {
  SetUpHub("250/10", "ARCHIVE PACKER A");
  real.StandIn("packer",
               RecordInLog(real, "$$", "archiver.pids") + "\nwhile :; do echo '  Truncate to 250-10.04 (y/n)?'; done");
  ExpectStopped(RunWithLimit());
  ExpectBoundedLog();
  const std::string log = real.Log();
  EXPECT_EQ(log.rfind(std::string("quorvane ") + kRelease + ": ", 0), 0u) << "the line that names the run comes first";
  const std::string question = "  Truncate to 250-10.04 (y/n)?\n";
  EXPECT_EQ(log.compare(log.find('\n') + 1, question.size(), question), 0) << "the archiver's output comes next";
  const std::vector<long long> pids = real.Numbers("archiver.pids", 0);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pids[0]); }, 10));
}

// The case that made nights hang: arc asks about a member name over 12
// characters, and at the end of its input asks again for ever.
TEST_F(ArchiverLimitTest, ArcAskingAboutALongNameIsStopped) {
  ASSERT_FALSE(FindTool("arc").empty())
      << "arc is not installed: this test needs the real archiver (apt-get install arc)";
  SetUpHub("5020/1234", "ARCHIVE ARC A");
  ExpectStopped(RunWithLimit());
  ExpectBoundedLog();
  EXPECT_NE(real.Log().find("(y/n)?"), std::string::npos) << "arc's question reached the log";
}

TEST_F(ArchiverLimitTest, SleepingArchiverSleepsForRealUnderTheInstantSleepLibrary) {
  std::vector<std::string> env = PreloadEnvironment(QUORVANE_INSTANT_SLEEP);
  env.push_back("QUORVANE_SLEEP_LOG=" + real.logs.PathOf("sleeps.log"));
  // The library does make a sleep instant in the program it is loaded into.
  const std::string sleep = FindTool("sleep");
  ASSERT_FALSE(sleep.empty()) << "sleep is not installed (coreutils)";
  const Ending direct =
      WaitForEnding(StartProcess({sleep, "5"}, real.logs.path(), real.logs.PathOf("direct.out"), env), 3);
  ASSERT_TRUE(direct.in_time && direct.value == 0) << "the instant-sleep library did not work";
  ASSERT_EQ(real.logs.Read("sleeps.log"), "5.000000000\n");
  real.logs.Write("sleeps.log", "");

  SetUpHub("250/10", "ARCHIVE PACKER A");
  // Had the library reached it, it would make the archive at once.
  real.StandIn("packer", "sleep 5 & " + RecordInLog(real, "$$ $!", "archiver.pids") + "; wait; : > \"$2\"");
  ExpectStopped(RunWithLimit(env));
  EXPECT_EQ(real.logs.Read("sleeps.log"), "") << "no sleep of the run or its children was made instant";
  for (long long pid : real.Numbers("archiver.pids", 0)) {
    EXPECT_TRUE(WaitUntil([pid] { return ProcessGone(pid); }, 10)) << pid;
  }
}

// A stand-in for zip: it makes its temporary file zi<pid> in the hub, notes
// its process, and removes the file when SIGTERM comes, saying so, after
// the given pause (within the grace).
std::string CleaningArchiver(const RealHub& real, const std::string& pause = "0") {
  return "tmp=zi$$; : > \"$tmp\"; trap 'echo term > \"" + real.logs.PathOf("term.seen") + "\"; sleep " + pause +
         "; rm -f \"$tmp\"; echo \"zip error: Interrupted (aborting)\"; exit 1' TERM\n" +
         RecordInLog(real, "$$", "archiver.pids") + "\nwhile :; do sleep 1; done";
}

// The zip temporaries in the hub.
std::vector<std::string> Temporaries(const RealHub& real) {
  std::vector<std::string> found;
  for (const auto& [name, bytes] : real.Snapshot()) {
    if (name.rfind("zi", 0) == 0) found.push_back(name);
  }
  return found;
}

TEST_F(ArchiverLimitTest, ArchiverStoppedAtTheLimitRemovesItsTemporaryFile) {
  SetUpHub("250/10", "ARCHIVE PACKER A");
  real.StandIn("packer", CleaningArchiver(real));
  ExpectStopped(RunWithLimit());
  EXPECT_EQ(Temporaries(real), std::vector<std::string>{}) << real.Log();
  EXPECT_NE(real.Log().find("zip error: Interrupted (aborting)\n"), std::string::npos)
      << "what it said while it cleaned up reached the log: " << real.Log();
  const std::vector<long long> pids = real.Numbers("archiver.pids", 0);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pids[0]); }, 10));
}

const struct {
  int number;
  const char* name;
} kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

TEST_F(ArchiverLimitTest, SignalToTheRunLetsTheArchiverRemoveItsTemporaryFile) {
  for (const auto& signal : kStopSignals) {
    SCOPED_TRACE(signal.name);
    SetUpHub("250/10", "ARCHIVE PACKER A");
    real.StandIn("packer", CleaningArchiver(real, "1"));
    std::filesystem::remove(real.logs.PathOf("archiver.pids"));
    const pid_t pid = real.Start({"QUORVANE_ARCHIVE_SECONDS=120"});
    const std::vector<long long> pids = real.Numbers("archiver.pids");
    ASSERT_EQ(pids.size(), 1u) << real.Log();
    ASSERT_EQ(Temporaries(real).size(), 1u) << "the archiver is at work";
    kill(pid, signal.number);
    const Ending ended = WaitForEnding(pid, 30);
    EXPECT_TRUE(ended.in_time && ended.signaled && ended.value == signal.number) << real.Log();
    EXPECT_EQ(Temporaries(real), std::vector<std::string>{}) << "the archiver had its grace: " << real.Log();
    EXPECT_NE(real.Log().find("zip error: Interrupted (aborting)\n"), std::string::npos) << real.Log();
    EXPECT_FALSE(real.hub.Exists("FLATOUT.BAT"));
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pids[0]); }, 10));
  }
}

TEST_F(ArchiverLimitTest, SecondSignalToTheRunKillsTheArchiverAtOnce) {
  SetUpHub("250/10", "ARCHIVE PACKER A");
  // Its clean-up would take longer than the test waits for the run.
  real.StandIn("packer", CleaningArchiver(real, "60"));
  const pid_t pid = real.Start({"QUORVANE_ARCHIVE_SECONDS=120"});
  const std::vector<long long> pids = real.Numbers("archiver.pids");
  ASSERT_EQ(pids.size(), 1u) << real.Log();
  kill(pid, SIGTERM);
  ASSERT_TRUE(WaitUntil([&] { return real.logs.Exists("term.seen"); }, 10)) << "the archiver got the first SIGTERM";
  kill(pid, SIGINT);
  // Ended by the second signal, not by the first after the grace.
  const Ending ended = WaitForEnding(pid, 30);
  EXPECT_TRUE(ended.in_time && ended.signaled && ended.value == SIGINT) << real.Log();
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pids[0]); }, 10)) << "the archiver was killed with the run";
  EXPECT_EQ(Temporaries(real).size(), 1u) << "killed in the middle of its clean-up";
  EXPECT_FALSE(real.hub.Exists("FLATOUT.BAT"));
}

// Killed outright, the run can give the archiver nothing; qvcmd, told by the
// kernel, gives it the grace instead.
TEST_F(ArchiverLimitTest, QvcmdLetsTheArchiverCleanUpWhenTheRunIsKilledOutright) {
  SetUpHub("250/10", "ARCHIVE PACKER A");
  real.StandIn("packer", CleaningArchiver(real, "1"));
  const pid_t pid = real.Start({"QUORVANE_ARCHIVE_SECONDS=120"});
  const std::vector<long long> pids = real.Numbers("archiver.pids");
  ASSERT_EQ(pids.size(), 1u) << real.Log();
  kill(pid, SIGKILL);
  EXPECT_TRUE(WaitForEnding(pid, 10).in_time);
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pids[0]); }, 30)) << "the archiver outlived the run";
  EXPECT_TRUE(real.logs.Exists("term.seen")) << "qvcmd passed SIGTERM on";
  EXPECT_EQ(Temporaries(real), std::vector<std::string>{}) << "the archiver had its grace";
}

// Another command processor than qvcmd passes nothing on, but it still dies
// with a run killed outright, when no handler of the run can act.
TEST_F(ArchiverLimitTest, CommandProcessorDiesWithARunKilledOutright) {
  SetUpHub("250/10", "ARCHIVE PACKER A");
  real.StandIn("command.com", RecordInLog(real, "$$", "processor.pid") + "; exec sleep 60");
  const pid_t pid = real.Start({"COMSPEC=" + real.logs.PathOf("bin/command.com"), "QUORVANE_ARCHIVE_SECONDS=120"});
  const std::vector<long long> processor = real.Numbers("processor.pid");
  ASSERT_EQ(processor.size(), 1u) << real.Log();
  kill(pid, SIGKILL);
  const Ending ended = WaitForEnding(pid, 10);
  EXPECT_TRUE(ended.signaled && ended.value == SIGKILL);
  EXPECT_TRUE(WaitUntil([&] { return ProcessGone(processor[0]); }, 10)) << "the command processor outlived the run";
}

}  // namespace
}  // namespace quorvane::testing
