// The real program replacing the master and uplink reports of a hub: a full
// disk, a signal or a kill in the output phase leaves yesterday's reports or
// today's whole; the reports keep their names, modes, owners and links; an
// ADDINFO file that cannot be read costs only the added text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "fakes/fakes.h"
#include "fakes/small_disk.h"
#include "outbound/child_process.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

constexpr double kRunBound = 120;  // seconds; a run that takes longer has hung
const std::string kYesterdaysMaster = DosLines(std::vector<std::string>(200, "yesterday's master report"));
const std::string kYesterdaysUplink = DosLines(std::vector<std::string>(200, "yesterday's uplink report"));

std::string AreaName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "AREA%07d", index);
  return name;
}

// The hub 2:250/10 with one node, 250/12, reporting area_count areas.
void WriteHub(const ScratchDirectory& hub, int area_count, const std::vector<std::string>& extra_control = {}) {
  std::vector<std::string> control = {"ZONE 2", "MYNETNODE 250/10", "MYNETHUB 250/10"};
  control.insert(control.end(), extra_control.begin(), extra_control.end());
  control.push_back("250-12.QVL");
  hub.Write("CRUISE.CTL", DosLines(control));
  std::string report;
  for (int i = 0; i < area_count; ++i) report += "1 " + AreaName(i) + " 250/12 13 14 15\r\n";
  hub.Write("250-12.QVL", report);
}

// Today's uplink report of that hub, built from its rules.
std::string UplinkReportOf(int area_count) {
  std::string bytes = "This is a consolidated file passed on from 250-10!\r\n";
  for (int i = 0; i < area_count; ++i) bytes += "Hub:250-10 " + AreaName(i) + " 2:250/12 13 14 15 \r\n";
  return bytes;
}

std::string MasterReportName() { return "250-10." + DayOfYearDigits(); }

// Whether bytes are a whole master report of this hub: its first line and
// the end of its trailer.
bool IsWholeMasterReport(const std::string& bytes) {
  const std::string first = std::string(36, ' ') + "\r\n";
  const std::string last = " and was compiled by Node 250/10\r\n" + std::string(36, ' ') + "\r\n";
  return bytes.rfind(first, 0) == 0 && bytes.size() > last.size() &&
         bytes.compare(bytes.size() - last.size(), last.size(), last) == 0;
}

std::vector<std::string> Temporaries(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : host::RealFileSystem().ListDirectory(directory)) {
    if (IsReplacementTemporaryName(name)) names.push_back(name);
  }
  return names;
}

// A run of quorvane in the hub directory; its output goes to a file outside.
class ReportBinaryTest : public ::testing::Test {
 protected:
  pid_t Start(const ScratchDirectory& hub) {
    return StartProcess({QUORVANE_BINARY}, hub.path(), streams.PathOf("run.out"));
  }
  int RunIn(const ScratchDirectory& hub) { return WaitForProcess(Start(hub), kRunBound); }
  std::string Output() const { return streams.Read("run.out"); }

  ScratchDirectory streams;
};

TEST_F(ReportBinaryTest, FullDiskInTheOutputPhaseKeepsYesterdaysReports) {
  constexpr int kAreas = 20000;
  constexpr std::size_t kPage = 4096;
  auto pages = [](std::size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; };

  // What the run writes before the output phase, measured on a roomy disk.
  ScratchDirectory roomy;
  WriteHub(roomy, kAreas);
  ASSERT_EQ(RunIn(roomy), 0) << Output();
  const std::size_t before_output = pages(roomy.Read("CRUISE.CTL").size()) + pages(roomy.Read("250-12.QVL").size()) +
                                    pages(roomy.Read("MASTER.QVL").size()) + pages(roomy.Read("JUNKYARD.QVL").size()) +
                                    pages(kYesterdaysMaster.size()) + pages(kYesterdaysUplink.size());
  const std::size_t reports = roomy.Read(MasterReportName()).size() + roomy.Read("250-10.QVL").size();

  // Room for half of today's reports.
  SmallDisk disk(before_output + pages(reports / 2));
  ASSERT_TRUE(disk.mounted()) << disk.Refusal();
  const ScratchDirectory& hub = disk.directory();
  WriteHub(hub, kAreas);
  hub.Write(MasterReportName(), kYesterdaysMaster);
  hub.Write("250-10.QVL", kYesterdaysUplink);
  EXPECT_EQ(RunIn(hub), DosErrorExitCode(DosError::kDiskFull)) << Output();
  const std::string output = Output();
  EXPECT_TRUE(output.find("quorvane: Disk full: " + MasterReportName() + "\n") != std::string::npos ||
              output.find("quorvane: Disk full: 250-10.QVL\n") != std::string::npos)
      << "the disk fills while the reports are written: " << output;
  EXPECT_EQ(hub.Read(MasterReportName()), kYesterdaysMaster);
  EXPECT_EQ(hub.Read("250-10.QVL"), kYesterdaysUplink);
  EXPECT_TRUE(Temporaries(hub.path()).empty());
}

