// The dated archive made by real archivers: the real program writes
// FLATOUT.BAT and runs it through qvcmd, which calls arc or zip.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <utility>

#include "fakes/fakes.h"
#include "outbound/child_process.h"

namespace quorvane::testing {
namespace {

class ArchiverTest : public ::testing::Test {
 protected:
  // A hub 250/10 with one report file and the given ARCHIVE line.
  void SetUpHub(const std::string& archive_line) {
    day = DayOfYearDigits();
    report = "250-10." + day;
    archive = "250-10.A" + day.substr(1);
    scratch.Write("CRUISE.CTL", DosLines({"ZONE 2", "MYNETNODE 250/10", archive_line, "250-12.QVL"}));
    scratch.Write("250-12.QVL", DosLines({"7 ECHO 250/12 13"}));
  }
  int RunQuorvane() {
    pid_t pid = StartProcess({QUORVANE_BINARY}, scratch.path(), scratch.PathOf("run.out"),
                             {std::string("COMSPEC=") + QVCMD_BINARY});
    return WaitForProcess(pid, 60);
  }
  // Runs a checking tool in the hub directory; its output.
  std::string Output(const std::vector<std::string>& argv, const std::string& dir = "") {
    pid_t pid = StartProcess(argv, dir.empty() ? scratch.path() : scratch.PathOf(dir), scratch.PathOf("tool.out"));
    EXPECT_EQ(WaitForProcess(pid, 30), 0) << argv[0] << ":\n" << scratch.Read("tool.out");
    return scratch.Read("tool.out");
  }
  ScratchDirectory scratch;
  std::string day;
  std::string report;
  std::string archive;
};

TEST_F(ArchiverTest, ArcAddsTheMasterReport) {
  const std::string arc = FindTool("arc");
  ASSERT_FALSE(arc.empty()) << "arc is not installed: this test needs the real archiver (apt-get install arc)";
  SetUpHub("ARCHIVE ARC A");
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  ASSERT_NE(scratch.Read(report).find("ECHO"), std::string::npos) << "the run wrote no master report";
  ASSERT_TRUE(scratch.Exists(archive)) << scratch.Read("run.out");
  // arc P ends each member with a form feed, so extract into an empty
  // directory instead (arc X would ask before replacing a file).
  scratch.MakeDirectory("extract");
  Output({arc, "X", scratch.PathOf(archive)}, "extract");
  EXPECT_EQ(scratch.Read("extract/" + report), scratch.Read(report));
  EXPECT_NE(Output({arc, "L", archive}).find(report), std::string::npos);
  EXPECT_FALSE(scratch.Exists("FLATOUT.BAT"));
  EXPECT_NE(scratch.Read("run.out").find(report + " was archived into " + archive), std::string::npos)
      << scratch.Read("run.out");
}

TEST_F(ArchiverTest, ZipAddsTheMasterReport) {
  const std::string zip = FindTool("zip");
  const std::string unzip = FindTool("unzip");
  ASSERT_FALSE(zip.empty()) << "zip is not installed: this test needs the real archiver (apt-get install zip)";
  ASSERT_FALSE(unzip.empty()) << "unzip is not installed (apt-get install unzip)";
  SetUpHub("ARCHIVE ZIP");
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  ASSERT_NE(scratch.Read(report).find("ECHO"), std::string::npos) << "the run wrote no master report";
  ASSERT_TRUE(scratch.Exists(archive)) << scratch.Read("run.out");
  EXPECT_EQ(Output({unzip, "-p", archive, report}), scratch.Read(report));
  EXPECT_FALSE(scratch.Exists("FLATOUT.BAT"));
  EXPECT_NE(scratch.Read("run.out").find(report + " was archived into " + archive), std::string::npos)
      << scratch.Read("run.out");
}

// Installed in a directory whose path holds a blank, the command processor
// is started by its whole path: qvcmd found beside quorvane, or named by
// QUORVANE_COMSPEC.
TEST_F(ArchiverTest, ZipThroughAQvcmdWhosePathHoldsABlank) {
  const std::string unzip = FindTool("unzip");
  ASSERT_FALSE(FindTool("zip").empty())
      << "zip is not installed: this test needs the real archiver (apt-get install zip)";
  ASSERT_FALSE(unzip.empty()) << "unzip is not installed (apt-get install unzip)";
  ScratchDirectory programs;
  const std::string installed = programs.PathOf("Quorvane Programs");
  programs.MakeDirectory("Quorvane Programs");
  for (const auto& [from, to] : {std::pair{QUORVANE_BINARY, "quorvane"}, std::pair{QVCMD_BINARY, "qvcmd"}}) {
    std::filesystem::copy_file(from, installed + "/" + to);
    chmod((installed + "/" + to).c_str(), 0755);
  }
  struct Case {
    const char* description;
    std::string quorvane;
    std::vector<std::string> environment;
  } cases[] = {
      {"qvcmd beside quorvane", installed + "/quorvane", {}},
      {"QUORVANE_COMSPEC", QUORVANE_BINARY, {"QUORVANE_COMSPEC=" + installed + "/qvcmd"}},
  };
  for (const Case& c : cases) {
    SetUpHub("ARCHIVE ZIP");
    std::filesystem::remove(scratch.PathOf(archive));
    const pid_t pid = StartProcess({c.quorvane}, scratch.path(), scratch.PathOf("run.out"), c.environment);
    ASSERT_EQ(WaitForProcess(pid, 60), 0) << c.description << ":\n" << scratch.Read("run.out");
    EXPECT_NE(scratch.Read("run.out").find(report + " was archived into " + archive), std::string::npos)
        << c.description << ":\n"
        << scratch.Read("run.out");
    EXPECT_EQ(Output({unzip, "-p", archive, report}), scratch.Read(report)) << c.description;
  }
}

// A master report named after a MYNETNODE value that holds a C1 CSI: zip
// names it as it adds it, and what reaches the log shows the byte instead
// of passing it to a terminal.
TEST_F(ArchiverTest, ZipNamingAReportWithAControlByteReachesTheLogShown) {
  ASSERT_FALSE(FindTool("zip").empty())
      << "zip is not installed: this test needs the real archiver (apt-get install zip)";
  day = DayOfYearDigits();
  scratch.Write("CRUISE.CTL",
                DosLines({"ZONE 2", std::string("MYNETNODE 250/10\x9B") + "2J", "ARCHIVE ZIP", "250-12.QVL"}));
  scratch.Write("250-12.QVL", DosLines({"7 ECHO 250/12 13"}));
  ASSERT_EQ(RunQuorvane(), 0) << scratch.Read("run.out");
  ASSERT_TRUE(scratch.Exists(std::string("250-10\x9B") + "2J.A" + day.substr(1))) << scratch.Read("run.out");
  const std::string log = scratch.Read("run.out");
  EXPECT_NE(log.find("adding: 250-10\\x9B2J." + day), std::string::npos) << log;
  EXPECT_EQ(log.find_first_of("\x1B\x9B"), std::string::npos) << log;
}

TEST_F(ArchiverTest, MissingArchiverIsNotReportedAsSuccess) {
  SetUpHub("ARCHIVE NOSUCHPACKER A");
  ASSERT_EQ(RunQuorvane(), 1) << "the run ended without its archive: " << scratch.Read("run.out");
  EXPECT_FALSE(scratch.Exists(archive));
  EXPECT_FALSE(scratch.Exists("FLATOUT.BAT"));
  EXPECT_NE(scratch.Read("run.out").find(report + " was NOT archived (archiver result "), std::string::npos)
      << scratch.Read("run.out");
}

}  // namespace
}  // namespace quorvane::testing
