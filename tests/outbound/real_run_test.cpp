// The outbound step in the real program, run as an operator runs it in the
// hub's directory: attaches added run after run, and a mailer's busy flag.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "fakes/fakes.h"
#include "fakes/small_disk.h"
#include "outbound/child_process.h"

namespace quorvane::testing {
namespace {

// The hub 250/10 passing its report up to 250/1 through the mailer outbound
// OUTBOUND in its own directory.
const std::vector<std::string> kHubControl = {
    "ZONE 2", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND OUTBOUND", "250-12.QVL",
};

class RealRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.Write("CRUISE.CTL", DosLines(kHubControl));
    scratch.Write("250-12.QVL", DosLines({"ECHO 250/12 13", "BEEKEEPING 250/12 14"}));
    scratch.MakeDirectory("OUTBOUND");
  }
  // Runs quorvane in the hub directory; its exit code, -1 after the bound.
  int RunQuorvane(double bound_seconds = 30, const std::vector<std::string>& extra_env = {}) {
    pid_t pid = StartProcess({QUORVANE_BINARY}, scratch.path(), scratch.PathOf("run.out"), extra_env);
    return WaitForProcess(pid, bound_seconds);
  }
  // The attach line's start: this directory as drive C: names it.
  std::string DirectoryPrefix() const {
    std::string directory = scratch.path();
    std::replace(directory.begin(), directory.end(), '/', '\\');
    return "C:" + directory + "\\";
  }
  ScratchDirectory scratch;
};

TEST_F(RealRunTest, SecondRunAddsASecondIdenticalLine) {
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  const std::string first = scratch.Read("OUTBOUND/00FA0001.FLO");
  ASSERT_EQ(first.rfind(DirectoryPrefix(), 0), 0u) << first;
  ASSERT_EQ(first.substr(first.size() - 2), "\r\n");
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1);
  EXPECT_NE(scratch.Read("run.out").find("Creating OUTBOUND\\00FA0001.FLO flow file to 250/1"), std::string::npos)
      << scratch.Read("run.out");

  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  EXPECT_EQ(scratch.Read("OUTBOUND/00FA0001.FLO"), first + first);
  EXPECT_FALSE(scratch.Exists("OUTBOUND/00fa0001.bsy"));
}

TEST_F(RealRunTest, BusyOutboundIsReportedAndTheFlowFileLeftAlone) {
  // binkd is in a session with 250/1 for longer than quorvane waits.
  scratch.Write("OUTBOUND/00fa0001.bsy", "4711\n");
  scratch.Write("OUTBOUND/00FA0001.FLO", "~C:\\HUB\\SENT.QVL\r\n");
  // The run sleeps on the host clock as always; the preloaded library only
  // answers each sleep at once and notes how long it was asked to be. The
  // bound is shorter than the minute, so a run that really waited fails.
  const std::string sleep_log = scratch.PathOf("sleeps.log");
  std::string preload = QUORVANE_INSTANT_SLEEP;
  if (const char* inherited = std::getenv("LD_PRELOAD")) preload += std::string(":") + inherited;
  // A sanitized program wants its runtime first among the libraries loaded.
  std::string asan_options = "verify_asan_link_order=0";
  if (const char* inherited = std::getenv("ASAN_OPTIONS")) asan_options = std::string(inherited) + ":" + asan_options;
  ASSERT_EQ(
      RunQuorvane(30, {"LD_PRELOAD=" + preload, "QUORVANE_SLEEP_LOG=" + sleep_log, "ASAN_OPTIONS=" + asan_options}), 1)
      << "the run ended without its attach: " << scratch.Read("run.out");
  std::string one_minute;
  for (int second = 0; second < 60; ++second) one_minute += "1.000000000\n";
  EXPECT_EQ(scratch.Read("sleeps.log"), one_minute) << "sixty waits of one second each, and no other";
  EXPECT_NE(scratch.Read("run.out").find("The outbound for 250/1 is busy: no file attach was made"), std::string::npos)
      << scratch.Read("run.out");
  EXPECT_EQ(scratch.Read("OUTBOUND/00FA0001.FLO"), "~C:\\HUB\\SENT.QVL\r\n");
  EXPECT_EQ(scratch.Read("OUTBOUND/00fa0001.bsy"), "4711\n");
}

TEST_F(RealRunTest, SessionEndingDuringTheWaitStillGetsTheAttach) {
  scratch.Write("OUTBOUND/00fa0001.bsy", "4711\n");
  pid_t pid = StartProcess({QUORVANE_BINARY}, scratch.path(), scratch.PathOf("run.out"));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(scratch.Exists("OUTBOUND/00FA0001.FLO")) << "nothing may be attached while the mailer holds the node";
  unlink(scratch.PathOf("OUTBOUND/00fa0001.bsy").c_str());
  ASSERT_EQ(WaitForProcess(pid, 30), 0) << scratch.Read("run.out");
  EXPECT_EQ(scratch.Read("OUTBOUND/00FA0001.FLO").rfind(DirectoryPrefix(), 0), 0u);
  EXPECT_FALSE(scratch.Exists("OUTBOUND/00fa0001.bsy")) << "our own flag is removed again";
}

TEST_F(RealRunTest, MailersLinesStayWhateverTheFlowFileEndsIn) {
  // A line another program left without its end, after a Ctrl-Z that is data
  // and a line the mailer has marked as sent.
  const std::string old_lines = "~C:\\HUB\\SENT.QVL\r\n\x1a/var/b.zip";
  scratch.Write("OUTBOUND/00FA0001.FLO", old_lines);
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  const std::string flow = scratch.Read("OUTBOUND/00FA0001.FLO");
  ASSERT_EQ(flow.rfind(old_lines + "\r\n" + DirectoryPrefix(), 0), 0u) << flow;
  EXPECT_EQ(flow.substr(flow.size() - 2), "\r\n");
}

TEST_F(RealRunTest, FullOutboundDiskLeavesTheFlowFileAsItWas) {
  SmallDisk disk(scratch.PathOf("OUTBOUND"), 64 * 1024);
  ASSERT_EQ(disk.failure(), "");
  // One tmpfs page of lines: our line would need a page the disk lacks.
  const std::string old_lines = std::string(4094, 'a') + "\r\n";
  scratch.Write("OUTBOUND/00FA0001.FLO", old_lines);
  ASSERT_TRUE(disk.Fill());
  disk.Free(4096);  // room for the busy flag
  EXPECT_EQ(RunQuorvane(), 61) << scratch.Read("run.out");
  EXPECT_NE(scratch.Read("run.out").find("Disk full: OUTBOUND\\00FA0001.FLO"), std::string::npos)
      << scratch.Read("run.out");
  EXPECT_EQ(scratch.Read("OUTBOUND/00FA0001.FLO"), old_lines);
  EXPECT_FALSE(scratch.Exists("OUTBOUND/00fa0001.bsy"));
}

}  // namespace
}  // namespace quorvane::testing
