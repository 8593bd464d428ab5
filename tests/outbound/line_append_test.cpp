// Adding a line to a file another program edits in place: the plan for the
// new bytes, the file afterwards, and a full disk.
#include "outbound/line_append.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "fakes/small_disk.h"
#include "fakes/test_disk.h"

namespace quorvane::testing {
namespace {

const std::string kOurLine = "C:\\HUB\\250-10.QVL";

// On the real disk and in memory alike.
class LineAppendTest : public ::testing::TestWithParam<DiskKind> {};

INSTANTIATE_TEST_SUITE_P(BothDisks, LineAppendTest, ::testing::Values(DiskKind::kReal, DiskKind::kMemory),
                         [](const ::testing::TestParamInfo<DiskKind>& info) { return DiskKindName(info.param); });

TEST_P(LineAppendTest, WhatIsAddedFollowsWhatTheFileEndsIn) {
  struct Case {
    const char* description;
    const char* old_bytes;
    const char* expected;
  } cases[] = {
      {"an empty file", "", "C:\\HUB\\250-10.QVL\r\n"},
      {"lines ended by CR LF", "A.ZIP\r\n", "A.ZIP\r\nC:\\HUB\\250-10.QVL\r\n"},
      {"a Unix line end", "A.ZIP\n", "A.ZIP\nC:\\HUB\\250-10.QVL\r\n"},
      {"a lone CR", "A.ZIP\r", "A.ZIP\rC:\\HUB\\250-10.QVL\r\n"},
      {"a last line without its end", "/var/b.zip", "/var/b.zip\r\nC:\\HUB\\250-10.QVL\r\n"},
      {"a one-byte unended line", "x", "x\r\nC:\\HUB\\250-10.QVL\r\n"},
      {"a Ctrl-Z at the very end", "A.ZIP\r\n\x1a", "A.ZIP\r\nC:\\HUB\\250-10.QVL\r\n"},
      {"a Ctrl-Z alone", "\x1a", "C:\\HUB\\250-10.QVL\r\n"},
      {"a Ctrl-Z after an unended line", "A.ZIP\x1a", "A.ZIP\r\nC:\\HUB\\250-10.QVL\r\n"},
      {"a Ctrl-Z with lines after it", "A.ZIP\r\n\x1a~B.ZIP\r\nC.ZIP\r\n",
       "A.ZIP\r\n\x1a~B.ZIP\r\nC.ZIP\r\nC:\\HUB\\250-10.QVL\r\n"},
      {"a line the mailer marked as sent", "~A.ZIP\r\n", "~A.ZIP\r\nC:\\HUB\\250-10.QVL\r\n"},
  };
  for (const Case& c : cases) {
    TestDisk scratch(GetParam());
    DosFiles files(scratch.file_system(), scratch.path());
    scratch.Write("00FA0001.FLO", c.old_bytes);
    AppendLine({.files = files, .name = "00FA0001.FLO"}, kOurLine);
    EXPECT_EQ(scratch.Read("00FA0001.FLO"), c.expected) << c.description;
  }
}

TEST_P(LineAppendTest, MissingFileIsCreatedAndAnotherCaseReused) {
  TestDisk scratch(GetParam());
  DosFiles files(scratch.file_system(), scratch.path());
  scratch.MakeDirectory("out");
  AppendLine({.files = files, .name = "OUT\\00FA0001.FLO"}, kOurLine);
  EXPECT_EQ(scratch.Read("out/00FA0001.FLO"), kOurLine + "\r\n");

  scratch.Write("out/00fa0002.flo", "A\r\n");
  AppendLine({.files = files, .name = "OUT\\00FA0002.FLO"}, kOurLine);
  EXPECT_EQ(scratch.Read("out/00fa0002.flo"), "A\r\n" + kOurLine + "\r\n");
  EXPECT_FALSE(scratch.Exists("out/00FA0002.FLO"));
}

// FIFOs and a tmpfs of a small size are Linux's.
#ifndef _WIN32
TEST(LineAppendRealDiskTest, OnlyAnOrdinaryFileIsWrittenTo) {
  struct Case {
    const char* description;
    std::function<void(const ScratchDirectory&)> make;
    DosError error;
  } cases[] = {
      {"a FIFO nobody reads does not block", [](const ScratchDirectory& s) { mkfifo(s.PathOf("X.FLO").c_str(), 0644); },
       DosError::kAccessError},
      {"a directory", [](const ScratchDirectory& s) { s.MakeDirectory("X.FLO"); }, DosError::kAccessError},
      {"a missing directory", [](const ScratchDirectory&) {}, DosError::kPathNotFound},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    DosFiles files(scratch.path());
    c.make(scratch);
    const std::string name = c.error == DosError::kPathNotFound ? "NOWHERE\\X.FLO" : "X.FLO";
    try {
      AppendLine({.files = files, .name = name}, kOurLine);
      ADD_FAILURE() << c.description << ": no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.error(), c.error) << c.description;
      EXPECT_EQ(error.subject(), name) << c.description;
    }
  }
}
#endif  // _WIN32

// A flow file of exactly one tmpfs page: the new line needs a page the full
// disk does not have, and whatever part of it was written goes again.
// FIFOs and a tmpfs of a small size are Linux's.
#ifndef _WIN32
TEST(LineAppendRealDiskTest, FullDiskLeavesExactlyTheOldBytes) {
  struct Case {
    const char* description;
    std::string old_bytes;
  } cases[] = {
      {"lines ended by CR LF", std::string(4094, 'a') + "\r\n"},
      {"a final Ctrl-Z written over", std::string(4093, 'a') + "\r\n\x1a"},
      {"an unended last line", std::string(4096, 'a')},
  };
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    scratch.MakeDirectory("out");
    SmallDisk disk(scratch.PathOf("out"), 64 * 1024);
    ASSERT_EQ(disk.failure(), "");
    scratch.Write("out/00FA0001.FLO", c.old_bytes);
    ASSERT_TRUE(disk.Fill()) << c.description;
    DosFiles files(scratch.path());
    try {
      AppendLine({.files = files, .name = "OUT\\00FA0001.FLO"}, kOurLine);
      ADD_FAILURE() << c.description << ": the append did not fail";
    } catch (const RunError& error) {
      EXPECT_EQ(error.error(), DosError::kDiskFull) << c.description;
    }
    EXPECT_EQ(scratch.Read("out/00FA0001.FLO"), c.old_bytes) << c.description;
  }
}
#endif  // _WIN32

// FIFOs and a tmpfs of a small size are Linux's.
#ifndef _WIN32
TEST(LineAppendRealDiskTest, FullDiskLeavesNoNewFlowFile) {
  ScratchDirectory scratch;
  scratch.MakeDirectory("out");
  SmallDisk disk(scratch.PathOf("out"), 64 * 1024);
  ASSERT_EQ(disk.failure(), "");
  ASSERT_TRUE(disk.Fill());
  DosFiles files(scratch.path());
  EXPECT_THROW(AppendLine({.files = files, .name = "OUT\\00FA0001.FLO"}, kOurLine), RunError);
  EXPECT_FALSE(scratch.Exists("out/00FA0001.FLO"));
}
#endif  // _WIN32

// The same without a mount: the disk in memory fills up after a given number
// of bytes, at the first byte of the new line or in the middle of it, or the
// file cannot be handed to the disk.
TEST(LineAppendMemoryTest, FailedAppendLeavesExactlyTheOldBytes) {
  struct Case {
    const char* description;
    std::string old_bytes;
    std::optional<std::uint64_t> space;  // bytes the disk still takes
    bool sync_fails;
    DosError error;
  } cases[] = {
      {"a full disk, lines ended by CR LF", "A.ZIP\r\n", 0, false, DosError::kDiskFull},
      {"a full disk in the middle of the line", "A.ZIP\r\n", 7, false, DosError::kDiskFull},
      {"a full disk over a final Ctrl-Z", "A.ZIP\r\n\x1a", 0, false, DosError::kDiskFull},
      {"a full disk after the Ctrl-Z was written over", "A.ZIP\r\n\x1a", 3, false, DosError::kDiskFull},
      {"a full disk after the line end of an unended line", "/var/b.zip", 2, false, DosError::kDiskFull},
      {"a sync that fails", "A.ZIP\r\n", std::nullopt, true, DosError::kAccessError},
      {"a sync that fails over a final Ctrl-Z", "A.ZIP\r\n\x1a", std::nullopt, true, DosError::kAccessError},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    memory.WriteFile("/hub/out/00FA0001.FLO", c.old_bytes);
    if (c.space) memory.FailWritesAfter(*c.space);
    if (c.sync_fails) memory.FailSync(1);
    DosFiles files(memory, "/hub");
    EXPECT_EQ(Outcome([&] { AppendLine({.files = files, .name = "OUT\\00FA0001.FLO"}, kOurLine); }),
              "error: " + std::string(DosErrorName(c.error)))
        << c.description;
    EXPECT_EQ(memory.Contents("/hub/out/00FA0001.FLO"), c.old_bytes) << c.description;
  }
}

TEST(LineAppendMemoryTest, FailedAppendLeavesNoNewFlowFile) {
  for (const bool sync_fails : {false, true}) {
    MemoryFileSystem memory;
    memory.MakeDirectory("/hub/out");
    if (sync_fails) {
      memory.FailSync(1);
    } else {
      memory.FailWritesAfter(4);
    }
    DosFiles files(memory, "/hub");
    EXPECT_THROW(AppendLine({.files = files, .name = "OUT\\00FA0001.FLO"}, kOurLine), RunError) << sync_fails;
    EXPECT_EQ(memory.ListDirectory("/hub/out"), std::vector<std::string>{}) << sync_fails;
  }
}

// The line reaches the disk in one write and one sync, whatever the file held.
TEST(LineAppendMemoryTest, OneWriteOneSyncOneClose) {
  MemoryFileSystem memory;
  memory.WriteFile("/hub/00FA0001.FLO", "A.ZIP");
  DosFiles files(memory, "/hub");
  AppendLine({.files = files, .name = "00FA0001.FLO"}, kOurLine);
  EXPECT_EQ(memory.counts().writes, 1);
  EXPECT_EQ(memory.counts().syncs, 1);
  EXPECT_EQ(memory.counts().closes, 1);
  EXPECT_EQ(memory.Contents("/hub/00FA0001.FLO"), "A.ZIP\r\n" + kOurLine + "\r\n");
}

}  // namespace
}  // namespace quorvane::testing
