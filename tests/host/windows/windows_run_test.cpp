// The Windows programs as an operator runs them, under Wine in CI: a whole
// run of a hub, the sample hub archived by the programs installed under a
// path with a blank, and the archive step's command processor, which never
// runs what a node dropped into the hub directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "host/environment.h"
#include "host/path.h"
#include "host/process.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

// Sets a variable of the test process, which the programs it starts
// inherit, for the guard's lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const std::string& value) : name_(name) {
    SetEnvironmentVariableW(name_, std::wstring(value.begin(), value.end()).c_str());
  }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const wchar_t* name_;
};

struct Ran {
  host::ChildResult result;
  std::string output;  // standard output and standard error
};

// quorvane.exe in the hub directory, its output a pipe (no console).
Ran RunQuorvane(const std::string& hub) {
  Ran ran;
  host::Supervision supervision;
  supervision.time_limit_seconds = 120;
  supervision.output = [&](std::string_view bytes) { ran.output += bytes; };
  supervision.errors = supervision.output;
  ran.result = host::RunSupervised(QUORVANE_BINARY, {"quorvane.exe"}, hub, supervision);
  return ran;
}

class WindowsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub.Write("CRUISE.CTL", DosLines({"ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLINK 250/1", "OUTBOUND OUT", "ARCHIVE ZIP",
                                      "250-12.QVL"}));
    hub.Write("250-12.QVL", DosLines({"ECHO 250/12 13", "CHAT 250/12"}));
    hub.MakeDirectory("OUT");
    // What a node's mailer could leave in the hub directory: a batch file and
    // a program by the archiver's name. Either writes RAN.TXT if it runs.
    hub.Write("ZIP.BAT", DosLines({"@echo batch> RAN.TXT"}));
    CopyFileW(std::wstring(QVCMD_BINARY, QVCMD_BINARY + std::string(QVCMD_BINARY).size()).c_str(),
              std::filesystem::path(hub.PathOf("ZIP.EXE")).c_str(), FALSE);
  }
  ScratchDirectory hub;
};

TEST_F(WindowsRunTest, ZipBatInTheHubDirectoryIsNotRun) {
  // Wine, like Windows, sets COMSPEC to cmd.exe: quorvane takes qvcmd.exe
  // beside itself all the same.
  ASSERT_TRUE(HostEnvironment().Get("COMSPEC").has_value());
  const Ran ran = RunQuorvane(hub.path());
  ASSERT_TRUE(ran.result.started());
  EXPECT_EQ(ran.result.exit_code, kIncompleteRunExitCode) << ran.output;
  EXPECT_NE(ran.output.find("Bad command or file name"), std::string::npos) << ran.output;
  EXPECT_EQ(ran.output.find("qvcmd: usage"), std::string::npos) << "ZIP.EXE of the hub directory ran";
  EXPECT_FALSE(hub.Exists("RAN.TXT")) << "ZIP.BAT of the hub directory ran";
  EXPECT_FALSE(hub.Exists("FLATOUT.BAT"));

  // The attach carries the real drive and directory of the hub.
  const std::string directory(host::PathBelowRoot(hub.path()));
  EXPECT_EQ(hub.Read("OUT/00FA0001.FLO"), host::DriveOf(hub.path()) + "\\" + directory + "\\250-10.QVL\r\n");
}

TEST_F(WindowsRunTest, CmdExeRunsWhatTheHubDirectoryHoldsWhenTheOperatorNamesIt) {
  // What the default keeps away: cmd.exe, named by the operator, searches
  // the current directory first.
  const std::optional<std::string> cmd = HostEnvironment().Get("COMSPEC");
  ASSERT_TRUE(cmd.has_value());
  const ScopedVariable comspec(L"QUORVANE_COMSPEC", *cmd);
  Ran ran = RunQuorvane(hub.path());
  ASSERT_TRUE(ran.result.started());
  EXPECT_NE(ran.output.find("qvcmd: usage"), std::string::npos) << "ZIP.EXE comes first: " << ran.output;
  ASSERT_TRUE(DeleteFileW(std::filesystem::path(hub.PathOf("ZIP.EXE")).c_str()));
  ran = RunQuorvane(hub.path());
  EXPECT_TRUE(hub.Exists("RAN.TXT")) << "then ZIP.BAT: " << ran.output;
}

