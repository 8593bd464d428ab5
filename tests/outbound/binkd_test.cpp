// The flow file as a real mailer reads it: binkd on loopback sends the
// uplink report that the outbound step attached, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fakes/fakes.h"
#include "outbound/child_process.h"

namespace quorvane::testing {
namespace {

// Two binkd nodes in the scratch directory: the hub 2:250/10, whose outbound
// is the hub directory's OUTBOUND, and its uplink 2:250/1 listening on a free
// loopback port. The hub's configuration maps DOS-form attach lines onto the
// host with the two ftrans lines an operator puts into binkd.conf.
class BinkdPair {
 public:
  explicit BinkdPair(const ScratchDirectory& scratch) : scratch_(scratch) {
    binkd_ = FindTool("binkd");
    port_ = FreeLoopbackPort();
    for (const char* dir : {"OUTBOUND", "binkd/hub/inbound", "binkd/up/outbound", "binkd/up/inbound"}) {
      scratch.MakeDirectory(dir);
    }
    const std::string d = scratch.path();
    const std::string port = std::to_string(port_);
    // clang-format off
    scratch.Write("binkd/hub.conf", "domain fidonet " + d + "/OUTBOUND 2\n"
                                    "address 2:250/10@fidonet\n"
                                    "sysname \"hub\"\nsysop \"test\"\nlocation \"loopback\"\nnodeinfo TCP,BINKP\n"
                                    "inbound " + d + "/binkd/hub/inbound\n"
                                    "log " + d + "/binkd/hub.log\nloglevel 4\nconlog 0\n"
                                    "node 2:250/1@fidonet 127.0.0.1:" + port + " secret\n"
                                    "ftrans \"C:\\\\\" \"/\"\n"
                                    "ftrans \"\\\\\" \"/\"\n");
    scratch.Write("binkd/up.conf", "domain fidonet " + d + "/binkd/up/outbound 2\n"
                                   "address 2:250/1@fidonet\n"
                                   "sysname \"uplink\"\nsysop \"test\"\nlocation \"loopback\"\nnodeinfo TCP,BINKP\n"
                                   "inbound " + d + "/binkd/up/inbound\n"
                                   "log " + d + "/binkd/up.log\nloglevel 4\nconlog 0\n"
                                   "listen 127.0.0.1:" + port + "\n"
                                   "node 2:250/10@fidonet - secret\n");
    // clang-format on
  }
  ~BinkdPair() { StopProcess(server_); }

  bool installed() const { return !binkd_.empty(); }

  // Starts the uplink's server and waits until it listens.
  bool StartUplink() {
    server_ = StartProcess({binkd_, "-s", scratch_.PathOf("binkd/up.conf")}, scratch_.path(),
                           scratch_.PathOf("binkd/up.out"));
    return WaitUntil([&] { return scratch_.Read("binkd/up.log").find("listen on") != std::string::npos; }, 20);
  }

  // The hub calls its uplink once; binkd's exit code proves nothing, so the
  // caller checks what arrived.
  int PollOnce() {
    pid_t client = StartProcess({binkd_, "-p", "-P", "2:250/1", scratch_.PathOf("binkd/hub.conf")}, scratch_.path(),
                                scratch_.PathOf("binkd/hub.out"));
    return WaitForProcess(client, 30);
  }

  std::string HubLog() const { return scratch_.Read("binkd/hub.log"); }
  std::string UplinkLog() const { return scratch_.Read("binkd/up.log"); }

