// The real program and the mailer's busy flag: a signal while the run holds
// the flag removes it, a signal while the mailer holds it leaves it, a flag
// an earlier run of ours left is removed, and a run that could not attach or
// archive tells cron so by its exit code. Output goes to a file, as under
// cron.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "fakes/fakes.h"
#include "outbound/real_hub.h"

namespace quorvane::testing {
namespace {

const std::vector<std::string> kUplinkHub = {
    "ZONE 2", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND OUTBOUND", "250-12.QVL",
};
const char kQueued[] = "~C:\\HUB\\SENT.QVL\r\n";

// The bytes of a file, empty when there is none.
std::string ReadFileOrEmpty(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SignalRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    real.Control(kUplinkHub);
    real.hub.MakeDirectory("OUTBOUND");
  }
  // Runs quorvane held at the given opening of the named file.
  pid_t StartStalled(const std::string& name, int count) {
    std::vector<std::string> env = PreloadEnvironment(QUORVANE_STALL_OPEN);
    env.push_back("QUORVANE_STALL_NAME=" + name);
    env.push_back("QUORVANE_STALL_COUNT=" + std::to_string(count));
    env.push_back("QUORVANE_STALL_LOG=" + real.logs.PathOf("stall.log"));
    return real.Start(env);
  }
  bool Stalled(const std::string& name) {
    return WaitUntil([&] { return real.logs.Read("stall.log") == name + "\n"; }, 30);
  }
  std::vector<std::string> Outbound() const {
    return host::RealFileSystem().ListDirectory(real.hub.PathOf("OUTBOUND"));
  }
  RealHub real;
};

const struct {
  int number;
  const char* name;
} kSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

TEST_F(SignalRunTest, SignalWhileTheRunHoldsTheFlagRemovesIt) {
  for (const auto& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    real.logs.Write("stall.log", "");
    real.hub.Write("OUTBOUND/00FA0001.FLO", kQueued);
    // Held just before the flow file is opened: the flag is ours then.
    const pid_t pid = StartStalled("00FA0001.FLO", 1);
    ASSERT_TRUE(Stalled("00FA0001.FLO")) << real.Log();
    EXPECT_EQ(real.hub.Read("OUTBOUND/00fa0001.bsy"), std::to_string(pid) + "\nquorvane\n");
    kill(pid, signal.number);
    const Ending ended = WaitForEnding(pid, 10);
    EXPECT_TRUE(ended.in_time && ended.signaled) << real.Log();
    EXPECT_EQ(ended.value, signal.number) << "ended by the signal, as the shell expects";
    EXPECT_EQ(Outbound(), std::vector<std::string>{"00FA0001.FLO"}) << "the flag is gone, nothing else was left";
    EXPECT_EQ(real.hub.Read("OUTBOUND/00FA0001.FLO"), kQueued);
    // The log still ends with the exit code, as the shell shows it, and why.
    const RunLog log = SplitRunLog(real.Log());
    EXPECT_EQ(FirstLogLineFault(log.first_line, real.hub.path(), "CRUISE.CTL"), "");
    EXPECT_EQ(log.last_line,
              "quorvane: exit code " + std::to_string(128 + signal.number) + ": stopped by " + signal.name);
    EXPECT_EQ(real.Log().back(), '\n');
  }
}

// A log that is a pipe whose reader has gone loses the last line, and the
// run still ends by the signal that stopped it, not by SIGPIPE.
TEST_F(SignalRunTest, SignalWithAClosedLogEndsTheRunByThatSignal) {
  const std::string fifo = real.logs.PathOf("log.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading first, so that the run's opening of it for writing
  // does not wait; the run must not inherit the reading end.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::vector<std::string> env = PreloadEnvironment(QUORVANE_STALL_OPEN);
  env.push_back("QUORVANE_STALL_NAME=00FA0001.FLO");
  env.push_back("QUORVANE_STALL_COUNT=1");
  env.push_back("QUORVANE_STALL_LOG=" + real.logs.PathOf("stall.log"));
  const pid_t pid = real.Start(env, "log.fifo");
  ASSERT_TRUE(Stalled("00FA0001.FLO"));
  close(reader);
  kill(pid, SIGTERM);
  const Ending ended = WaitForEnding(pid, 10);
  EXPECT_TRUE(ended.in_time && ended.signaled) << "ended by a signal";
  EXPECT_EQ(ended.value, SIGTERM) << "and not by SIGPIPE (" << SIGPIPE << ")";
  EXPECT_EQ(Outbound(), std::vector<std::string>{}) << "the flag is gone";
}

TEST_F(SignalRunTest, SignalWhileTheMailerHoldsTheFlagLeavesIt) {
  for (const auto& signal : kSignals) {
    SCOPED_TRACE(signal.name);
    real.logs.Write("stall.log", "");
    real.hub.Write("OUTBOUND/00fa0001.bsy", "4711\n");
    // Each round of the wait tries to create the flag (with signals held
    // for that moment) and then reads it: the fourth opening is the second
    // look at the mailer's flag, after a second of waiting.
    const pid_t pid = StartStalled("00fa0001.bsy", 4);
    ASSERT_TRUE(Stalled("00fa0001.bsy")) << real.Log();
    kill(pid, signal.number);
    const Ending ended = WaitForEnding(pid, 10);
    EXPECT_TRUE(ended.in_time && ended.signaled && ended.value == signal.number) << real.Log();
    EXPECT_EQ(real.hub.Read("OUTBOUND/00fa0001.bsy"), "4711\n") << "the mailer's flag is never ours to remove";
    EXPECT_EQ(Outbound(), std::vector<std::string>{"00fa0001.bsy"});
  }
}

TEST_F(SignalRunTest, StaleFlagOfOursIsRemovedAndTheAttachMade) {
  const long long gone = DeadProcessId();
  real.hub.Write("OUTBOUND/00fa0001.bsy", std::to_string(gone) + "\nquorvane\n");
  const Ending ended = WaitForEnding(real.Start(), 30);
  ASSERT_TRUE(ended.in_time && !ended.signaled) << real.Log();
  EXPECT_EQ(ended.value, 0) << real.Log();
  EXPECT_EQ(Outbound(), std::vector<std::string>{"00FA0001.FLO"});
  std::string directory = real.hub.path();
  std::replace(directory.begin(), directory.end(), '/', '\\');
  EXPECT_EQ(real.hub.Read("OUTBOUND/00FA0001.FLO"), "C:" + directory + "\\250-10.QVL\r\n");
  EXPECT_NE(real.Log().find("Removed a stale busy flag 00fa0001.bsy left by process " + std::to_string(gone)),
            std::string::npos)
      << real.Log();
}

TEST_F(SignalRunTest, FlagOfOursWhoseProcessLivesIsHonoured) {
  // Our name, but the process (this test) is alive: as busy as the mailer.
  const std::string flag = std::to_string(getpid()) + "\nquorvane\n";
  real.hub.Write("OUTBOUND/00fa0001.bsy", flag);
  std::vector<std::string> env = PreloadEnvironment(QUORVANE_INSTANT_SLEEP);
  env.push_back("QUORVANE_SLEEP_LOG=" + real.logs.PathOf("sleeps.log"));
  const Ending ended = WaitForEnding(real.Start(env), 30);
  ASSERT_TRUE(ended.in_time && !ended.signaled) << real.Log();
  EXPECT_EQ(ended.value, 1) << real.Log();
  const std::string sleeps = real.logs.Read("sleeps.log");
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), '\n'), 60) << "the minute's wait, as for the mailer";
  EXPECT_EQ(real.hub.Read("OUTBOUND/00fa0001.bsy"), flag);
  EXPECT_EQ(Outbound(), std::vector<std::string>{"00fa0001.bsy"});
  EXPECT_NE(real.Log().find("The outbound for 250/1 is busy: no file attach was made"), std::string::npos);
}