// Installed where Windows installs programs: both programs under a
// directory whose path holds a blank archive the sample hub, with a Windows
// archiver on PATH (Wine's cabarc.exe: "CABARC N ARCHIVE FILE").
// A log has one kind of line end on Windows, CR LF: its first and last
// lines, the pages and their page breaks, the final screen and what the run
// writes to standard error, for a run that reaches its end and for one that
// stops.
TEST(WindowsLogTest, EveryLineOfTheLogEndsInCrLf) {
  struct Case {
    const char* description;
    std::vector<std::string> control;  // none: no control file
    const char* error;                 // what standard error says
  } cases[] = {
      {"a line not understood",
       {"ZONE 1", "MYNETNODE 250/10", "MYNETHUB 250/10", "UPLNK 250/1", "UPLINK 250/1", "OUTBOUND OUT", "250-12.QVL"},
       "quorvane: CRUISE.CTL line 4 not understood: \"UPLNK 250/1\"\r\n"},
      {"no control file", {}, "quorvane: File not found: CRUISE.CTL ("},
  };
  for (const Case& c : cases) {
    ScratchDirectory hub;
    if (!c.control.empty()) hub.Write("CRUISE.CTL", DosLines(c.control));
    hub.Write("250-12.QVL", DosLines({"ECHO 250/12 13"}));
    hub.MakeDirectory("OUT");
    const Ran ran = RunQuorvane(hub.path());
    ASSERT_TRUE(ran.result.started()) << c.description;
    EXPECT_NE(ran.output.find(c.error), std::string::npos) << c.description << ":\n" << ran.output;
    int lines = 0;
    for (std::size_t at = ran.output.find('\n'); at != std::string::npos; at = ran.output.find('\n', at + 1)) {
      ++lines;
      EXPECT_TRUE(at > 0 && ran.output[at - 1] == '\r') << c.description << ": line " << lines << " ends in LF alone";
    }
    EXPECT_GE(lines, 3) << c.description << ": " << ran.output;
    EXPECT_EQ(ran.output.substr(ran.output.size() - 2), "\r\n") << c.description;
  }
}

TEST(WindowsInstallTest, ProgramsUnderADirectoryWithABlankArchiveTheSampleHub) {
  ScratchDirectory scratch;
  std::filesystem::copy(std::filesystem::path(QUORVANE_SOURCE_DIR) / "examples" / "hub", scratch.PathOf("hub"),
                        std::filesystem::copy_options::recursive);
  std::string control = scratch.Read("hub/CRUISE.CTL");
  const std::size_t archive_line = control.find("ARCHIVE ZIP\r\n");
  ASSERT_NE(archive_line, std::string::npos) << "the sample hub archives with zip";
  control.replace(archive_line, std::string("ARCHIVE ZIP").size(), "ARCHIVE CABARC N");
  scratch.Write("hub/CRUISE.CTL", control);
  scratch.MakeDirectory("Program Files/Quorvane");
  const std::string installed = scratch.PathOf("Program Files/Quorvane");
  ASSERT_NE(installed.find(' '), std::string::npos);
  for (const char* binary : {QUORVANE_BINARY, QVCMD_BINARY}) {
    const std::filesystem::path from(binary);
    std::filesystem::copy_file(from, std::filesystem::path(installed) / from.filename());
  }

  Ran ran;
  host::Supervision supervision;
  supervision.time_limit_seconds = 120;
  supervision.output = [&](std::string_view bytes) { ran.output += bytes; };
  supervision.errors = supervision.output;
  const std::string quorvane = installed + "\\quorvane.exe";
  ran.result = host::RunSupervised(quorvane, {quorvane}, scratch.PathOf("hub"), supervision);
  ASSERT_TRUE(ran.result.started());
  EXPECT_EQ(ran.result.exit_code, kCompleteRunExitCode) << ran.output;

  // The report of today and its archive, as the last box names them.
  const std::string archived = " was archived into ";
  const std::size_t said = ran.output.find(archived);
  ASSERT_NE(said, std::string::npos) << ran.output;
  const std::size_t report_start = ran.output.rfind(' ', said - 1) + 1;
  const std::string report = ran.output.substr(report_start, said - report_start);
  const std::string archive = ran.output.substr(said + archived.size(), report.size());
  ASSERT_EQ(report.rfind("250-10.", 0), 0u) << ran.output;
  ASSERT_EQ(archive, "250-10.A" + report.substr(8)) << ran.output;
  EXPECT_EQ(scratch.Read("hub/" + archive).substr(0, 4), "MSCF") << "a cabinet";
  EXPECT_FALSE(scratch.Exists("hub/FLATOUT.BAT"));

  // What the cabinet holds is the report.
  wchar_t cabarc[MAX_PATH];
  ASSERT_NE(SearchPathW(nullptr, L"cabarc.exe", nullptr, MAX_PATH, cabarc, nullptr), 0u);
  scratch.MakeDirectory("out");
  std::string listing;
  host::Supervision extract;
  extract.time_limit_seconds = 60;
  extract.output = [&](std::string_view bytes) { listing += bytes; };
  extract.errors = extract.output;
  const std::string cabarc_path = std::filesystem::path(cabarc).string();
  const host::ChildResult extracted = host::RunSupervised(
      cabarc_path, {cabarc_path, "X", scratch.PathOf("hub/" + archive), scratch.PathOf("out") + "\\"}, scratch.path(),
      extract);
  ASSERT_TRUE(extracted.started());
  EXPECT_EQ(extracted.exit_code, 0) << listing;
  EXPECT_EQ(scratch.Read("out/" + report), scratch.Read("hub/" + report)) << listing;
}

