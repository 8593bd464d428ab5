// Files by DOS name on a scratch directory, on the real disk and in memory:
// letter case, separators, drives, creating and reusing files, directory
// search codes and entries, deletion.
#include "dos/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "fakes/test_disk.h"
#include "host/path.h"

namespace quorvane::testing {
namespace {

// "error: <name>" when the call stops the run, else what it returns.
std::string Outcome(const std::function<std::string()>& call) {
  // Only RunError becomes text. Any other exception passes through and fails the test that called,
  // so a table can hold results and DOS errors in one string field.
  try {
    return call();
  } catch (const RunError& error) {
    return "error: " + std::string(DosErrorName(error.error()));
  }
}

// The source is owned here and goes away with the call. Read gives 0 at the end, which ends the
// loop. A short read appends only the n bytes it filled, as the rest of the buffer still holds
// bytes of the round before.
std::string ReadAll(std::unique_ptr<ByteSource> source) {
  std::string bytes;
  char buffer[256];
  while (std::size_t n = source->Read(buffer, sizeof buffer)) bytes.append(buffer, n);
  return bytes;
}

// The host names in a scratch subdirectory, sorted.
std::vector<std::string> Listing(TestDisk& scratch, const std::string& relative = "") {
  return scratch.Listing(relative);
}

// The scratch directory as a DOS path from the root: "\TMP\QUORVANE-TEST-..."
std::string DosPathOf(const TestDisk& scratch) {
  // The result has no drive letter, so callers put "C:" before it where they want one. Because
  // every component comes out in capitals, a lookup through it must also match the directories
  // above the scratch directory without regard to case.
  std::string path = scratch.path();
  for (char& c : path) {
    if (c == '/') c = '\\';
    // Only a to z change. Digits, hyphens and bytes with the high bit set stay as they are,
    // whatever the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return path;
}

// On the real disk and in memory alike.
class DosFilesTest : public ::testing::TestWithParam<DiskKind> {
 protected:
  // GoogleTest builds a new fixture for each test and each disk kind, so no test sees the files of
  // another.
  DosFilesTest() : scratch(GetParam()), files(scratch.file_system(), scratch.path()) {}
  // Must stay declared before files: members are made in this order, and files is built from the
  // file system and path of scratch. They are destroyed in reverse, so files goes first.
  TestDisk scratch;
  DosFiles files;
};

// Every TEST_P of the fixture runs once for each kind. The names from DiskKindName become part of
// the test names, so they must differ and hold only characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(BothDisks, DosFilesTest, ::testing::Values(DiskKind::kReal, DiskKind::kMemory),
                         [](const ::testing::TestParamInfo<DiskKind>& info) { return DiskKindName(info.param); });

// What only the real disk has: FIFOs, devices, links.
class DosFilesRealDiskTest : public ::testing::Test {
 protected:
  DosFilesRealDiskTest() : files(scratch.path()) {}
  // Declared before files for the same reason as in the fixture above: its path is needed to build
  // files.
  ScratchDirectory scratch;
  DosFiles files;
};

// A component spelled exactly wins; otherwise the first name in byte order that matches without
// regard to case is taken, even if it is a directory. For "spool" the candidates are SPOOL and
// Spool: P (0x50) sorts before p (0x70), so the file SPOOL opens. For "queue" the directory QUEUE
// comes before the file Queue, and opening it is an access error.
TEST_P(DosFilesTest, OpeningExistingFilesByDosName) {
  scratch.Write("Hub/Reports/250-12.qvl", "report");
  // This pair, like the Spool and Queue pairs below, differs only in letter case, so the real disk
  // must have a case-sensitive file system for the test to hold.
  scratch.Write("ECHO.TXT", "capitals");
  scratch.Write("Echo.txt", "mixed");
  scratch.Write("only.ctl", "lower");
  scratch.MakeDirectory("Outbound");
  scratch.MakeDirectory("Spool");
  scratch.Write("SPOOL", "spooled");
  scratch.MakeDirectory("QUEUE");
  scratch.Write("Queue", "queued");
  const std::string root = DosPathOf(scratch);
  struct Case {
    const char* description;
    // A std::string and not a char pointer, as some names hold a NUL that a pointer would end at.
    // "ONLY.CTL\0" is given the length 9: eight characters and the NUL, which is dropped. In
    // "ONLY\0.CTL", also 9 long, the NUL has text after it and makes the name bad.
    std::string name;
    // Each file written above has contents of its own, so the text read tells which of several
    // similar names was opened.
    std::string expected;
  } cases[] = {
      {"case-insensitive file", "ONLY.CTL", "lower"},
      {"backslashes, every component case-blind", "HUB\\REPORTS\\250-12.QVL", "report"},
      {"slashes", "hub/reports/250-12.QVL", "report"},
      {"mixed separators", "Hub\\reports/250-12.Qvl", "report"},
      {"doubled separators", "HUB\\\\REPORTS\\250-12.QVL", "report"},
      {"dot and dot-dot components", ".\\HUB\\..\\ONLY.CTL", "lower"},
      {"exact match wins: capitals", "ECHO.TXT", "capitals"},
      {"exact match wins: mixed", "Echo.txt", "mixed"},
      {"from the root", root + "\\HUB\\REPORTS\\250-12.QVL", "report"},
      {"C: is the host root", "C:" + root + "\\ONLY.CTL", "lower"},
      {"small c:", "c:" + root + "\\ONLY.CTL", "lower"},
      {"C: without a backslash is the current directory", "C:ONLY.CTL", "lower"},
      {"trailing NUL is not part of the name", std::string("ONLY.CTL\0", 9), "lower"},
      {"no such file", "NONE.CTL", "error: File not found"},
      {"no such directory", "NODIR\\ONLY.CTL", "error: Path not found"},
      {"a file used as a directory", "ONLY.CTL\\X", "error: Path not found"},
      {"another drive", "D:\\ONLY.CTL", "error: Path not found"},
      {"another drive without backslash", "A:ONLY.CTL", "error: Path not found"},
      {"empty name", "", "error: Bad file name"},
      {"wildcard", "*.CTL", "error: Bad file name"},
      {"trailing separator", "ONLY.CTL\\", "error: Bad file name"},
      {"a directory", "OUTBOUND", "error: Path/File access error"},
      {"the exact spelling a directory, a file in another case", "Spool", "error: Path/File access error"},
      {"the exact spelling a file, a directory in another case", "SPOOL", "spooled"},
      {"neither spelled exactly: the first bytewise, a file", "spool", "spooled"},
      {"neither spelled exactly: the first bytewise, a directory", "queue", "error: Path/File access error"},
      {"NUL inside the name", std::string("ONLY\0.CTL", 9), "error: Bad file name"},
  };
  for (const Case& c : cases) {
    // The reading is done inside the call too, so an error raised by Read counts as the outcome
    // just like one raised by opening. The null pointer means that the host path is not wanted.
    EXPECT_EQ(Outcome([&] { return ReadAll(files.OpenInput(c.name, nullptr)); }), c.expected) << c.description;
  }
}

// A FIFO would wait for a writer and a device may never end: only regular
// files are read, and opening anything else returns at once.
// FIFOs, symbolic links and /dev/zero are POSIX's.
#ifndef _WIN32
TEST_F(DosFilesRealDiskTest, NothingWaitsForAFifoOrADevice) {
  alarm(20);  // a run that waits for ever fails the test instead of hanging it
  ASSERT_EQ(mkfifo(scratch.PathOf("FIFO.QVL").c_str(), 0644), 0);
  // The link names itself, so following it never reaches a file and the host gives up with an
  // error.
  ASSERT_EQ(symlink("LOOP.TXT", scratch.PathOf("LOOP.TXT").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", scratch.PathOf("ZERO.QVL").c_str()), 0);
  struct Case {
    const char* description;
    // C: stands for the host root and components match without regard to case, so "C:\DEV\ZERO"
    // reaches /dev/zero without any link in the scratch directory.
    std::string name;
  } cases[] = {
      {"a FIFO", "FIFO.QVL"},
      {"a device by its DOS name", "C:\\DEV\\ZERO"},
      {"a link to a device", "ZERO.QVL"},
      {"a terminal", "C:\\DEV\\TTY"},
      {"a link that loops", "LOOP.TXT"},
  };
  for (const Case& c : cases) {
    // Were /dev/zero opened as a file, ReadAll would never see a read of 0 bytes and would go on
    // until the alarm ends the process.
    EXPECT_EQ(Outcome([&] { return ReadAll(files.OpenInput(c.name, nullptr)); }), "error: Path/File access error")
        << c.description;
  }
  // Written, a FIFO that nobody reads fails at once instead of waiting.
  EXPECT_EQ(Outcome([&] {
              files.OpenOutput("FIFO.QVL", false, nullptr);
              // OpenOutput's result is dropped, so an open that succeeds gives an empty outcome,
              // which differs from the error expected.
              return std::string();
            }),
            "error: Path/File access error");
  // Cancels the pending alarm. It belongs to the process and not to the test, so it would
  // otherwise end whatever test runs when the 20 seconds are over.
  alarm(0);
}
#endif  // _WIN32

TEST_P(DosFilesTest, CreatingFiles) {
  // Longer than what the cases write: 13 bytes against 5. If the reused file were not cut to the
  // new contents, the end of the old text would show up when it is read back.
  scratch.Write("master.qvl", "earlier run\r\n");
  scratch.MakeDirectory("Hub");
  struct Case {
    const char* description;
    std::string name;
    std::string expected;  // the host file written, relative to scratch, or the error
  } cases[] = {
      {"an existing file in another case is reused", "MASTER.QVL", "master.qvl"},
      {"a new file keeps the name as given", "JUNKYARD.QVL", "JUNKYARD.QVL"},
      {"a new file in a directory matched case-blind", "HUB\\250-1.QVL", "Hub/250-1.QVL"},
      {"a new file with a slash", "hub/New.Txt", "Hub/New.Txt"},
      {"missing directory", "NODIR\\X.QVL", "error: Path not found"},
      {"another drive", "E:X.QVL", "error: Path not found"},
      {"wildcard", "X?.QVL", "error: Bad file name"},
      {"empty name", "", "error: Bad file name"},
      {"trailing separator", "HUB\\", "error: Bad file name"},
      {"a directory", "HUB", "error: Path/File access error"},
  };
  // The cases share one scratch directory and their files stay, so the listings after the loop
  // check the sum of all of them.
  for (const Case& c : cases) {
    std::string outcome = Outcome([&] {
      // Filled in by OpenOutput with the full host path. Cutting off the scratch path and one
      // separator leaves the part below it, such as "Hub/250-1.QVL", which shows the spelling
      // really used for each component.
      std::string host_path;
      std::unique_ptr<ByteSink> sink = files.OpenOutput(c.name, false, &host_path);
      sink->Write("new\r\n");
      // Closed before the file is read back below, so that nothing the sink may still hold is
      // missing from the comparison.
      sink->Close();
      // Below the scratch directory, "/" between the parts on every host.
      std::string below = host_path.substr(scratch.path().size() + 1);
      std::replace(below.begin(), below.end(), host::PathSeparator(), '/');
      return below;
    });
    EXPECT_EQ(outcome, c.expected) << c.description;
    // True unless the outcome starts with "error". A refused name has no file to read back.
    if (outcome.rfind("error", 0) != 0) {
      EXPECT_EQ(scratch.Read(outcome), "new\r\n") << c.description;
    }
  }
  // Bytewise order puts capitals before small letters, hence master.qvl last. The refused names
  // must leave nothing behind: neither NODIR nor a file for the wildcard name appears.
  EXPECT_EQ(Listing(scratch), (std::vector<std::string>{"Hub", "JUNKYARD.QVL", "master.qvl"}))
      << "no doubled MASTER.QVL, nothing else created";
  EXPECT_EQ(Listing(scratch, "Hub"), (std::vector<std::string>{"250-1.QVL", "New.Txt"}));
}

// The answer is 0 when something of that name exists and -1 when not. Directories and hidden files
// count as existing, and a bad name, a missing directory or another drive gives -1 instead of
// stopping the run.
TEST_P(DosFilesTest, FileMissing) {
  // Left empty on purpose of the check: existence decides, not size.
  scratch.Write("Outbound/00FA000C.FLO", "");
  scratch.Write(".hidden", "");
  struct Case {
    const char* description;
    std::string path;
    int expected;
  } cases[] = {
      {"existing file, other case, with NUL", std::string("OUTBOUND\\00FA000C.FLO\0", 22), 0},
      {"existing directory", std::string("OUTBOUND\0", 9), 0},
      {"hidden file", std::string(".HIDDEN\0", 8), 0},
      {"missing file", std::string("OUTBOUND\\00FA000D.FLO\0", 22), -1},
      {"name in a missing directory", std::string("NODIR\\X.FLO\0", 12), -1},
      {"empty string", "", -1},
      {"NUL only", std::string("\0", 1), -1},
      {"another drive", std::string("D:\\OUTBOUND\0", 12), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(files.FileMissing(c.path), c.expected) << c.description;
}

// The codes expected are 0 for a match, 18 when the directory exists but nothing in it matches, 3
// when the directory or drive is not there, 2 when no file name is left to look for, and -1 when
// the pattern does not end in a NUL.
TEST_P(DosFilesTest, FindFirstFileCodes) {
  for (const char* name : {"250-12.QVL", "250-13.qvl", "150-1.QVL", "README", "notes.txt", ".hidden.QVL", "250-14.QVL",
                           "250-14.qvl", "dir2.qvl", "ZZ."}) {
    scratch.Write(name, "x");
  }
  scratch.Write("Hub/250-99.QVL", "x");
  scratch.MakeDirectory("DIR.QVL");
  // Beside the file dir2.qvl this shows a difference from opening: the search skips a directory
  // even when its spelling is exact and goes on to the file, where OpenInput reports an access
  // error.
  scratch.MakeDirectory("DIR2.QVL");
  // Adds the closing NUL that FindFirstFile requires. It has to be added as a counted character,
  // since one written inside a plain literal would be lost in the conversion to std::string.
  auto z = [](std::string pattern) { return pattern + std::string(1, '\0'); };
  struct Case {
    const char* description;
    std::string pattern;
    int code;
    std::string name;  // of the entry found
  } cases[] = {
      {"exact name", z("250-12.QVL"), 0, "250-12.QVL"},
      {"name in another case", z("250-13.QVL"), 0, "250-13.qvl"},
      {"the exact name wins over one in another case", z("250-14.qvl"), 0, "250-14.qvl"},
      {"a directory of the exact name gives way to a file in another case", z("DIR2.QVL"), 0, "dir2.qvl"},
      {"a name without extension finds one ending in a point", z("zz"), 0, "ZZ."},
      {"and so does the name with the point", z("zz."), 0, "ZZ."},
      {"star in the name", z("*.QVL"), 0, "150-1.QVL"},
      {"question mark in the name", z("250-1?.QVL"), 0, "250-12.QVL"},
      {"question mark matches the end of the name", z("150-1?.QVL"), 0, "150-1.QVL"},
      {"question marks never match more bytes", z("???.QVL"), 18, ""},
      {"wildcards in the extension", z("250*.Q?L"), 0, "250-12.QVL"},
      {"star in the extension", z("NOTES.T*"), 0, "notes.txt"},
      {"star alone finds a name without extension", z("*"), 0, "README"},
      {"star dot star", z("*.*"), 0, "150-1.QVL"},
      {"in a subdirectory", z("hub\\*.qvl"), 0, "250-99.QVL"},
      {"in a subdirectory from C:", z("C:" + DosPathOf(scratch) + "\\HUB\\250-99.QVL"), 0, "250-99.QVL"},
      {"nothing matches", z("*.BBS"), 18, ""},
      {"missing report file", z("MISSING.QVL"), 18, ""},
      {"a blank is part of the name", z(" 250-12.QVL"), 18, ""},
      {"directories are not ordinary files", z("DIR.QVL"), 18, ""},
      {"hidden files are not ordinary files", z(".HIDDEN.QVL"), 18, ""},
      {"nor the directory itself", z("."), 18, ""},
      {"nor its parent", z(".."), 18, ""},
      {"missing directory", z("NODIR\\*.QVL"), 3, ""},
      {"a file used as a directory", z("README\\X.QVL"), 3, ""},
      {"another drive", z("D:\\*.QVL"), 3, ""},
      {"the empty name of a blank line", z(""), 2, ""},
      {"a directory name with a trailing separator", z("HUB\\"), 2, ""},
      {"no NUL at the end", "250-12.QVL", -1, ""},
      {"empty pattern", "", -1, ""},
  };
  for (const Case& c : cases) {
    DirectoryEntry entry;
    // A marker to show that a search without a match leaves the entry's name as it was, so a
    // caller must look at the code before using the entry.
    entry.name = "SENTINEL";
    // The attribute 0 asks for ordinary files only, which is why directories and hidden files give
    // 18 here.
    EXPECT_EQ(files.FindFirstFile(entry, c.pattern, 0, scratch.clock()), c.code) << c.description;
    EXPECT_EQ(entry.name, c.code == 0 ? c.name : "SENTINEL") << c.description;
  }
}

#ifndef _WIN32
// A name that a kept listing offers is looked at without following links,
// to see that it is still there; what the search reports of it, and whether
// it leads to a directory, is what the link leads to.
TEST(DosFilesLinkTest, LookupsThroughAKeptListingFollowLinks) {
  // Only the real disk will do, because the links are made by symlink directly and not through the
  // disk's file system.
  TestDisk disk(DiskKind::kReal);
  disk.Write("target.txt", "12345");
  disk.Write("folder/inside.txt", "in");
  // A relative target is resolved from the directory that holds the link, so the test does not
  // depend on the current directory of the process.
  ASSERT_EQ(symlink("target.txt", disk.PathOf("Link.qvl").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.txt", disk.PathOf("Gone.qvl").c_str()), 0);
  ASSERT_EQ(symlink("folder", disk.PathOf("Dir.qvl").c_str()), 0);
  const DosFiles files(disk.file_system(), disk.path());
  auto z = [](std::string pattern) { return pattern + std::string(1, '\0'); };
  // The first lookup lists the directory; the next ones take the kept listing.
  for (const char* round : {"listed", "kept"}) {
    DirectoryEntry entry;
    EXPECT_EQ(files.FindFirstFile(entry, z("LINK.QVL"), 0, disk.clock()), 0) << round;
    EXPECT_EQ(entry.name, "Link.qvl") << round;
    // Following the link matters for the size: target.txt holds 5 bytes, while the link itself
    // would report 10, the length of the text "target.txt". It has to be checked before the next
    // search, which is given the same entry.
    EXPECT_EQ(entry.size, 5u) << round << ": the size of the file linked to";
    EXPECT_EQ(files.FindFirstFile(entry, z("GONE.QVL"), 0, disk.clock()), 18) << round << ": a link to nothing";
    EXPECT_EQ(files.FindFirstFile(entry, z("DIR.QVL"), 0, disk.clock()), 18) << round << ": a link to a directory";
    // With 0x10 in the attribute the same name that gave 18 just before is found, so the link is
    // treated as the directory it leads to in both answers.
    EXPECT_EQ(files.FindFirstFile(entry, z("DIR.QVL"), 0x10, disk.clock()), 0) << round << ": directories asked for";
    EXPECT_EQ(files.FileMissing(z("DIR.QVL\\INSIDE.TXT")), 0) << round << ": a link as a directory on the way";
    EXPECT_EQ(Outcome([&] { return ReadAll(files.OpenInput("LINK.QVL", nullptr)); }), "12345") << round;
  }
}
#endif

// The host name a DOS name resolves to and the name the directory search
// finds for it, when they agree; what each gave otherwise.
std::string LookedUp(const DosFiles& files, const std::string& name) {
  const HostName resolved = files.ResolveExisting(name);
  // Only the last component is compared, because the search gives a bare name without its
  // directory. The path is used only when the name was resolved; otherwise the empty string stands
  // for nothing found.
  const std::string resolved_name = resolved.ok ? std::string(host::LastPathComponent(resolved.path)) : "";
  DirectoryEntry entry;
  FakeClock clock;
  const std::string found_name =
      files.FindFirstFile(entry, name + std::string(1, '\0'), 0, clock) == 0 ? entry.name : "";
  // Two empty names agree as well: both ways found nothing, and the result is empty.
  if (resolved_name == found_name) return resolved_name;
  // This text equals no expected name, so a disagreement fails the test and shows both answers.
  return "resolved " + resolved_name + ", found " + found_name;
}

// LookedUp, and the file that opening the name for reading opens and whether
// the check that some file matches finds one, when they agree with it.
std::string LookedUpEveryWay(const DosFiles& files, const std::string& name) {
  const std::string looked_up = LookedUp(files, name);
  // Stays empty when OpenInput throws, so a name that cannot be opened agrees with a lookup that
  // found nothing.
  std::string opened_name;
  try {
    std::string host_path;
    (void)files.OpenInput(name, &host_path);
    opened_name = std::string(host::LastPathComponent(host_path));
  } catch (const RunError&) {
  }
  const bool matched = files.Search(name).found();
  // Agreement needs both: the same host name opened, empty for none, and a match reported exactly
  // when a name was found.
  if (opened_name == looked_up && matched == !looked_up.empty()) return looked_up;
  return looked_up + " (opened " + opened_name + ", matched " + (matched ? "yes" : "no") + ")";
}

// The mailer or the operator may add, remove and rename files between two
// lookups of a run: the second one finds the file as the directory holds it
// then, however soon it comes, with no clock and no stamp: a spelling that
// is gone, or a name that finds nothing, has the directory listed again.
TEST_P(DosFilesTest, LookupsSeeTheDirectoryAsItIsNow) {
  using Change = std::function<void(TestDisk&)>;
  auto nothing = [](TestDisk&) {};
  // The inner function keeps its own copy of the name, because the parameter is gone by the time
  // the change is run from the table. The same goes for remove and rename.
  auto add = [](std::string name) { return [name](TestDisk& disk) { disk.Write(name, "x"); }; };
  auto remove = [](std::string name) {
    // A failed ASSERT_TRUE leaves only this function, so the lookups after the change still run
    // and report as well.
    return [name](TestDisk& disk) { ASSERT_TRUE(disk.file_system().Remove(disk.PathOf(name)).ok()) << name; };
  };
  auto rename = [](std::string from, std::string to) {
    return [from, to](TestDisk& disk) {
      ASSERT_TRUE(disk.file_system().Rename(disk.PathOf(from), disk.PathOf(to)).ok()) << from;
    };
  };
  struct Case {
    const char* description;
    std::vector<std::string> present;
    std::string name;  // looked up before and after the change
    Change change;
    std::string before;  // the host name found, empty for none
    std::string after;
  } cases[] = {
      {"exact name", {"250-1.QVL", "250-2.qvl"}, "250-1.QVL", nothing, "250-1.QVL", "250-1.QVL"},
      {"only another case", {"250-1.qvl"}, "250-1.QVL", nothing, "250-1.qvl", "250-1.qvl"},
      {"both cases: the exact one", {"250-1.QVL", "250-1.qvl"}, "250-1.qvl", nothing, "250-1.qvl", "250-1.qvl"},
      {"both, neither exact: the first bytewise", {"250-1.qvl", "250-1.QVL"}, "250-1.Qvl", nothing, "250-1.QVL",
       "250-1.QVL"},
      {"the file found is removed", {"250-1.qvl", "250-2.qvl"}, "250-1.QVL", remove("250-1.qvl"), "250-1.qvl", ""},
      {"removed, another case left", {"250-1.Qvl", "250-1.qvl"}, "250-1.QVL", remove("250-1.Qvl"), "250-1.Qvl",
       "250-1.qvl"},
      {"added after a miss", {"250-2.qvl"}, "250-1.QVL", add("250-1.qvl"), "", "250-1.qvl"},
      // The spelling found stays the answer while it is there: only a miss
      // has the directory listed again.
      {"added in a case that sorts first", {"250-1.qvl"}, "250-1.QVL", add("250-1.Qvl"), "250-1.qvl", "250-1.qvl"},
      {"the exact name added", {"250-1.qvl"}, "250-1.QVL", add("250-1.QVL"), "250-1.qvl", "250-1.qvl"},
      {"renamed to another case", {"250-1.qvl"}, "250-1.QVL", rename("250-1.qvl", "250-1.qVl"), "250-1.qvl",
       "250-1.qVl"},
      {"replaced by a file renamed over it", {"250-1.qvl", "new.tmp"}, "250-1.QVL", rename("new.tmp", "250-1.qvl"),
       "250-1.qvl", "250-1.qvl"},
      {"its directory renamed away", {"Hub/250-1.qvl"}, "HUB\\250-1.QVL", rename("Hub", "Old"), "250-1.qvl", ""},
      {"a directory in another case added", {"Old/250-1.qvl"}, "HUB\\250-1.QVL", rename("Old", "hub"), "",
       "250-1.qvl"},
      {"two directories told apart by case: the exact one", {"HUB/250-1.qvl", "hub/250-1.QVL"}, "hub\\250-1.QVL",
       nothing, "250-1.QVL", "250-1.QVL"},
  };
  for (const Case& c : cases) {
    // A new disk and a new DosFiles for each case, so no listing kept from one case can answer in
    // the next. Within a case the same DosFiles serves all the lookups, which is what puts a kept
    // listing to the test.
    TestDisk here(GetParam());
    DosFiles dos(here.file_system(), here.path());
    for (const std::string& name : c.present) here.Write(name, "x");
    EXPECT_EQ(LookedUpEveryWay(dos, c.name), c.before) << c.description;
    EXPECT_EQ(LookedUpEveryWay(dos, c.name), c.before) << c.description << ", looked up again";
    // The change goes straight to the disk and not through dos, so dos has to notice it by itself.
    c.change(here);
    // The first lookup after the change must already be right. For "250-1.QVL" with 250-1.Qvl
    // removed, the spelling found before is gone and the answer moves on to 250-1.qvl. The repeat
    // below shows that the new answer is stable.
    EXPECT_EQ(LookedUpEveryWay(dos, c.name), c.after) << c.description;
    EXPECT_EQ(LookedUpEveryWay(dos, c.name), c.after) << c.description << ", looked up again";
  }
}

TEST_P(DosFilesTest, DirectoryEntryFromTheModificationTime) {
  scratch.Write("250-12.QVL", "12345");
  // Set after writing, since writing would give the file a new modification time.
  scratch.SetModified("250-12.QVL", MakeDateTime(1990, 3, 7, 14, 5, 33));
  scratch.Write("ABCDEFGH.XYZ", std::string(70000, 'x'));
  scratch.SetModified("ABCDEFGH.XYZ", MakeDateTime(2005, 7, 4, 9, 30, 0));
  scratch.Write("A.B", "");
  // One second before a new year: the time must come out as 23:59 of 12/31/99. Rounding the
  // seconds up instead of dropping them would change every field.
  scratch.SetModified("A.B", MakeDateTime(1999, 12, 31, 23, 59, 59));
  struct Case {
    const char* description;
    const char* name;
    std::string date_text;
    std::string time_text;
    // Counted from 1900, so 2005 gives 105, while the date text keeps two digits and shows 05.
    int year;
    std::string bytes;
  } cases[] = {
      {"1990, seconds not kept", "250-12.QVL", "03/07/90", "14:05", 90,
       std::string("250-12.QVL  03/07/9014:05\x05\0\0\0\x20\0\x03\0\x07\0\x5A\0\x0E\0\x05\0", 41)},
      {"2005, eight-and-three name fills the field", "ABCDEFGH.XYZ", "07/04/05", "09:30", 105,
       std::string("ABCDEFGH.XYZ07/04/0509:30\x70\x11\x01\0\x20\0\x07\0\x04\0\x69\0\x09\0\x1E\0", 41)},
      {"short name padded with nine blanks", "A.B", "12/31/99", "23:59", 99,
       std::string("A.B         12/31/9923:59\0\0\0\0\x20\0\x0C\0\x1F\0\x63\0\x17\0\x3B\0", 41)},
  };
  for (const Case& c : cases) {
    DirectoryEntry entry;
    // Fatal, because without a match the entry would not hold this file's data and the checks
    // below would say nothing.
    ASSERT_EQ(files.FindFirstFile(entry, std::string(c.name) + std::string(1, '\0'), 0, scratch.clock()), 0)
        << c.description;
    EXPECT_EQ(entry.date_text, c.date_text) << c.description;
    EXPECT_EQ(entry.time_text, c.time_text) << c.description;
    EXPECT_EQ(entry.year, c.year) << c.description;
  }
}

// A pattern with wildcards deletes every file that fits in either case, but a plain name deletes
// one file: the exact spelling if there is one, else a name in another case. A call that deletes
// nothing is an error and does not pass quietly.
TEST_P(DosFilesTest, DeleteFiles) {
  struct Case {
    const char* description;
    std::vector<std::string> present;  // files made before the call
    std::string pattern;
    std::string outcome;
    std::vector<std::string> left;  // host names left in the scratch directory
  } cases[] = {
      {"pattern deletes every match, either case", {"a.bak", "B.BAK", "c.txt"}, "*.BAK", "", {"c.txt"}},
      {"plain name deletes the exact match only", {"FLATOUT.BAT", "flatout.bat"}, "FLATOUT.BAT", "", {"flatout.bat"}},
      {"plain name in another case", {"FLATOUT.BAT"}, "flatout.bat", "", {}},
      {"trailing NUL accepted", {"FLATOUT.BAT"}, std::string("FLATOUT.BAT\0", 12), "", {}},
      {"question mark", {"X1.TMP", "X22.TMP"}, "X?.TMP", "", {"X22.TMP"}},
      {"no match", {"keep.txt"}, "*.BAK", "error: File not found", {"keep.txt"}},
      {"plain name missing", {}, "FLATOUT.BAT", "error: File not found", {}},
      {"missing directory", {}, "NODIR\\*.*", "error: Path not found", {}},
      {"another drive", {}, "D:FLATOUT.BAT", "error: Path not found", {}},
  };
  for (const Case& c : cases) {
    TestDisk here(GetParam());
    DosFiles dos(here.file_system(), here.path());
    for (const std::string& name : c.present) here.Write(name, "x");
    // It fits "*.BAK" by name. In the case with only keep.txt it is the one entry that fits, and
    // the call must still end in "File not found".
    here.MakeDirectory("SUB.BAK");  // directories are never deleted
    EXPECT_EQ(Outcome([&] {
                dos.DeleteFiles(c.pattern);
                return std::string();
              }),
              c.outcome)
        << c.description;
    std::vector<std::string> left = c.left;
    // Added to every expectation and sorted into place, since the listing compared with it is
    // sorted: SUB.BAK comes before c.txt but would come after a name such as FLATOUT.BAT.
    left.push_back("SUB.BAK");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Listing(here), left) << c.description;
  }
}

TEST(DosFilesHostTest, CurrentDriveAndDirectory) {
  struct Case {
    const char* host;
    // Without a backslash at either end, empty for the root, and in the host's letter case:
    // "/home/hub/" gives "home\hub". A caller that needs a full path has to add the drive and the
    // first backslash.
    const char* directory;
  } cases[] = {{"/", ""}, {"/home/hub", "home\\hub"}, {"/home/hub/", "home\\hub"}, {"/fido", "fido"}};
  for (const Case& c : cases) {
    DosFiles files(c.host);
    EXPECT_EQ(files.CurrentDrive(), "C:") << c.host;
    EXPECT_EQ(files.CurrentDirectory(), c.directory) << c.host;
  }
}

TEST(DosFilesHostTest, DosPatternMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.QVL", "250-12.qvl", true}, {"*.QVL", "250-12.QVX", false},
      {"*", "README", true},         {"*", "A.B", false},
      {"*.", "README", true},        {"*.*", "README", true},
      {"?.B", "A.B", true},          {"?.B", ".B", true},
      {"??.B", "A.B", true},         {"?.B", "AB.B", false},
      {"A*Z.T", "AXY.T", true},      {"*.Q?L", "X.QL", false},
      {"*.Q??", "X.QL", true},       {"ABC", "abc", true},
      {"ABC", "ABCD", false},        {"A?C.*", "ABC.TXT", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosPatternMatches(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
  }
}

}  // namespace
}  // namespace quorvane::testing
