// The Windows host's own answers, under Wine in CI: drive letters from the
// process, names in code page 437 taken as written, the letter case a file
// was made with, the lock and the exclusive create, programs started by
// their file alone, and the archiver's whole tree stopped at its limit.
#include <windows.h>
// windows.h makes FindFirstFile a macro, which would rename DosFiles' own.
#undef FindFirstFile

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "fakes/fakes.h"
#include "host/environment.h"
#include "host/file_system.h"
#include "host/path.h"
#include "host/process.h"

namespace quorvane::testing {
namespace {

// A drive letter that the process does not have.
char MissingDrive() {
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    if ((drives & (1UL << (letter - 'A'))) == 0) return letter;
  }
  ADD_FAILURE() << "every drive from Q: to Y: exists";
  return 'Q';
}

TEST(WindowsPathTest, DrivesRootsAndSeparators) {
  struct Case {
    const char* description;
    std::string path;
    bool absolute;
    std::string root;
    std::string drive;
    std::string below_root;
    std::string parent;
  } cases[] = {
      {"a directory on D:", "D:\\HUB\\FIDO", true, "D:\\", "D:", "HUB\\FIDO", "D:\\HUB"},
      {"just below the root", "d:\\HUB", true, "d:\\", "D:", "HUB", "d:\\"},
      {"forward slashes", "Z:/srv/hub", true, "Z:/", "Z:", "srv/hub", "Z:/srv"},
      {"a network share", "\\\\SERVER\\FIDO\\HUB", true, "\\\\SERVER\\FIDO\\", "C:", "HUB", "\\\\SERVER\\FIDO\\"},
      {"relative", "HUB\\FIDO", false, host::RootPath(), "C:", "HUB\\FIDO", "HUB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::IsAbsolutePath(c.path), c.absolute) << c.description;
    EXPECT_EQ(host::RootOf(c.path), c.root) << c.description;
    EXPECT_EQ(host::DriveOf(c.path), c.drive) << c.description;
    EXPECT_EQ(host::PathBelowRoot(c.path), c.below_root) << c.description;
    EXPECT_EQ(host::ParentPath(c.path), c.parent) << c.description;
  }
  EXPECT_EQ(host::JoinPath("D:", "X.QVL"), "D:\\X.QVL") << "never drive-relative";
  EXPECT_EQ(host::JoinPath("D:\\HUB\\", "X.QVL"), "D:\\HUB\\X.QVL");
  EXPECT_EQ(host::WithoutTrailingSeparators("D:\\HUB\\\\"), "D:\\HUB");
  EXPECT_EQ(host::WithoutTrailingSeparators("D:\\"), "D:\\") << "the root stays the root";
  EXPECT_EQ(host::SearchListSeparator(), ';');
}

TEST(WindowsDosFilesTest, TheProcessDrivesAndDirectory) {
  ScratchDirectory scratch;
  scratch.Write("250-1.QVL", "report");
  DosFiles files(scratch.path());
  EXPECT_EQ(files.CurrentDrive(), host::DriveOf(scratch.path()));
  EXPECT_EQ(files.CurrentDrive().size(), 2U);
  EXPECT_EQ(files.CurrentDirectory(), std::string(host::PathBelowRoot(scratch.path())));

  // The same file by its full DOS name, with and without the drive, and
  // through Wine's Z:, where the Linux root is.
  const std::string full = files.CurrentDrive() + "\\" + files.CurrentDirectory() + "\\250-1.QVL";
  EXPECT_TRUE(files.ResolveExisting(full).ok) << full;
  EXPECT_TRUE(files.ResolveExisting("\\" + files.CurrentDirectory() + "\\250-1.QVL").ok);
  EXPECT_TRUE(files.ResolveExisting("Z:\\").ok) << "Wine's Z: is a drive of the process";

  const std::string missing = std::string(1, MissingDrive()) + ":\\HUB\\250-1.QVL";
  const HostName resolved = files.ResolveExisting(missing);
  EXPECT_FALSE(resolved.ok);
  EXPECT_EQ(resolved.error, DosError::kPathNotFound) << missing;
}

TEST(WindowsDosFilesTest, NamesAreTakenAsWritten) {
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  scratch.Write("master.qvl", "lower");
  scratch.Write("A.QVL", "plain");

  // The letter case the file was made with, as the directory shows it.
  const HostName master = files.ResolveExisting("MASTER.QVL");
  ASSERT_TRUE(master.ok);
  EXPECT_EQ(host::LastPathComponent(master.path), "master.qvl");
  DirectoryEntry entry;
  FakeClock clock;
  ASSERT_EQ(files.FindFirstFile(entry, std::string("MASTER.QVL") + '\0', 0, clock), 0);
  EXPECT_EQ(entry.name, "master.qvl");

  // A trailing blank or point is part of the name, as on DOS.
  EXPECT_FALSE(files.ResolveExisting("A.QVL ").ok);
  EXPECT_FALSE(files.ResolveExisting("A.QVL.").ok);

  // Code page 437 bytes are their characters on Windows: 0x84 is "ä", 0x9B "¢".
  const std::string dos_name = "R\x84SUM\x9B.QVL";
  files.OpenOutput(dos_name, false, nullptr)->Close();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(scratch.path()) / L"R\u00E4SUM\u00A2.QVL"));
  const std::vector<std::string> names = host::RealFileSystem().ListDirectory(scratch.path());
  EXPECT_NE(std::find(names.begin(), names.end(), dos_name), names.end()) << "listed in code page 437 again";