TEST(WindowsConsoleEventTest, CtrlCEndsTheArchiversTreeAndTakesTheBatchFileAway) {
  // quorvane in a console of its own, which the test then joins to send the
  // event, and in a job of ours, to count what is left of its processes.
  ScratchDirectory hub;
  // The archiver: a command interpreter on PATH that loops for ever.
  hub.Write("CRUISE.CTL", DosLines({"ZONE 1", "MYNETNODE 250/10", "ARCHIVE CMD /C for /l %i in (1,0,2) do @rem",
                                    "250-12.QVL"}));
  hub.Write("250-12.QVL", DosLines({"ECHO 250/12 13"}));
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  ASSERT_NE(job, nullptr);
  std::wstring command_line = L"quorvane.exe";
  const std::wstring binary(QUORVANE_BINARY, QUORVANE_BINARY + std::string(QUORVANE_BINARY).size());
  const std::wstring directory = std::filesystem::path(hub.path()).wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created{};
  ASSERT_NE(CreateProcessW(binary.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                           CREATE_NEW_CONSOLE | CREATE_SUSPENDED, nullptr, directory.c_str(), &startup, &created),
            0);
  AssignProcessToJobObject(job, created.hProcess);
  ResumeThread(created.hThread);
  CloseHandle(created.hThread);

  // Until the archiver runs: FLATOUT.BAT is there while it does.
  for (int wait = 0; wait < 600 && !hub.Exists("FLATOUT.BAT"); ++wait) Sleep(50);
  ASSERT_TRUE(hub.Exists("FLATOUT.BAT")) << "the archive step never began";
  Sleep(500);
  FreeConsole();
  ASSERT_NE(AttachConsole(created.dwProcessId), 0) << "cannot join quorvane's console: " << GetLastError();
  SetConsoleCtrlHandler(nullptr, TRUE);  // the test itself goes on
  ASSERT_NE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0);
  ASSERT_EQ(WaitForSingleObject(created.hProcess, 60000), WAIT_OBJECT_0) << "quorvane did not end";
  DWORD code = 0;
  GetExitCodeProcess(created.hProcess, &code);
  CloseHandle(created.hProcess);
  FreeConsole();
  SetConsoleCtrlHandler(nullptr, FALSE);
  EXPECT_EQ(code, 0xC000013AU) << "ended as Ctrl-C ends a program";
  EXPECT_FALSE(hub.Exists("FLATOUT.BAT"));
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  for (int wait = 0; wait < 100; ++wait) {
    QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr);
    if (accounting.ActiveProcesses == 0) break;
    Sleep(50);
  }
  EXPECT_EQ(accounting.ActiveProcesses, 0U) << "qvcmd or the archiver outlived the run";
  EXPECT_GE(accounting.TotalProcesses, 3U) << "quorvane, qvcmd and the archiver ran";
  CloseHandle(job);
}

TEST(WindowsQvcmdTest, FindsProgramsOnTheWindowsPath) {
  // cmd.exe is on Wine's PATH as on Windows': CMD finds CMD.EXE there, and
  // the program's exit code is qvcmd's.
  ScratchDirectory scratch;
  scratch.Write("RUN.BAT", DosLines({"@REM found on PATH, separated by ;", "cmd /c echo from cmd", "CMD.EXE /C exit 7"}));
  std::string output;
  host::Supervision supervision;
  supervision.time_limit_seconds = 60;
  supervision.output = [&](std::string_view bytes) { output += bytes; };
  supervision.errors = supervision.output;
  const host::ChildResult result = host::RunSupervised(QVCMD_BINARY, {"qvcmd.exe", "/C", "RUN"}, scratch.path(),
                                                       supervision);
  ASSERT_TRUE(result.started());
  EXPECT_EQ(result.exit_code, 7) << output;
  EXPECT_NE(output.find("from cmd"), std::string::npos) << output;
  EXPECT_EQ(output.find("Bad command"), std::string::npos) << output;
}

}  // namespace
}  // namespace quorvane::testing