// The signal comes while the rows are written (the uplink report's
// temporary file is there), in a hub big enough that this takes a while.
TEST_F(ReportBinaryTest, SignalInTheOutputPhaseLeavesWholeReports) {
  constexpr int kAreas = 80000;
  for (int signal_number : {SIGTERM, SIGKILL}) {
    const std::string description = signal_number == SIGTERM ? "SIGTERM" : "SIGKILL";
    ScratchDirectory hub;
    WriteHub(hub, kAreas);
    hub.Write(MasterReportName(), kYesterdaysMaster);
    hub.Write("250-10.QVL", kYesterdaysUplink);
    const pid_t pid = Start(hub);
    const std::string temporary = ReplacementTemporaryName("250-10.QVL", pid);
    bool ended = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
          int status = 0;
          ended = waitpid(pid, &status, WNOHANG) == pid;
          return ended || hub.Exists(temporary);
        },
        kRunBound))
        << description << ": " << Output();
    ASSERT_FALSE(ended) << description << ": the run ended before its uplink report was begun: " << Output();
    kill(pid, signal_number);
    EXPECT_EQ(WaitForProcess(pid, kRunBound), -2) << description << ": ended by the signal";

    const std::string uplink = hub.Read("250-10.QVL");
    EXPECT_TRUE(uplink == kYesterdaysUplink || uplink == UplinkReportOf(kAreas))
        << description << ": the uplink report is yesterday's or today's, whole (" << uplink.size() << " bytes)";
    const std::string master = hub.Read(MasterReportName());
    EXPECT_TRUE(master == kYesterdaysMaster || IsWholeMasterReport(master))
        << description << ": the master report is yesterday's or today's, whole (" << master.size() << " bytes)";

    if (signal_number == SIGTERM) {
      EXPECT_TRUE(Temporaries(hub.path()).empty()) << description;
      continue;
    }
    EXPECT_EQ(Temporaries(hub.path()),
              (std::vector<std::string>{ReplacementTemporaryName(MasterReportName(), pid), temporary}))
        << "nothing can clean up after a kill";
    // The next run removes it at once, also when it stops for want of a
    // report file and never writes a report.
    hub.Write("CRUISE.CTL", DosLines({"ZONE 2"}));
    EXPECT_EQ(RunIn(hub), kIncompleteRunExitCode) << "no report file: " << Output();
    EXPECT_TRUE(Temporaries(hub.path()).empty()) << description;
    EXPECT_EQ(hub.Read("250-10.QVL"), uplink) << description << ": and touches nothing else";
    EXPECT_EQ(hub.Read(MasterReportName()), master) << description;
  }
}

TEST_F(ReportBinaryTest, ReplacedReportsKeepNameModeOwnerAndLinks) {
  ASSERT_EQ(geteuid(), 0u) << "this test gives the old report another owner and needs root";
  ScratchDirectory hub;
  WriteHub(hub, 3);
  // The uplink report in small letters, owned by the mailer and readable by
  // its group only; a mailer's session has it open.
  hub.Write("250-10.qvl", kYesterdaysUplink);
  ASSERT_EQ(chown(hub.PathOf("250-10.qvl").c_str(), 4242, 4343), 0);
  ASSERT_EQ(chmod(hub.PathOf("250-10.qvl").c_str(), 0640), 0);
  const int session = open(hub.PathOf("250-10.qvl").c_str(), O_RDONLY);
  ASSERT_GE(session, 0);
  // The master report is a link into the directory the reports are kept in.
  hub.Write("reports/master.txt", kYesterdaysMaster);
  ASSERT_EQ(chmod(hub.PathOf("reports/master.txt").c_str(), 0604), 0);
  ASSERT_EQ(symlink("reports/master.txt", hub.PathOf(MasterReportName()).c_str()), 0);

  ASSERT_EQ(RunIn(hub), 0) << Output();

  std::string seen;
  char buffer[4096];
  for (ssize_t n; (n = read(session, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(n));
  close(session);
  EXPECT_EQ(seen, kYesterdaysUplink) << "the session reads the old file whole";

  EXPECT_EQ(hub.Read("250-10.qvl"), UplinkReportOf(3));
  EXPECT_FALSE(hub.Exists("250-10.QVL")) << "the name keeps its letter case";
  struct stat info {};
  ASSERT_EQ(stat(hub.PathOf("250-10.qvl").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, 4242u);
  EXPECT_EQ(info.st_gid, 4343u);

  ASSERT_EQ(lstat(hub.PathOf(MasterReportName()).c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
  EXPECT_TRUE(IsWholeMasterReport(hub.Read("reports/master.txt")));
  ASSERT_EQ(stat(hub.PathOf("reports/master.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_TRUE(Temporaries(hub.path()).empty());
  EXPECT_TRUE(Temporaries(hub.PathOf("reports")).empty());
}

// The report ends after its update block (no text was copied), and the run
// goes on to the attach and ends with 0, whatever ADDINFO names. (The box
// messages are checked where the output phase runs alone.)
TEST_F(ReportBinaryTest, AddedInformationThatCannotBeReadCostsOnlyTheText) {
  struct Case {
    const char* description;
    const char* add_info;
  } cases[] = {
      {"a directory", "NEWS"},           {"a FIFO", "FIFO.TXT"},         {"a device", "C:\\DEV\\ZERO"},
      {"a link that loops", "LOOP.TXT"}, {"a missing file", "NOPE.TXT"},
  };
  for (const Case& c : cases) {
    ScratchDirectory hub;
    WriteHub(hub, 3, {std::string("ADDINFO ") + c.add_info, "UPLINK 250/1", "OUTBOUND OUTBOUND"});
    hub.MakeDirectory("OUTBOUND");
    hub.MakeDirectory("NEWS");
    ASSERT_EQ(mkfifo(hub.PathOf("FIFO.TXT").c_str(), 0644), 0);
    ASSERT_EQ(symlink("LOOP.TXT", hub.PathOf("LOOP.TXT").c_str()), 0);
    EXPECT_EQ(RunIn(hub), 0) << c.description << ": " << Output();
    EXPECT_TRUE(IsWholeMasterReport(hub.Read(MasterReportName()))) << c.description;
    EXPECT_TRUE(hub.Exists("OUTBOUND/00FA0001.FLO")) << c.description << ": the attach is made";
  }
}

}  // namespace
}  // namespace quorvane::testing
