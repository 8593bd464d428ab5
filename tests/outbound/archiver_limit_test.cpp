// The archiver in the real program under its time limit: one that never
// ends is stopped with everything it started, what it prints reaches the log
// only up to a bound, and the test library that makes sleeps instant never
// reaches it.
#include <gtest/gtest.h>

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
  EXPECT_EQ(log.rfind(std::string("quorvane ") + kVersion + ": ", 0), 0u) << "the line that names the run comes first";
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