  // A device name is no report file: never the console to wait on, never a
  // file of that name that Windows' own tools could not remove.
  for (const char* device : {"CON", "nul.qvl", "COM1", "Lpt9.TXT", "AUX "}) {
    EXPECT_EQ(Outcome([&] { files.OpenOutput(device, false, nullptr); }), "error: Path/File access error") << device;
    EXPECT_EQ(Outcome([&] { files.OpenInput(device, nullptr); }), "error: File not found") << device;
  }
  for (const char* file : {"CONSOLE.QVL", "COM0", "NULL"}) {
    EXPECT_EQ(Outcome([&] { files.OpenOutput(file, false, nullptr)->Close(); }), "") << file;
  }
}

TEST(WindowsFileSystemTest, LockExclusiveCreateAndReplace) {
  ScratchDirectory scratch;
  host::FileSystem& disk = host::RealFileSystem();
  const std::string lock = scratch.PathOf("QUORVANE.LCK");
  auto first = disk.OpenForUpdate(lock, host::UpdateOpen::kExistingOrNew, host::kReadWriteForOwner);
  auto second = disk.OpenForUpdate(lock, host::UpdateOpen::kExisting, host::kReadWriteForOwner);
  ASSERT_TRUE(first.ok() && second.ok());
  ASSERT_TRUE(first.value()->TryLock().ok());
  EXPECT_EQ(first.value()->TryLock().value(), host::LockOutcome::kTaken) << "the holder may take it again";
  ASSERT_TRUE(first.value()->WriteAt(0, "1234\n").ok());
  EXPECT_EQ(second.value()->TryLock().value(), host::LockOutcome::kHeldElsewhere);
  char holder[8] = {};
  ASSERT_TRUE(second.value()->ReadAt(0, holder, 5).ok()) << "the holder's number stays readable";
  EXPECT_EQ(std::string(holder, 5), "1234\n");
  ASSERT_TRUE(first.value()->Close().ok());
  EXPECT_EQ(second.value()->TryLock().value(), host::LockOutcome::kTaken) << "free once its holder closed it";

  const std::string flag = scratch.PathOf("00FA0001.BSY");
  auto made = disk.CreateExclusive(flag, host::kReadWriteForAll);
  ASSERT_TRUE(made.ok());
  auto again = disk.CreateExclusive(scratch.PathOf("00fa0001.bsy"), host::kReadWriteForAll);
  ASSERT_FALSE(again.ok()) << "another case is the same name";
  EXPECT_EQ(again.error(), host::FileError::kExists);

  scratch.Write("MASTER.QVL", "yesterday");
  scratch.Write("new.tmp", "today");
  ASSERT_TRUE(disk.Rename(scratch.PathOf("new.tmp"), scratch.PathOf("MASTER.QVL")).ok());
  EXPECT_EQ(scratch.Read("MASTER.QVL"), "today");
  EXPECT_FALSE(scratch.Exists("new.tmp"));
}

