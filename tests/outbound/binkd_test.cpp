// The flow file as a real mailer reads it: binkd on loopback sends the
// uplink report that the outbound step attached, byte for byte.
#include <gtest/gtest.h>

#include "driver/run.h"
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
    pid_t client = StartProcess({binkd_, "-p", "-P", "2:250/1", scratch_.PathOf("binkd/hub.conf")},
                                scratch_.path(), scratch_.PathOf("binkd/hub.out"));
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

class BinkdTest : public RunFixture {
 protected:
  // The uplink report stands on disk as name_on_disk; the output phase knew
  // it as 250-10.QVL.
  void AttachAndPoll(const std::string& name_on_disk);
};

void BinkdTest::AttachAndPoll(const std::string& name_on_disk) {
  BinkdPair binkd(scratch);
  ASSERT_TRUE(binkd.installed()) << "binkd is not installed: this test needs the real mailer (apt-get install binkd)";

  // The uplink report as the output phase leaves it, and the outbound step
  // of a run whose control file reads UPLINK 250/1, OUTBOUND OUTBOUND and
  // MYNETHUB 250/10.
  std::string report = DosLines({"This is a consolidated file passed on from 250/10!",
                                 "Hub:250-10 BEEKEEPING 2:250/100 104 260/5 ",
                                 "Hub:250-10 MODEM_TALK 2:250/3 \x8E\x99 "});
  scratch.Write(name_on_disk, report);
  quorvane::Run& r = MakeRun();
  r.settings.UplinkGiven = true;
  r.settings.UplinkAddress = "250/1";
  r.settings.UplinkNet = 250;
  r.settings.UplinkNode = 1;
  r.settings.OutboundDir = "OUTBOUND\\";
  r.HubFileName = "250-10.QVL";
  r.WriteFlowFile();
  ASSERT_TRUE(scratch.Exists("OUTBOUND/00FA0001.FLO"));

  ASSERT_TRUE(binkd.StartUplink()) << "the uplink's binkd did not start listening:\n" << binkd.UplinkLog();
  EXPECT_NE(binkd.PollOnce(), -1) << "the hub's poll did not end within 30 seconds";

  EXPECT_EQ(scratch.Read("binkd/up/inbound/" + name_on_disk), report) << "hub log:\n" << binkd.HubLog();
  EXPECT_NE(binkd.HubLog().find("done (to 2:250/1@fidonet, OK, S/R: 1/0"), std::string::npos) << binkd.HubLog();
  EXPECT_NE(binkd.UplinkLog().find("rcvd: " + name_on_disk), std::string::npos) << binkd.UplinkLog();
  EXPECT_FALSE(scratch.Exists("OUTBOUND/00FA0001.FLO")) << "binkd deletes a flow file it has sent in full";
  EXPECT_FALSE(scratch.Exists("OUTBOUND/00fa0001.bsy"));
}

TEST_F(BinkdTest, AttachedUplinkReportReachesTheUplink) { AttachAndPoll("250-10.QVL"); }

TEST_F(BinkdTest, ReportInAnotherLetterCaseIsStillSent) {
  // binkd opens the attached file by its exact host name.
  AttachAndPoll("250-10.qvl");
}

}  // namespace
}  // namespace quorvane::testing