 private:
  const ScratchDirectory& scratch_;
  std::string binkd_;
  int port_ = -1;
  pid_t server_ = -1;
};

// The hub 250/10 of zone 2, the mailer's default zone, passing its report
// up to 250/1 through the outbound directory binkd uses for that zone.
const std::vector<std::string> kHubControl = {
    "ZONE 2", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND OUTBOUND", "250-12.QVL", "260-5.QVL",
};

class BinkdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.Write("CRUISE.CTL", DosLines(kHubControl));
    scratch.MakeDirectory("OUTBOUND");
    scratch.Write("250-12.QVL", DosLines({"C:\\MSGS\\BEEKEEPING BEEKEEPING 2:250/12 100 104 260/5",
                                          "C:\\MSGS\\MODEM_TALK MODEM_TALK 2:250/12 3"}));
    // An area name with code page 437 letters: the report goes byte for byte.
    scratch.Write("260-5.QVL", DosLines({"7 M\x8E\x99"
                                         "BEL_TALK 260/5 6"}));
  }
  // Runs quorvane in the hub directory as the operator's nightly job does;
  // its exit code, -1 after the bound.
  int RunQuorvane() {
    pid_t pid = StartProcess({QUORVANE_BINARY}, scratch.path(), scratch.PathOf("run.out"));
    return WaitForProcess(pid, 30);
  }
  // The uplink report the run left under the name it has on disk reaches
  // the uplink's inbound byte for byte in one session.
  void ExpectSentByBinkd(const std::string& name_on_disk, int sends = 1);
  ScratchDirectory scratch;
};

void BinkdTest::ExpectSentByBinkd(const std::string& name_on_disk, int sends) {
  BinkdPair binkd(scratch);
  ASSERT_TRUE(binkd.installed()) << "binkd is not installed: this test needs the real mailer (apt-get install binkd)";
  const std::string report = scratch.Read(name_on_disk);
  ASSERT_NE(report.find("Hub:250-10 BEEKEEPING"), std::string::npos) << "the run wrote no uplink report:\n" << report;
  ASSERT_TRUE(scratch.Exists("OUTBOUND/00FA0001.FLO")) << scratch.Read("run.out");

  ASSERT_TRUE(binkd.StartUplink()) << "the uplink's binkd did not start listening:\n" << binkd.UplinkLog();
  EXPECT_NE(binkd.PollOnce(), -1) << "the hub's poll did not end within 30 seconds";

  std::string inbound;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.PathOf("binkd/up/inbound"))) {
    inbound += entry.path().filename().string() + "\n";
  }
  EXPECT_EQ(inbound, name_on_disk + "\n") << "the uplink's inbound holds one file";
  EXPECT_EQ(scratch.Read("binkd/up/inbound/" + name_on_disk), report) << "hub log:\n" << binkd.HubLog();
  const std::string done = "done (to 2:250/1@fidonet, OK, S/R: " + std::to_string(sends) + "/0";
  EXPECT_NE(binkd.HubLog().find(done), std::string::npos) << binkd.HubLog();
  EXPECT_NE(binkd.UplinkLog().find("rcvd: " + name_on_disk), std::string::npos) << binkd.UplinkLog();
  EXPECT_FALSE(scratch.Exists("OUTBOUND/00FA0001.FLO")) << "binkd deletes a flow file it has sent in full";
  EXPECT_FALSE(scratch.Exists("OUTBOUND/00fa0001.bsy"));
}

TEST_F(BinkdTest, AttachedUplinkReportReachesTheUplink) {
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  ExpectSentByBinkd("250-10.QVL");
}

TEST_F(BinkdTest, ReportInAnotherLetterCaseIsStillSent) {
  // Last night's report was left in lower case (copied in from another
  // system, say): the run writes into it, and binkd opens it only by that
  // exact name.
  scratch.Write("250-10.qvl", "last night's report\r\n");
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  ASSERT_FALSE(scratch.Exists("250-10.QVL"));
  ExpectSentByBinkd("250-10.qvl");
}

TEST_F(BinkdTest, TwoRunsBeforeTheSessionLeaveOneReportAtTheUplink) {
  // Both lines name the same file: binkd sends it twice in one session, and
  // the uplink keeps one copy, the newest report.
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  const std::string flow = scratch.Read("OUTBOUND/00FA0001.FLO");
  ASSERT_EQ(std::count(flow.begin(), flow.end(), '\n'), 2) << flow;
  ASSERT_EQ(flow.substr(0, flow.size() / 2), flow.substr(flow.size() / 2)) << flow;
  ExpectSentByBinkd("250-10.QVL", 2);
}

}  // namespace
}  // namespace quorvane::testing
