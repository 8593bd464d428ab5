// The work file written over in place: whatever it held before, it holds
// just what was written once it is closed or abandoned, once a write failed
// and once a signal ended the run, as a file emptied at the open would.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <functional>
#include <optional>
#include <string>

#include "dos/dos_files.h"
#include "dos/text_files.h"
#include "fakes/fakes.h"
#include "fakes/small_disk.h"
#include "fakes/test_disk.h"
#include "host/signals.h"

namespace quorvane::testing {
namespace {

class OverwriteTest : public ::testing::TestWithParam<DiskKind> {};

INSTANTIATE_TEST_SUITE_P(BothDisks, OverwriteTest, ::testing::Values(DiskKind::kReal, DiskKind::kMemory),
                         [](const ::testing::TestParamInfo<DiskKind>& info) { return DiskKindName(info.param); });

TEST_P(OverwriteTest, TheFileHoldsJustWhatWasWritten) {
  // More than the writers gather, so that the new bytes reach the host
  // before the file is closed.
  const std::string long_text(600000, 'n');
  const std::string long_old(1000000, 'o');
  struct Case {
    const char* description;
    std::optional<std::string> old_bytes;  // none: no file before
    std::string written;
    std::function<void(TextOutputFile&)> end;
  } cases[] = {
      {"a longer old file, closed", "old records\r\nmore old records\r\n", "new\r\n",
       [](TextOutputFile& f) { f.Close(); }},
      {"a shorter old file, closed", "old\r\n", "new records\r\n", [](TextOutputFile& f) { f.Close(); }},
      {"no old file, closed", std::nullopt, "new\r\n", [](TextOutputFile& f) { f.Close(); }},
      {"nothing written over an old file", "old records\r\n", "", [](TextOutputFile& f) { f.Close(); }},
      {"abandoned by a stopped run", "old records\r\nmore old records\r\n", "new\r\n",
       [](TextOutputFile& f) { f.Abandon(); }},
      {"a long text over a longer old file, abandoned", long_old, long_text, [](TextOutputFile& f) { f.Abandon(); }},
  };
  for (const Case& c : cases) {
    TestDisk disk(GetParam());
    if (c.old_bytes) disk.Write("MASTER.QVL", *c.old_bytes);
    DosFiles files(disk.file_system(), disk.path());
    OpenFiles table(files);
    {
      TextOutputFile work;
      work.Open(table, "MASTER.QVL", OutputMode::kOverwrite);
      work.Print(c.written);
      c.end(work);
    }
    const std::string held = disk.Read("MASTER.QVL");
    EXPECT_EQ(held.size(), c.written.size()) << c.description;
    EXPECT_TRUE(held == c.written) << c.description;
  }
}

#ifndef _WIN32
// A disk that fills up while the file is written over: the new bytes that
// got through, and none of the old ones after them.
TEST(OverwriteDiskFullTest, AFailedWriteLeavesOnlyTheNewBytes) {
  constexpr std::size_t kPage = 4096;
  for (const bool closed : {true, false}) {
    SmallDisk disk(2 * kPage);
    ASSERT_TRUE(disk.mounted()) << disk.Refusal();
    const ScratchDirectory& here = disk.directory();
    here.Write("MASTER.QVL", std::string(kPage, 'o'));  // takes the first page
    DosFiles dos(here.path());
    OpenFiles table(dos);
    TextOutputFile work;
    work.Open(table, "MASTER.QVL", OutputMode::kOverwrite);
    EXPECT_EQ(Outcome([&] { work.Print(std::string(1 << 20, 'n')); }), "error: Disk full");
    if (closed) {
      // The failure was told at the write; closing cuts the file all the same.
      (void)Outcome([&] { work.Close(); });
    } else {
      work.Abandon();
    }
    const std::string held = here.Read("MASTER.QVL");
    EXPECT_GE(held.size(), kPage) << "the old page is written over, not given up";
    EXPECT_EQ(held, std::string(held.size(), 'n')) << (closed ? "closed" : "abandoned");
  }
}

// A work file name that is a link to a device writes to the device, which
// has no length to cut.
TEST(OverwriteDeviceTest, ADeviceIsWrittenAsItIs) {
  ScratchDirectory here;
  ASSERT_EQ(symlink("/dev/null", here.PathOf("MASTER.QVL").c_str()), 0);
  ASSERT_EQ(symlink("/dev/full", here.PathOf("FULL.QVL").c_str()), 0) << "needs the Linux device /dev/full";
  DosFiles dos(here.path());
  OpenFiles table(dos);
  TextOutputFile work;
  work.Open(table, "MASTER.QVL", OutputMode::kOverwrite);
  work.Print(std::string(600000, 'n'));
  EXPECT_EQ(Outcome([&] { work.Close(); }), "") << "written to /dev/null";
  work.Open(table, "FULL.QVL", OutputMode::kOverwrite);
  EXPECT_EQ(Outcome([&] { work.Print(std::string(600000, 'n')); }), "error: Disk full") << "written to /dev/full";
  work.Abandon();
}

// A signal that ends the run cuts the file where the writing stood.
TEST(OverwriteSignalTest, ASignalLeavesOnlyTheNewBytes) {
  const std::size_t kWritten = 1 << 20;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    ScratchDirectory here;
    here.Write("MASTER.QVL", std::string(3 * kWritten, 'o'));
    const pid_t child = fork();
    if (child == 0) {
      host::InstallSignalCleanup(host::SignalTerminal::kNone);
      DosFiles dos(here.path());
      OpenFiles table(dos);
      TextOutputFile work;
      work.Open(table, "MASTER.QVL", OutputMode::kOverwrite);
      work.Print(std::string(kWritten, 'n'));
      raise(signal_number);
      _exit(0);  // not reached: the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "ended by signal " << signal_number;
    const std::string held = here.Read("MASTER.QVL");
    EXPECT_GT(held.size(), 0u) << "signal " << signal_number;
    EXPECT_LE(held.size(), kWritten) << "signal " << signal_number;
    EXPECT_EQ(held, std::string(held.size(), 'n')) << "signal " << signal_number;
  }
}
#endif  // _WIN32

}  // namespace
}  // namespace quorvane::testing
