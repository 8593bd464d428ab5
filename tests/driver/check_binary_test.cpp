// quorvane --check as an operator runs it: on a copy of the sample hub it
// names every report file and leaves every file's bytes and times as they
// were; a typo makes it exit 1; a FIFO or a device is never opened, nor
// waited for; the archiver is looked for as qvcmd and cron would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "driver/quorvane_binary.h"
#include "fakes/fakes.h"
#include "outbound/child_process.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

bool Told(const BinaryOutcome& outcome, const std::string& line) {
  const std::vector<std::string> lines = LinesOf(outcome.out);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool ToldLineStarting(const BinaryOutcome& outcome, const std::string& start) {
  for (const std::string& line : LinesOf(outcome.out)) {
    if (line.starts_with(start)) return true;
  }
  return false;
}

// What a file is on disk: its bytes (a directory's names) and its times to
// the nanosecond.
struct FileState {
  std::string bytes;
  long long modified_seconds = 0;
  long long modified_nanoseconds = 0;
  long long changed_seconds = 0;
  long long changed_nanoseconds = 0;
  bool operator==(const FileState&) const = default;
};

// Every name below the directory, the directory itself included, with its
// state; links are described, not followed.
std::map<std::string, FileState> Snapshot(const std::string& directory) {
  std::map<std::string, FileState> states;
  const auto note = [&](const std::filesystem::path& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) return;
    FileState state{{},
                    static_cast<long long>(status.st_mtim.tv_sec),
                    static_cast<long long>(status.st_mtim.tv_nsec),
                    static_cast<long long>(status.st_ctim.tv_sec),
                    static_cast<long long>(status.st_ctim.tv_nsec)};
    if (S_ISREG(status.st_mode)) {
      state.bytes = ReadHostFile(path.string());
    } else if (S_ISDIR(status.st_mode)) {
      for (const std::string& name : host::RealFileSystem().ListDirectory(path.string())) state.bytes += name + "\n";
    }
    states[path.string()] = state;
  };
  note(directory);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) note(entry.path());
  return states;
}

// A copy of the sample hub, and a directory of stand-in programs beside it.
class SampleHub {
 public:
  SampleHub() {
    std::filesystem::copy(std::string(QUORVANE_SOURCE_DIR) + "/examples/hub", hub.path(),
                          std::filesystem::copy_options::recursive);
  }
  // An executable shell script in the stand-ins' directory.
  void StandIn(const std::string& name) {
    bin.Write(name, "#!/bin/sh\nexit 0\n");
    chmod(bin.PathOf(name).c_str(), 0755);
  }
  // The sample's control file with lines added at its end.
  void AddToControlFile(const std::vector<std::string>& lines) {
    hub.Write("CRUISE.CTL", hub.Read("CRUISE.CTL") + DosLines(lines));
  }
  BinaryOutcome Check(const std::vector<std::string>& arguments = {"--check"},
                      std::map<std::string, std::string> variables = {}) {
    // ZIP is the stand-in on PATH; the command processor is qvcmd beside
    // quorvane.
    variables.emplace("PATH", bin.path());
    variables.emplace("COMSPEC", "");
    variables.emplace("QUORVANE_COMSPEC", "");
    return RunQuorvane(hub.path(), arguments, variables);
  }

  ScratchDirectory hub;
  ScratchDirectory bin;
};

TEST(CheckBinaryTest, TheSampleHubIsToldWholeAndLeftAsItWas) {
  SampleHub sample;
  sample.StandIn("zip");
  const std::map<std::string, FileState> before = Snapshot(sample.hub.path());
  const BinaryOutcome outcome = sample.Check();
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out;
  EXPECT_EQ(outcome.err, "");
  for (const char* report : {"250-12.QVL", "250-13.QVL", "250-14.QVL", "260-5.QVL", "251-1.QVL"}) {
    EXPECT_TRUE(ToldLineStarting(outcome, std::string("report ") + report + ": " + report + ", ")) << report;
  }
  EXPECT_TRUE(
      Told(outcome, "archive: ZIP is " + sample.bin.PathOf("zip") + ", as qvcmd finds it on PATH " + sample.bin.path()))
      << outcome.out;
  EXPECT_TRUE(Told(outcome, "check: tonight's run would do all that its control file asks")) << outcome.out;
  EXPECT_EQ(Snapshot(sample.hub.path()), before) << "every name, byte, modification and change time as it was";
}