// 0 only when everything asked for was done; 1 when the run ended without
// the attach or the archive; missing report files are a normal night.
TEST(ExitCodeBinaryTest, WarningCodeWhenTheAttachOrTheArchiveWasNotMade) {
  struct Case {
    const char* description;
    std::vector<std::string> control;
    int exit_code;
  } cases[] = {
      {"attach made", kUplinkHub, 0},
      {"a missing report file", {"ZONE 2", "MYNETNODE 250/10", "250-12.QVL", "250-99.QVL"}, 0},
      {"UPLINK without OUTBOUND", {"ZONE 2", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "250-12.QVL"}, 1},
      {"nothing to archive", {"ZONE 2", "ARCHIVE PACKER A", "250-12.QVL"}, 1},
      {"archiver failed", {"ZONE 2", "MYNETNODE 250/10", "ARCHIVE PACKER A", "250-12.QVL"}, 1},
  };
  for (const Case& c : cases) {
    RealHub real;
    real.Control(c.control);
    real.hub.MakeDirectory("OUTBOUND");
    real.StandIn("packer", "exit 3");
    const Ending ended = WaitForEnding(real.Start(), 30);
    EXPECT_TRUE(ended.in_time && !ended.signaled) << c.description;
    EXPECT_EQ(ended.value, c.exit_code) << c.description << ":\n" << real.Log();
  }
}

