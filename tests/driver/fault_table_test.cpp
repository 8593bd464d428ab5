// A whole run of a hub with every feature on the in-memory file system,
// failed at each of its faultable steps in turn: every write (the disk fills
// up there), every sync, every rename, and the reading of each report file.
// After each fault the reports other systems read are yesterday's or today's
// whole, the mailer's flow file holds its old lines or its old lines and
// ours, no temporary file is left, and the next run does everything.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/junkyard.h"
#include "driver/run.h"
#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"

namespace quorvane::testing {
namespace {

constexpr char kHub[] = "/hub";
// The run's day is 7 March 1990, day 66 of the year.
constexpr char kMasterReport[] = "/hub/250-10.066";
constexpr char kYesterdaysMasterReport[] = "/hub/250-10.065";
constexpr char kUplinkReport[] = "/hub/250-10.QVL";
constexpr char kFlowFile[] = "/hub/OUTBOUND/00FA0001.CLO";
constexpr char kArchive[] = "/hub/250-10.A66";

const std::vector<std::string> kReportFiles = {"250-12.QVL", "250-13.QVL", "250-14.QVL", "260-5.QVL", "251-1.QVL"};

// What another run left: a master report of today from an earlier run, the
// one of yesterday, the uplink report of yesterday, and the mailer's flow
// file with other programs' attaches.
const std::string kEarlierMasterReport = DosLines({"\"BEEKEEPING 250/12 earlier run of today"});
const std::string kYesterdaysReport = DosLines({"\"BEEKEEPING 250/12 yesterday"});
const std::string kYesterdaysUplinkReport = DosLines({"BEEKEEPING 250/10", "SYSOP 250/10"});
const std::string kOldFlowLines = DosLines({"^C:\\FILES\\NODELIST.Z66", "C:\\HUB\\OLDNEWS.TXT"});
// Ours: the uplink report by its name on disk, the directory's included.
const std::string kAttachLine = DosLines({"C:\\hub\\250-10.QVL"});

void PutHub(MemoryFileSystem& disk) {
  disk.MakeDirectory("/hub/OUTBOUND");
  disk.SetCurrentDirectory(kHub);
  disk.WriteFile(
      "/hub/CRUISE.CTL",
      DosLines({"% the sample hub 1:250/10", "ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1",
                "OUTBOUND OUTBOUND", "MODE CRASH", "INCLUDE", "EXCLUDE LOCAL", "ADDINFO HUBNEWS.TXT",
                "ARCHIVE PACKER A", "250-12.QVL", "250-13.QVL", "250-14.QVL", "260-5.QVL", "251-1.QVL", "250-99.QVL"}));
  // Report files of each form: an AREAS.BBS, one with a marker word, one
  // with line numbers, one with a comment between its lines, and a hub's
  // consolidated report; 250-99.QVL is missing.
  disk.WriteFile("/hub/250-12.QVL",
                 DosLines({"; AREAS.BBS of 1:250/12", "C:\\MSGS\\BEEKEEPING BEEKEEPING 1:250/12 100 104 260/5",
                           "C:\\MSGS\\MODEM_TALK MODEM_TALK 1:250/12 3 7 2:280/1", "C:\\MSGS\\LOCAL LOCAL 1:250/12",
                           "-250/12.1"}));
  disk.WriteFile("/hub/250-13.QVL",
                 DosLines({"Four Dog area list of 250/13! Areas marked E \x01", "SYSOP E \x01 250/13 14",
                           "BEEKEEPING E \x01 250/13 260/5", "", "TECH E \x01 250/13"}));
  disk.WriteFile("/hub/250-14.QVL",
                 DosLines({"12 D:\\ECHO\\TECH TECH 250/14 260/6", "13 D:\\ECHO\\LOCALNET LOCALNET 250/14",
                           "14 D:\\ECHO\\SYSOP SYSOP 250/14 # 15"}));
  disk.WriteFile("/hub/260-5.QVL", DosLines({"7 MODEM_TALK 260/5 6", "8 TECH 260/5", "areas below come from the hub",
                                             "9 BEEKEEPING 260/5 7"}));
  disk.WriteFile("/hub/251-1.QVL", DosLines({"This is a consolidated file passed on from 251-1!",
                                             "Hub:251-1 BEEKEEPING 1:251/1 2 3 ", "Hub:251-1 SYSOP 1:251/1 4 "}));
  disk.WriteFile("/hub/HUBNEWS.TXT", DosLines({"News from the hub 1:250/10:",
                                               "  Send your area lists by 02:00 to be in the next report."}));
  disk.WriteFile(kMasterReport, kEarlierMasterReport);
  disk.WriteFile(kYesterdaysMasterReport, kYesterdaysReport);
  disk.WriteFile(kUplinkReport, kYesterdaysUplinkReport);
  disk.WriteFile(kFlowFile, kOldFlowLines);
}

// Every name under the hub that has the temporary files' pattern.
std::vector<std::string> TemporaryFiles(MemoryFileSystem& disk) {
  std::vector<std::string> found;
  for (const std::string directory : {"/hub", "/hub/OUTBOUND"}) {
    for (const std::string& name : disk.ListDirectory(directory)) {
      if (IsReplacementTemporaryName(name)) found.push_back(directory + "/" + name);
    }
  }
  return found;
}

class FaultTableTest : public RunFixture {
 protected:
  FaultTableTest() {
    NewHub();
    clock.SetFileTimes(FileTimes::kMemory);
    // The archiver stands in: it makes the archive from the master report.
    runner.on_run = [this](const std::string&) { disk->WriteFile(kArchive, "archive"); };
  }