// What the control file asks, changed at its end, and the exit code.
TEST(CheckBinaryTest, ExitCodesOfChangedControlFiles) {
  struct Case {
    const char* description;
    std::vector<std::string> added;
    int exit_code;
    std::string line;
  } cases[] = {
      {"a typo of UPLINK",
       {"UPLNK 250/1"},
       kIncompleteRunExitCode,
       "line 21: UPLNK 250/1: not understood: no keyword and no such file"},
      {"empty lines and comments",
       {"", "% a comment", "   ", "  % another"},
       0,
       "check: tonight's run would do all that its control file asks"},
      {"a report file the node did not send",
       {"250-99.QVL"},
       0,
       "line 21: 250-99.QVL: a missing report file, noted in the junkyard: no such file"},
  };
  for (const Case& c : cases) {
    SampleHub sample;
    sample.StandIn("zip");
    sample.AddToControlFile(c.added);
    const std::map<std::string, FileState> before = Snapshot(sample.hub.path());
    const BinaryOutcome outcome = sample.Check();
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.description << "\n" << outcome.out;
    EXPECT_TRUE(Told(outcome, c.line)) << c.description << "\n" << outcome.out;
    EXPECT_EQ(Snapshot(sample.hub.path()), before) << c.description;
  }
}

// A FIFO without a writer would hold an open for reading that waits, and a
// device may answer being opened: the check and the run look first and open
// neither, whether it stands as a report file, the added information, the
// control file or the lock. Every open of the name is logged by a preloaded
// library; the log must stay empty.
TEST(CheckBinaryTest, AFifoOrADeviceIsNeverOpened) {
  struct Case {
    const char* description;
    std::string name;
    bool fifo;  // else a link to a device
    std::vector<std::string> arguments;
    int exit_code;
  } cases[] = {
      {"a FIFO as a report file", "250-99.QVL", true, {"--check"}, 0},
      {"a device as a report file", "250-99.QVL", false, {"--check"}, 0},
      {"a FIFO as the added information", "HUBNEWS.TXT", true, {"--check"}, 0},
      {"a device as the added information", "HUBNEWS.TXT", false, {"--check"}, 0},
      {"a FIFO as the control file",
       "PIPE.CTL",
       true,
       {"--check", "PIPE.CTL"},
       DosErrorExitCode(DosError::kAccessError)},
      {"a device as the control file",
       "PIPE.CTL",
       false,
       {"--check", "PIPE.CTL"},
       DosErrorExitCode(DosError::kAccessError)},
      {"a FIFO as the lock", "QUORVANE.LCK", true, {"--check"}, DosErrorExitCode(DosError::kAccessError)},
      // The run looks first too and goes on without them; its exit code is
      // 1 because the stand-in archiver makes no archive.
      {"the run, a FIFO as a report file", "250-99.QVL", true, {}, kIncompleteRunExitCode},
      {"the run, a device as a report file", "250-99.QVL", false, {}, kIncompleteRunExitCode},
      {"the run, a FIFO as the added information", "HUBNEWS.TXT", true, {}, kIncompleteRunExitCode},
      {"the run, a device as the added information", "HUBNEWS.TXT", false, {}, kIncompleteRunExitCode},
  };
  for (const Case& c : cases) {
    SampleHub sample;
    sample.StandIn("zip");
    sample.AddToControlFile({"250-99.QVL"});
    const std::string path = sample.hub.PathOf(c.name);
    std::filesystem::remove(path);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << c.description;
    } else {
      std::filesystem::create_symlink("/dev/zero", path);
    }
    ScratchDirectory logs;
    logs.Write("go", "");
    std::map<std::string, std::string> variables;
    for (const std::string& setting : PreloadEnvironment(QUORVANE_STALL_OPEN)) {
      variables[setting.substr(0, setting.find('='))] = setting.substr(setting.find('=') + 1);
    }
    variables["QUORVANE_STALL_NAME"] = c.name;
    variables["QUORVANE_STALL_LOG"] = logs.PathOf("opened");
    variables["QUORVANE_STALL_UNTIL"] = logs.PathOf("go");
    const BinaryOutcome outcome = sample.Check(c.arguments, variables);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.description << "\n" << outcome.out << outcome.err;
    EXPECT_FALSE(logs.Exists("opened")) << c.description << ": opened";
  }
}

