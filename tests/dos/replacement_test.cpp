// Replacing a file whole through a handle: the old file stays as it was
// until the new one is complete, keeps its name, mode, owner and links, and
// nothing of a stopped or failed replacement is left on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "dos/text_files.h"
#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "fakes/small_disk.h"
#include "fakes/test_disk.h"
#include "host/signals.h"

namespace quorvane::testing {
namespace {

// Lists a directory on the real disk. The tests mostly compare the whole listing in order, so a
// file left behind under any name makes them fail.
std::vector<std::string> Listing(const std::string& directory) {
  return host::RealFileSystem().ListDirectory(directory);
}

// The names in a directory that have the temporary pattern.
std::vector<std::string> Temporaries(const std::string& directory) {
  // No final name is given to the check, so temporaries of any file are counted.
  std::vector<std::string> names;
  for (const std::string& name : Listing(directory)) {
    if (IsReplacementTemporaryName(name)) names.push_back(name);
  }
  return names;
}

// Reads what an open descriptor sees from its start.
std::string ReadDescriptor(int fd) {
  std::string bytes;
  char buffer[4096];
  // The offset is moved to the start first, so the result does not depend on what was read before.
  // The loop ends at the end of the file and also on a read error, as n is signed.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

// Uses lstat, so a symbolic link is reported itself and not the file it points to; the link test
// relies on this. On failure the test is marked failed and a zeroed structure comes back.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Members are destroyed in reverse order, so the report goes before the table it was opened in,
// and both before the scratch directory.
class ReplacementTest : public ::testing::Test {
 protected:
  ReplacementTest() : files(scratch.path()), open_files(files) {}
  ScratchDirectory scratch;
  DosFiles files;
  OpenFiles open_files;
  TextOutputFile report;
};

// A temporary name is a fixed prefix, the final name, a dot, the process number in digits and
// ".tmp".
TEST(ReplacementNameTest, TemporaryNamePattern) {
  EXPECT_EQ(ReplacementTemporaryName("250-1.QVL", 4711), ".quorvane-250-1.QVL.4711.tmp");
  // The number is taken from the end, so the final name may hold dots itself:
  // ".quorvane-a.b.c.1.tmp" belongs to "a.b.c". Letter case counts, both in the fixed parts and in
  // the final name.
  struct Case {
    const char* name;
    const char* final_name;  // "" for any
    bool matches;
  } cases[] = {
      {".quorvane-250-1.QVL.4711.tmp", "", true},
      {".quorvane-250-1.QVL.4711.tmp", "250-1.QVL", true},
      {".quorvane-250-1.QVL.4711.tmp", "250-1.355", false},
      {".quorvane-250-1.QVL.4711.tmp", "250-1.qvl", false},
      {".quorvane-a.b.c.1.tmp", "a.b.c", true},
      {".quorvane-.1.tmp", "", false},  // no final name
      {".quorvane-250-1.QVL..tmp", "", false},
      {".quorvane-250-1.QVL.47x1.tmp", "", false},
      {".quorvane-250-1.QVL.4711", "", false},
      {"quorvane-250-1.QVL.4711.tmp", "", false},
      {".QUORVANE-250-1.QVL.4711.TMP", "", false},  // what an upper-cased control line would say
      {".quorvane-250-1.QVL.4711.tmp.bak", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsReplacementTemporaryName(c.name, c.final_name), c.matches) << c.name << " for " << c.final_name;
  }
}

TEST_F(ReplacementTest, OldFileStaysUntilTheNewOneIsComplete) {
  scratch.Write("250-1.QVL", "yesterday\r\n");
  // This descriptor stays bound to the old file itself and not to its name. After the new file
  // takes over the name, the old contents live on until the descriptor is closed, which is what
  // the last check reads.
  const int reader = open(scratch.PathOf("250-1.QVL").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  report.Open(open_files, "250-1.QVL", OutputMode::kReplace);
  EXPECT_EQ(report.host_path(), scratch.PathOf("250-1.QVL"));
  // The line is longer than the write buffer, so part of it has to reach the disk before the
  // close. A replacement that wrote into the old file would show here.
  report.PrintLine(std::string(100000, 'n'));
  EXPECT_EQ(scratch.Read("250-1.QVL"), "yesterday\r\n") << "more than a buffer written, the old file is whole";
  const std::vector<std::string> temporaries = Temporaries(scratch.path());
  ASSERT_EQ(temporaries.size(), 1u);
  // The process number in the name is ours, as the report is opened in this very process.
  EXPECT_EQ(temporaries[0], ReplacementTemporaryName("250-1.QVL", getpid())) << "beside the final name";
  report.PrintLine("today");
  report.Close();
  EXPECT_EQ(scratch.Read("250-1.QVL"), std::string(100000, 'n') + "\r\ntoday\r\n");
  EXPECT_EQ(Listing(scratch.path()), std::vector<std::string>{"250-1.QVL"});
  EXPECT_EQ(ReadDescriptor(reader), "yesterday\r\n") << "a mailer that opened the old file reads it whole";
  close(reader);
}

// Two files are open in each case, one as a replacement and one as plain output. Stopping must
// undo the first and keep what was printed to the second, so abandoning means different things for
// the two modes.
TEST_F(ReplacementTest, StoppedReplacementLeavesTheOldFile) {
  struct Case {
    const char* description;
    bool old_file;
    std::function<void(TextOutputFile&, TextOutputFile&)> stop;
  } cases[] = {
      {"abandoned after a stop", true,
       [](TextOutputFile& report, TextOutputFile& junkyard) {
         report.Abandon();
         junkyard.Abandon();
       }},
      {"abandoned, no old file", false,
       [](TextOutputFile& report, TextOutputFile& junkyard) {
         report.Abandon();
         junkyard.Abandon();
       }},
      {"handles gone", true, [](TextOutputFile&, TextOutputFile&) {}},
  };
  for (const Case& c : cases) {
    ScratchDirectory here;
    DosFiles dos(here.path());
    if (c.old_file) here.Write("250-1.355", "yesterday\r\n");
    {
      // The table is declared before the handles and so outlives them. The block ends before the
      // checks: in the last case nothing is called at all, and the destructors alone have to drop
      // the replacement and keep the other output.
      OpenFiles table(dos);
      TextOutputFile master_report;
      TextOutputFile junkyard;
      master_report.Open(table, "250-1.355", OutputMode::kReplace);
      junkyard.Open(table, "JUNKYARD.QVL", OutputMode::kOutput);
      master_report.PrintLine("half of today");
      junkyard.PrintLine("kept");
      c.stop(master_report, junkyard);
    }
    if (c.old_file) {
      EXPECT_EQ(here.Read("250-1.355"), "yesterday\r\n") << c.description;
      EXPECT_EQ(Listing(here.path()), (std::vector<std::string>{"250-1.355", "JUNKYARD.QVL"})) << c.description;
    } else {
      // Without an old file an abandoned replacement leaves no file under the final name, not even
      // an empty one.
      EXPECT_EQ(Listing(here.path()), std::vector<std::string>{"JUNKYARD.QVL"}) << c.description;
    }
    EXPECT_EQ(here.Read("JUNKYARD.QVL"), "kept\r\n") << c.description << ": other output is kept";
  }
}

TEST_F(ReplacementTest, KeepsTheOldModeOwnerAndGroup) {
  // Giving a file to another owner takes root, so without it the test fails here and not at a less
  // clear place further down.
  ASSERT_EQ(geteuid(), 0u) << "this test gives the old file another owner and needs root";
  scratch.Write("250-1.QVL", "yesterday\r\n");
  const std::string path = scratch.PathOf("250-1.QVL");
  ASSERT_EQ(chown(path.c_str(), 4242, 4343), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  report.Open(open_files, "250-1.QVL", OutputMode::kReplace);
  report.PrintLine("today");
  report.Close();
  const struct stat info = StatOf(path);
  // The mask leaves out the file type and keeps the permission bits along with setuid, setgid and
  // sticky.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, 4242u);
  EXPECT_EQ(info.st_gid, 4343u);
  EXPECT_EQ(scratch.Read("250-1.QVL"), "today\r\n");

  // A new file gets what a plain create gives under the umask.
  const mode_t previous = umask(027);
  // A plain create asks for 0666, and the umask 027 takes away 027, which leaves 0640. The umask
  // belongs to the whole process, so it is put back right after the close and before any check.
  report.Open(open_files, "NEW.QVL", OutputMode::kReplace);
  report.Close();
  umask(previous);
  EXPECT_EQ(StatOf(scratch.PathOf("NEW.QVL")).st_mode & 07777, 0640u);
}

// A report is no program: a replacement takes the old file's permissions
// but never its setuid, setgid or sticky bit.
TEST_F(ReplacementTest, KeepsNoSetuidSetgidOrStickyBit) {
  // The new mode is the old one with only its lowest nine bits kept: 06777 becomes 0777, and 0640
  // stays as it is.
  struct Case {
    mode_t old_mode;
    mode_t new_mode;
  } cases[] = {{04755, 0755}, {02750, 0750}, {01644, 0644}, {06777, 0777}, {0640, 0640}};
  for (const Case& c : cases) {
    scratch.Write("250-1.QVL", "yesterday\r\n");
    const std::string path = scratch.PathOf("250-1.QVL");
    ASSERT_EQ(chmod(path.c_str(), c.old_mode), 0);
    // Read back before the replacement, since the system may drop a special bit without reporting
    // an error. The case would then pass without having tested anything.
    ASSERT_EQ(StatOf(path).st_mode & 07777, c.old_mode) << std::oct << c.old_mode;
    report.Open(open_files, "250-1.QVL", OutputMode::kReplace);
    report.PrintLine("today");
    report.Close();
    EXPECT_EQ(StatOf(path).st_mode & 07777, c.new_mode) << std::oct << c.old_mode;
  }
}

// The report is opened by an upper-case name while the file on disk has a lower-case one. The
// listing must hold that one name only: a second file in the other case would mean that the old
// one was not recognized.
TEST_F(ReplacementTest, ExistingNameKeepsItsLetterCase) {
  scratch.Write("250-1.qvl", "yesterday\r\n");
  report.Open(open_files, "250-1.QVL", OutputMode::kReplace);
  report.PrintLine("today");
  report.Close();
  EXPECT_EQ(Listing(scratch.path()), std::vector<std::string>{"250-1.qvl"});
  EXPECT_EQ(scratch.Read("250-1.qvl"), "today\r\n");
}

TEST_F(ReplacementTest, LinkIsReplacedAtItsTarget) {
  struct Case {
    const char* description;
    // The first link is the name the report is opened by, the others continue the chain. A leading
    // @ stands for the scratch directory, whose path is known only at run time.
    std::vector<std::pair<std::string, std::string>> links;  // link, what it says
    std::string target;                                      // relative to scratch
    bool old_target;
  } cases[] = {
      {"relative link into a directory", {{"250-1.QVL", "store/up.qvl"}}, "store/up.qvl", true},
      {"absolute link", {{"250-1.QVL", "@/store/up.qvl"}}, "store/up.qvl", true},
      {"link to a link", {{"250-1.QVL", "mid.lnk"}, {"mid.lnk", "store/up.qvl"}}, "store/up.qvl", true},
      {"link upwards", {{"store/in/250-1.QVL", "../up.qvl"}}, "store/up.qvl", true},
      {"dangling link", {{"250-1.QVL", "store/up.qvl"}}, "store/up.qvl", false},
  };
  for (const Case& c : cases) {
    ScratchDirectory here;
    DosFiles dos(here.path());
    // Both levels are needed: from store/in, the text "../up.qvl" leads to store/up.qvl. It must
    // be resolved from the link's own directory and not from the current one.
    here.MakeDirectory("store/in");
    if (c.old_target) here.Write(c.target, "yesterday\r\n");
    for (const auto& [link, says] : c.links) {
      const std::string text = says[0] == '@' ? here.path() + says.substr(1) : says;
      ASSERT_EQ(symlink(text.c_str(), here.PathOf(link).c_str()), 0) << c.description;
    }
    const std::string name = c.links.front().first;
    OpenFiles table(dos);
    TextOutputFile replaced;
    replaced.Open(table, name, OutputMode::kReplace);
    replaced.PrintLine("today");
    // A rename works only within one file system, and a link may lead to another. The temporary
    // file therefore belongs in the target's directory, not in the link's.
    EXPECT_EQ(Temporaries(here.PathOf("store")).size(), 1u) << c.description << ": written beside the target";
    replaced.Close();
    // Renaming onto the link's own name would put a regular file in its place, so each link in the
    // chain is checked.
    for (const auto& [link, says] : c.links) {
      EXPECT_TRUE(S_ISLNK(StatOf(here.PathOf(link)).st_mode)) << c.description << ": " << link << " stays a link";
    }
    EXPECT_EQ(here.Read(c.target), "today\r\n") << c.description;
    // Reading by the first name follows the links, which shows that the chain still leads to the
    // new file.
    EXPECT_EQ(here.Read(name), "today\r\n") << c.description;
    EXPECT_TRUE(Temporaries(here.path()).empty()) << c.description;
    EXPECT_TRUE(Temporaries(here.PathOf("store")).empty()) << c.description;
  }
}

TEST_F(ReplacementTest, OnlyARegularFileIsReplaced) {
  // Opening a FIFO for writing normally waits for a reader, so this case would hang if the name
  // were simply opened.
  ASSERT_EQ(mkfifo(scratch.PathOf("FIFO.QVL").c_str(), 0644), 0);
  scratch.MakeDirectory("DIR.QVL");
  // The link itself could be replaced, but what it leads to is a device. The next one points to
  // itself and has no target at all.
  ASSERT_EQ(symlink("/dev/null", scratch.PathOf("NULL.QVL").c_str()), 0);
  ASSERT_EQ(symlink("LOOP.QVL", scratch.PathOf("LOOP.QVL").c_str()), 0);
  const char* const names[] = {"FIFO.QVL", "DIR.QVL", "NULL.QVL", "LOOP.QVL"};
  for (const char* name : names) {
    EXPECT_EQ(Outcome([&] { report.Open(open_files, name, OutputMode::kReplace); }), "error: Path/File access error")
        << name;
    // A refused open must leave the handle closed and nothing in the table, since the same report
    // object is opened again for the next name.
    EXPECT_FALSE(report.is_open()) << name;
    EXPECT_EQ(open_files.size(), 0u) << name;
  }
  // All four entries are still there and no temporary file was added.
  EXPECT_EQ(Listing(scratch.path()), (std::vector<std::string>{"DIR.QVL", "FIFO.QVL", "LOOP.QVL", "NULL.QVL"}));
}

// A full disk at any step leaves the old file and no temporary file.
TEST(ReplacementDiskFullTest, FullDiskLeavesTheOldFile) {
  constexpr std::size_t kPage = 4096;
  struct Case {
    const char* description;
    // Two pages, 8192 bytes, fit into the write buffer, so the print succeeds and the full disk is
    // noticed only at the close. 1 << 20 bytes, 1048576, do not fit, and the print itself fails.
    std::size_t new_size;  // one page is free: more than that fails
    bool write_fails;      // more than the write buffer: the write itself fails
    bool closed_after_failure;
  } cases[] = {
      {"at the close", 2 * kPage, false, true},
      {"while writing, then abandoned", 1 << 20, true, false},
      {"while writing, then closed", 1 << 20, true, true},
  };
  for (const Case& c : cases) {
    // The disk has two pages and the old file takes one. The new file cannot be stored in the
    // other, and the old one may not be given up to make room.
    SmallDisk disk(2 * kPage);
    ASSERT_TRUE(disk.mounted()) << disk.Refusal();
    const ScratchDirectory& here = disk.directory();
    here.Write("250-1.355", "yesterday\r\n");  // takes the first page
    DosFiles dos(here.path());
    OpenFiles table(dos);
    TextOutputFile master_report;
    master_report.Open(table, "250-1.355", OutputMode::kReplace);
    EXPECT_EQ(Outcome([&] { master_report.Print(std::string(c.new_size, 'x')); }),
              c.write_fails ? "error: Disk full" : "")
        << c.description;
    if (c.closed_after_failure) {
      // A close after a failed print reports the error again, so a caller that passed over the
      // first one still learns that the file was not replaced.
      EXPECT_EQ(Outcome([&] { master_report.Close(); }), "error: Disk full") << c.description;
    } else {
      master_report.Abandon();
    }
    EXPECT_FALSE(master_report.is_open()) << c.description;
    EXPECT_EQ(here.Read("250-1.355"), "yesterday\r\n") << c.description;
    EXPECT_EQ(Listing(here.path()), std::vector<std::string>{"250-1.355"}) << c.description;
  }
}

TEST_F(ReplacementTest, StaleTemporaryFilesAreRemoved) {
  // Six entries of which only these first two may go: the next two do not have the name pattern,
  // and the last two have it but are a directory and a symbolic link, not regular files.
  scratch.Write(".quorvane-250-1.QVL.99999.tmp", "killed run");
  scratch.Write(".quorvane-250-1.355.12.tmp", "killed run");
  scratch.Write(".quorvane-notes.txt", "not ours");
  scratch.Write("quorvane-250-1.QVL.12.tmp", "not ours");
  scratch.MakeDirectory(".quorvane-DIR.1.tmp");
  ASSERT_EQ(symlink("250-1.QVL", scratch.PathOf(".quorvane-LINK.1.tmp").c_str()), 0);
  // The result is the number of files removed.
  EXPECT_EQ(files.RemoveStaleTemporaryFiles(), 2);
  EXPECT_EQ(Listing(scratch.path()), (std::vector<std::string>{".quorvane-DIR.1.tmp", ".quorvane-LINK.1.tmp",
                                                               ".quorvane-notes.txt", "quorvane-250-1.QVL.12.tmp"}));

  // Beside a link's target outside the directory, the leftovers of the same
  // file go when it is replaced next; those of other files stay.
  scratch.Write("store/.quorvane-up.qvl.99999.tmp", "killed run");
  scratch.Write("store/.quorvane-other.qvl.99999.tmp", "another file's");
  ASSERT_EQ(symlink("store/up.qvl", scratch.PathOf("250-1.QVL").c_str()), 0);
  // Opening through the link puts the temporary file in store, outside the directory cleaned
  // above. Leftovers there are matched against the target's name, up.qvl, so the one for other.qvl
  // stays.
  report.Open(open_files, "250-1.QVL", OutputMode::kReplace);
  report.Close();
  EXPECT_EQ(Listing(scratch.PathOf("store")), (std::vector<std::string>{".quorvane-other.qvl.99999.tmp", "up.qvl"}));
}

// A signal that ends the run removes the temporary file; the old file stays.
TEST(ReplacementSignalTest, SignalRemovesTheTemporaryFile) {
  // Each signal gets a directory and a child process of its own, since the child does not survive
  // the test.
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    ScratchDirectory here;
    here.Write("250-1.QVL", "yesterday\r\n");
    const pid_t child = fork();
    if (child == 0) {
      // Installed in the child only, so the handling of signals in the test program itself stays
      // as it was.
      host::InstallSignalCleanup(host::SignalTerminal::kNone);
      DosFiles dos(here.path());
      OpenFiles table(dos);
      TextOutputFile report;
      report.Open(table, "250-1.QVL", OutputMode::kReplace);
      // More than the write buffer holds, so a partly written temporary file is on the disk when
      // the signal comes.
      report.Print(std::string(100000, 'x'));
      raise(signal_number);
      _exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must end by the signal itself, not by an exit after the cleanup, so that its
    // parent can tell that it was stopped. Had raise returned, the exit code 0 would fail this
    // check.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "ended by signal " << signal_number;
    EXPECT_EQ(Listing(here.path()), std::vector<std::string>{"250-1.QVL"}) << "signal " << signal_number;
    EXPECT_EQ(here.Read("250-1.QVL"), "yesterday\r\n") << "signal " << signal_number;
  }
}

// The replacement on its own, on the real disk and in memory alike.
class ReplacementBothDisksTest : public ::testing::TestWithParam<DiskKind> {
 protected:
  ReplacementBothDisksTest() : disk(GetParam()), files(disk.file_system(), disk.path()) {}
  // Does the work of the free function above through the disk under test, as that one reads the
  // real disk only.
  std::vector<std::string> DiskTemporaries() {
    std::vector<std::string> names;
    for (const std::string& name : disk.Listing()) {
      if (IsReplacementTemporaryName(name)) names.push_back(name);
    }
    return names;
  }
  TestDisk disk;
  DosFiles files;
};

// The name of the disk kind becomes part of the test's name, so a failure shows which of the two
// disks it happened on.
INSTANTIATE_TEST_SUITE_P(BothDisks, ReplacementBothDisksTest, ::testing::Values(DiskKind::kReal, DiskKind::kMemory),
                         [](const ::testing::TestParamInfo<DiskKind>& info) { return DiskKindName(info.param); });

TEST_P(ReplacementBothDisksTest, OldFileStaysUntilTheNewOneIsClosed) {
  disk.Write("250-1.qvl", "yesterday\r\n");
  std::string host_path;
  // Asked for in upper case, the replacement reports the path under which the old file exists, and
  // its temporary name is built from that same spelling.
  std::unique_ptr<ByteSink> sink = files.OpenReplacement("250-1.QVL", &host_path);
  EXPECT_EQ(host_path, disk.PathOf("250-1.qvl")) << "the old file's letter case";
  sink->Write(std::string(100000, 'n'));
  // Flushing sends the bytes on to the temporary file but does not put it in place; only the close
  // does that.
  sink->Flush();
  EXPECT_EQ(disk.Read("250-1.qvl"), "yesterday\r\n") << "more than a buffer written, the old file is whole";
  EXPECT_EQ(DiskTemporaries(), std::vector<std::string>{ReplacementTemporaryName("250-1.qvl", getpid())});
  sink->Write("today\r\n");
  sink->Close();
  EXPECT_EQ(disk.Read("250-1.qvl"), std::string(100000, 'n') + "today\r\n");
  EXPECT_EQ(disk.Listing(), std::vector<std::string>{"250-1.qvl"});
}

TEST_P(ReplacementBothDisksTest, DroppedReplacementLeavesTheOldFileOrNone) {
  for (const bool old_file : {true, false}) {
    TestDisk here(GetParam());
    DosFiles dos(here.file_system(), here.path());
    if (old_file) here.Write("250-1.355", "yesterday\r\n");
    // The sink is not kept, so it is destroyed at the end of this statement without having been
    // closed. Such a drop counts as giving up, even though the write itself succeeded.
    dos.OpenReplacement("250-1.355", nullptr)->Write("half of today");
    EXPECT_EQ(here.Listing(), old_file ? std::vector<std::string>{"250-1.355"} : std::vector<std::string>{})
        << old_file;
    if (old_file) {
      EXPECT_EQ(here.Read("250-1.355"), "yesterday\r\n");
    }
  }
}

// Without a mount: every step of putting the new file in place can fail,
// and each failure leaves the old file as it was and no temporary file.
TEST(ReplacementMemoryTest, EveryFailureLeavesTheOldFile) {
  // One fault is set for each case, and the two outcomes say at which call it must show. An empty
  // outcome means that the call raised no error. For the dropped sink at_close is not used.
  struct Case {
    const char* description;
    std::function<void(MemoryFileSystem&)> fault;
    bool closed;           // the failed replacement is closed (else dropped)
    std::string at_write;  // outcome of the write
    std::string at_close;  // outcome of the close
  } cases[] = {
      {"a full disk at the write, closed", [](MemoryFileSystem& m) { m.FailWritesAfter(3); }, true, "error: Disk full",
       "error: Disk full"},
      {"a full disk at the write, dropped", [](MemoryFileSystem& m) { m.FailWritesAfter(0); }, false,
       "error: Disk full", ""},
      {"the file's sync fails", [](MemoryFileSystem& m) { m.FailSync(1); }, true, "", "error: Path/File access error"},
      {"the sync says the disk is full", [](MemoryFileSystem& m) { m.FailSync(1, host::FileError::kDiskFull); }, true,
       "", "error: Disk full"},
      {"the rename fails", [](MemoryFileSystem& m) { m.FailRename(1); }, true, "", "error: Path/File access error"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    memory.WriteFile("/hub/250-1.355", "yesterday\r\n");
    DosFiles files(memory, "/hub");
    {
      std::unique_ptr<ByteSink> sink = files.OpenReplacement("250-1.355", nullptr);
      // The fault is set only once the replacement is open, so it meets the writing or the closing
      // and not the opening.
      c.fault(memory);
      // Seven bytes are enough to fail at the write: the sink does not hold them back until the
      // close, as the text handle does with small output.
      EXPECT_EQ(Outcome([&] { sink->Write("today\r\n"); }), c.at_write) << c.description;
      if (c.closed) {
        EXPECT_EQ(Outcome([&] { sink->Close(); }), c.at_close) << c.description;
      }
    }
    // The block has ended, so the sink is gone in either case, and the cleanup of its destructor
    // is included in what is checked here.
    EXPECT_EQ(memory.Contents("/hub/250-1.355"), "yesterday\r\n") << c.description;
    EXPECT_EQ(memory.ListDirectory("/hub"), std::vector<std::string>{"250-1.355"}) << c.description;
  }
}

// The directory's sync comes after the rename: the new file is in place, and
// the run still stops, since the rename may not survive a power loss.
TEST(ReplacementMemoryTest, FailedDirectorySyncStopsTheRunAfterTheRename) {
  MemoryFileSystem memory;
  memory.WriteFile("/hub/250-1.355", "yesterday\r\n");
  DosFiles files(memory, "/hub");
  std::unique_ptr<ByteSink> sink = files.OpenReplacement("250-1.355", nullptr);
  sink->Write("today\r\n");
  // Counting starts anew just before the close, so the two syncs and the one rename checked below
  // are the close's own.
  memory.ResetCounts();
  memory.FailSync(2);
  // An error at the close therefore does not prove that the old file is still there: at this last
  // step the new contents already stand under the name.
  EXPECT_EQ(Outcome([&] { sink->Close(); }), "error: Path/File access error");
  EXPECT_EQ(memory.counts().syncs, 2) << "the file, then its directory";
  EXPECT_EQ(memory.counts().renames, 1);
  EXPECT_EQ(memory.Contents("/hub/250-1.355"), "today\r\n");
  EXPECT_EQ(memory.ListDirectory("/hub"), std::vector<std::string>{"250-1.355"});
}

// What the root-only test shows on the real disk, without root.
TEST(ReplacementMemoryTest, KeepsTheOldModeOwnerAndGroup) {
  MemoryFileSystem memory;
  memory.WriteFile("/hub/250-1.QVL", "yesterday\r\n");
  memory.SetPermissions("/hub/250-1.QVL", 0640);
  memory.SetOwner("/hub/250-1.QVL", 4242, 4343);
  // The mask makes a new file 0640, from 0666 less 027, which is also the mode given to the old
  // file. The kept owner and group are what tell the replaced file from a newly created one.
  memory.SetCreationMask(027);
  DosFiles files(memory, "/hub");
  for (const char* name : {"250-1.QVL", "NEW.QVL"}) {
    std::unique_ptr<ByteSink> sink = files.OpenReplacement(name, nullptr);
    sink->Write("today\r\n");
    sink->Close();
  }
  // Stat gives no value for a missing file, so its presence is asserted before the fields are
  // read.
  const std::optional<host::FileInfo> kept = memory.Stat("/hub/250-1.QVL");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->permissions, 0640u);
  EXPECT_EQ(kept->owner, 4242u);
  EXPECT_EQ(kept->group, 4343u);
  const std::optional<host::FileInfo> made = memory.Stat("/hub/NEW.QVL");
  ASSERT_TRUE(made);
  EXPECT_EQ(made->permissions, 0640u) << "what a plain create gives under the mask";
}

}  // namespace
}  // namespace quorvane::testing