  // A fresh disk holding the hub as the night before left it.
  void NewHub() {
    disk = std::make_unique<MemoryFileSystem>();
    PutHub(*disk);
    files = DosFiles(*disk, kHub);
  }

  // One run from start to end, the Run gone afterwards (its hub lock with it).
  int RunOnce() {
    screen = TextScreen();
    errors.str("");
    const int code = ExecuteRun();
    run.reset();
    return code;
  }

  std::unique_ptr<MemoryFileSystem> disk;
};

TEST_F(FaultTableTest, EveryFaultLeavesWholeFilesAndTheNextRunDoesEverything) {
  disk->ResetCounts();
  ASSERT_EQ(RunOnce(), 0) << errors.str();
  const MemoryFileSystem::Counts clean = disk->counts();
  const std::string todays_master = disk->Contents(kMasterReport).value_or("");
  const std::string todays_uplink = disk->Contents(kUplinkReport).value_or("");
  const std::string new_flow_lines = disk->Contents(kFlowFile).value_or("");
  // The clean run made everything the table checks for.
  ASSERT_NE(todays_master, kEarlierMasterReport);
  ASSERT_NE(todays_uplink, kYesterdaysUplinkReport);
  ASSERT_EQ(new_flow_lines, kOldFlowLines + kAttachLine);
  ASSERT_GT(clean.writes, 0);
  ASSERT_GT(clean.syncs, 0);
  ASSERT_GT(clean.renames, 0);

  // A write, sync or rename that fails stops the run with its error; so
  // does a report file that was opened but cannot be read (one that cannot
  // be opened gets the junkyard's line instead, and the run goes on).
  struct Case {
    std::string description;
    std::function<void(MemoryFileSystem&)> fault;
    std::string error_prefix;  // what the error stream's line begins with
    int exit_code;
  };
  const std::string disk_full = "quorvane: Disk full: ";
  const std::string access_error = "quorvane: Path/File access error: ";
  const int disk_full_code = DosErrorExitCode(DosError::kDiskFull);
  const int access_error_code = DosErrorExitCode(DosError::kAccessError);
  std::vector<Case> cases;
  for (int nth = 1; nth <= clean.writes; ++nth) {
    cases.push_back({"disk full at write " + std::to_string(nth) + " of " + std::to_string(clean.writes),
                     [nth](MemoryFileSystem& m) { m.FailWrite(nth); }, disk_full, disk_full_code});
  }
  for (int nth = 1; nth <= clean.syncs; ++nth) {
    cases.push_back({"sync " + std::to_string(nth) + " of " + std::to_string(clean.syncs) + " fails",
                     [nth](MemoryFileSystem& m) { m.FailSync(nth); }, access_error, access_error_code});
  }
  for (int nth = 1; nth <= clean.renames; ++nth) {
    cases.push_back({"rename " + std::to_string(nth) + " of " + std::to_string(clean.renames) + " fails",
                     [nth](MemoryFileSystem& m) { m.FailRename(nth); }, access_error, access_error_code});
  }
  for (const std::string& report_file : kReportFiles) {
    cases.push_back({"a read error on " + report_file,
                     [report_file](MemoryFileSystem& m) { m.FailReadsOf(std::string(kHub) + "/" + report_file); },
                     access_error + report_file + "\n", access_error_code});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    NewHub();
    runner.command_lines.clear();

    c.fault(*disk);
    EXPECT_EQ(RunOnce(), c.exit_code);
    const std::string said = errors.str();
    EXPECT_EQ(said.rfind(c.error_prefix, 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    disk->ClearFaults();

    const std::string master = disk->Contents(kMasterReport).value_or("(none)");
    EXPECT_TRUE(master == kEarlierMasterReport || master == todays_master) << master;
    EXPECT_EQ(disk->Contents(kYesterdaysMasterReport), kYesterdaysReport);
    const std::string uplink = disk->Contents(kUplinkReport).value_or("(none)");
    EXPECT_TRUE(uplink == kYesterdaysUplinkReport || uplink == todays_uplink) << uplink;
    const std::string flow = disk->Contents(kFlowFile).value_or("(none)");
    EXPECT_TRUE(flow == kOldFlowLines || flow == new_flow_lines) << flow;
    EXPECT_EQ(TemporaryFiles(*disk), std::vector<std::string>{});

    EXPECT_EQ(RunOnce(), 0) << "the next run: " << errors.str();
    EXPECT_EQ(disk->Contents(kMasterReport), todays_master);
    EXPECT_EQ(disk->Contents(kUplinkReport), todays_uplink);
    // Every run adds its line, as two nights with nothing sent in between do.
    EXPECT_EQ(disk->Contents(kFlowFile), flow + kAttachLine) << "flow file after the next run";
    EXPECT_EQ(TemporaryFiles(*disk), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quorvane::testing