// The archiver is looked for as qvcmd would look for it, on PATH, and cron's
// PATH is tried too.
TEST(CheckBinaryTest, TheArchiverOnPathAndUnderCron) {
  struct Case {
    const char* description;
    std::string archive_line;
    bool stand_in;
    int exit_code;
    std::string line;
  } cases[] = {
      {"a program found on PATH alone", "ARCHIVE QVSTANDIN -q", true, 0,
       "archive: warning: under cron, whose PATH is /usr/bin:/bin, QVSTANDIN is not found"},
      {"a program found nowhere", "ARCHIVE QVNOSUCH -q", false, kIncompleteRunExitCode,
       "check: tonight's run would not do all that its control file asks: no archive: QVNOSUCH is not found"},
      {"a program of cron's PATH", "ARCHIVE SH -c true", false, 0,
       "archive: SH is /bin/sh, as qvcmd finds it on PATH "},
  };
  for (const Case& c : cases) {
    SampleHub sample;
    if (c.stand_in) sample.StandIn("qvstandin");
    sample.AddToControlFile({c.archive_line});
    const BinaryOutcome outcome = sample.Check({"--check"}, {{"PATH", sample.bin.path() + ":/bin"}});
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.description << "\n" << outcome.out;
    EXPECT_TRUE(ToldLineStarting(outcome, c.line)) << c.description << "\n" << outcome.out;
  }
}

// Started by root in a hub of another user's, the check takes on that user
// as the run does: it says so, and what that user may not read it does not
// read.
TEST(CheckBinaryTest, AsRootItActsAsTheHubsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "a check as root needs root";
  const passwd* mailer = getpwnam("nobody");
  if (mailer == nullptr) GTEST_SKIP() << "no user nobody to stand in for the mailer's user";
  SampleHub sample;
  sample.StandIn("zip");
  // Root's own control file, readable by root alone.
  ScratchDirectory root;
  root.Write("SECRET.CTL", DosLines({"ZONE 1", "250-12.QVL"}));
  chmod(root.PathOf("SECRET.CTL").c_str(), 0600);
  for (const std::string& directory : {sample.hub.path(), sample.bin.path(), root.path()}) {
    chmod(directory.c_str(), 0755);
  }
  ASSERT_EQ(lchown(sample.hub.path().c_str(), mailer->pw_uid, mailer->pw_gid), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sample.hub.path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), mailer->pw_uid, mailer->pw_gid), 0) << entry.path();
  }
  const std::map<std::string, FileState> before = Snapshot(sample.hub.path());

  const BinaryOutcome outcome = sample.Check();
  EXPECT_EQ(outcome.exit_code, 0) << outcome.out << outcome.err;
  const std::string user(mailer->pw_name);
  EXPECT_TRUE(Told(outcome, "setting: hub directory " + sample.hub.path() + ", owned by " + user)) << outcome.out;
  EXPECT_TRUE(Told(
      outcome, "setting: checked as user " + user + ", the hub directory's owner, instead of root, as the run does"))
      << outcome.out;
  EXPECT_EQ(Snapshot(sample.hub.path()), before);

  const std::string secret = "C:" + root.PathOf("SECRET.CTL");
  const BinaryOutcome refused = sample.Check({"--check", secret});
  EXPECT_EQ(refused.exit_code, DosErrorExitCode(DosError::kAccessError)) << refused.out;
  EXPECT_TRUE(Told(refused, "check: tonight's run would stop: Path/File access error: " + secret)) << refused.out;
  EXPECT_FALSE(ToldLineStarting(refused, "report ")) << "root's file was read: " << refused.out;
}

}  // namespace
}  // namespace quorvane::testing