// A hub directory swapped for another while the run reads its report files
// (mv hub hub.old; mv other hub): the run keeps to the directory it started
// in, reads all its report files there, writes every file there, and makes
// no attach, which would name another hub's report; it says why and exits 1.
TEST_F(SignalRunTest, AHubSwappedDuringTheRunGetsNoAttach) {
  real.Control({"ZONE 2", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND OUTBOUND", "250-12.QVL",
                "250-13.QVL"});
  real.hub.Write("250-13.QVL", DosLines({"FISHING 250/13 14"}));
  real.logs.Write("stall.log", "");
  std::vector<std::string> env = PreloadEnvironment(QUORVANE_STALL_OPEN);
  env.push_back("QUORVANE_STALL_NAME=250-13.QVL");
  env.push_back("QUORVANE_STALL_LOG=" + real.logs.PathOf("stall.log"));
  env.push_back("QUORVANE_STALL_UNTIL=" + real.logs.PathOf("resume"));
  const pid_t pid = real.Start(env);
  ASSERT_TRUE(Stalled("250-13.QVL")) << real.Log();
  const std::string started_in = real.hub.path() + ".old";
  ASSERT_EQ(std::rename(real.hub.path().c_str(), started_in.c_str()), 0);
  // The other hub, under the start path: nothing of it may be read or written.
  real.hub.MakeDirectory("OUTBOUND");
  real.hub.Write("250-13.QVL", DosLines({"OTHER 250/13 15"}));
  const std::map<std::string, std::string> other = real.Snapshot();
  real.logs.Write("resume", "");
  const Ending ended = WaitForEnding(pid, 30);
  const std::map<std::string, std::string> other_after = real.Snapshot();
  const std::string uplink_report = ReadFileOrEmpty(started_in + "/250-10.QVL");
  const std::vector<std::string> old_outbound = host::RealFileSystem().ListDirectory(started_in + "/OUTBOUND");
  const bool junkyard_there = host::RealFileSystem().Exists(started_in + "/JUNKYARD.QVL");
  std::filesystem::remove_all(started_in);
  EXPECT_TRUE(ended.in_time && !ended.signaled) << real.Log();
  EXPECT_EQ(ended.value, 1) << real.Log();
  EXPECT_NE(real.Log().find("quorvane: The hub directory was moved during the run: no file attach was made\n"),
            std::string::npos)
      << real.Log();
  EXPECT_EQ(other_after, other) << "the other hub is left as it was";
  // 250/13's line of the hub it started in, not the other hub's 250/15.
  EXPECT_NE(uplink_report.find("Hub:250-10 250/13 2:14 \r\n"), std::string::npos) << uplink_report;
  EXPECT_EQ(uplink_report.find("15"), std::string::npos) << uplink_report;
  EXPECT_TRUE(junkyard_there);
  EXPECT_TRUE(old_outbound.empty()) << "no flow file";
}

}  // namespace
}  // namespace quorvane::testing