TEST(WindowsFileSystemTest, AReportIsReplacedWhileTheMailerReadsIt) {
  ScratchDirectory scratch;
  host::FileSystem& disk = host::RealFileSystem();
  scratch.Write("250-10.QVL", "yesterday");
  scratch.Write("250-10.tmp", "today");
  auto mailer = disk.OpenForReading(scratch.PathOf("250-10.QVL"));
  ASSERT_TRUE(mailer.ok());
  const host::FileStatus renamed = disk.Rename(scratch.PathOf("250-10.tmp"), scratch.PathOf("250-10.QVL"));
  ASSERT_TRUE(renamed.ok()) << "replacing an open file";
  EXPECT_EQ(scratch.Read("250-10.QVL"), "today");
  char bytes[16] = {};
  const host::FileResult<std::size_t> got = mailer.value()->Read(bytes, sizeof bytes);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(std::string(bytes, got.value()), "yesterday") << "the mailer reads what it opened";
}

// The command interpreter Wine provides.
std::string CommandInterpreter() {
  const std::optional<std::string> comspec = HostEnvironment().Get("COMSPEC");
  EXPECT_TRUE(comspec.has_value()) << "Windows always sets COMSPEC";
  return comspec.value_or("C:\\windows\\system32\\cmd.exe");
}

TEST(WindowsProcessTest, ProgramsAreRunByTheirFileAlone) {
  ScratchDirectory scratch;
  scratch.Write("RUN.BAT", "@echo batch\r\n");
  EXPECT_FALSE(host::IsRunnableFile(scratch.PathOf("RUN.BAT"))) << "Windows would hand it to cmd.exe";
  EXPECT_FALSE(host::IsRunnableFile(scratch.path())) << "a directory";
  EXPECT_TRUE(host::IsRunnableFile(CommandInterpreter()));

  std::string output;
  host::Supervision supervision;
  supervision.output = [&](std::string_view bytes) { output += bytes; };
  const host::ChildResult result = host::RunSupervised(
      CommandInterpreter(), {"cmd.exe", "/c", "echo", "a \"quoted\" word&", "&", "exit", "3"}, scratch.path(),
      supervision);
  ASSERT_TRUE(result.started());
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_NE(output.find("a \\\"quoted\\\" word&\""), std::string::npos) << output;

  const host::ChildResult missing = host::RunSupervised(scratch.PathOf("NONE.EXE"), {}, scratch.path(), {});
  ASSERT_FALSE(missing.started());
  EXPECT_EQ(*missing.start_error, host::StartError::kNotFound);
}

TEST(WindowsProcessTest, TheTimeLimitStopsTheWholeTree) {
  ScratchDirectory scratch;
  // An inner command interpreter that loops for ever and holds the output
  // pipe: were it left running, the run would wait for the pipe for ever.
  host::Supervision supervision;
  supervision.time_limit_seconds = 1;
  const host::ChildResult result = host::RunSupervised(
      CommandInterpreter(), {"cmd.exe", "/c", CommandInterpreter(), "/c", "for /l %i in (1,0,2) do @rem"},
      scratch.path(), supervision);
  ASSERT_TRUE(result.started());
  EXPECT_FALSE(result.finished);
}

}  // namespace
}  // namespace quorvane::testing
