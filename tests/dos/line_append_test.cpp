// Adding a line to a file another program edits in place: the plan for the
// new bytes, the file afterwards, and a full disk.
#include "dos/line_append.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fakes/fakes.h"
#include "fakes/small_disk.h"

namespace quorvane::testing {
namespace {

// Runs AppendLine on real files in a scratch directory and compares the bytes left behind. The
// tests go from the join between old content and new line, through finding or creating the file,
// to targets that must be refused with a RunError. The last two put a small disk at the out
// directory and fill it, so that the append fails and must leave the directory's file as it was,
// or no file at all.
const std::string kOurLine = "C:\\HUB\\250-10.QVL";

// One Ctrl-Z at the very end is dropped first, and the byte before it then decides: after CR or LF
// the line follows directly, otherwise CR LF goes in between. So A.ZIP with a final Ctrl-Z loses
// that byte, ends in P and gets CR LF before the new line.
TEST(LineAppendTest, WhatIsAddedFollowsWhatTheFileEndsIn) {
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
    ScratchDirectory scratch;
    DosFiles files(scratch.path());
    scratch.Write("00FA0001.FLO", c.old_bytes);
    AppendLine(files, "00FA0001.FLO", kOurLine);
    EXPECT_EQ(scratch.Read("00FA0001.FLO"), c.expected) << c.description;
  }
}

TEST(LineAppendTest, MissingFileIsCreatedAndAnotherCaseReused) {
  ScratchDirectory scratch;
  DosFiles files(scratch.path());
  scratch.MakeDirectory("out");
  AppendLine(files, "OUT\\00FA0001.FLO", kOurLine);
  EXPECT_EQ(scratch.Read("out/00FA0001.FLO"), kOurLine + "\r\n");

  // Only the lower-case spelling exists here, so the append must find it and not create a second
  // file beside it.
  scratch.Write("out/00fa0002.flo", "A\r\n");
  AppendLine(files, "OUT\\00FA0002.FLO", kOurLine);
  EXPECT_EQ(scratch.Read("out/00fa0002.flo"), "A\r\n" + kOurLine + "\r\n");
  EXPECT_FALSE(scratch.Exists("out/00FA0002.FLO"));
}

TEST(LineAppendTest, OnlyAnOrdinaryFileIsWrittenTo) {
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
  // Opening a FIFO for writing normally waits for a reader, so an append that did so would hang
  // this loop instead of failing it.
  for (const Case& c : cases) {
    ScratchDirectory scratch;
    DosFiles files(scratch.path());
    c.make(scratch);
    const std::string name = c.error == DosError::kPathNotFound ? "NOWHERE\\X.FLO" : "X.FLO";
    try {
      AppendLine(files, name, kOurLine);
      ADD_FAILURE() << c.description << ": no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.error(), c.error) << c.description;
      // The error names the file as the caller spelled it, not by its host path.
      EXPECT_EQ(error.subject(), name) << c.description;
    }
  }
}

// A flow file of exactly one tmpfs page: the new line needs a page the full
// disk does not have, and whatever part of it was written goes again.
TEST(LineAppendTest, FullDiskLeavesExactlyTheOldBytes) {
  // Each content is 4096 bytes long: 4094 + 2, 4093 + 3 and 4096. In the second the new line's
  // first byte fits over the Ctrl-Z in the existing page, so undoing it takes putting the Ctrl-Z
  // back as well as cutting the length.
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
    // Filled only after the flow file is written, which needs a page of its own.
    ASSERT_TRUE(disk.Fill()) << c.description;
    DosFiles files(scratch.path());
    try {
      AppendLine(files, "OUT\\00FA0001.FLO", kOurLine);
      ADD_FAILURE() << c.description << ": the append did not fail";
    } catch (const RunError& error) {
      EXPECT_EQ(error.error(), DosError::kDiskFull) << c.description;
    }
    EXPECT_EQ(scratch.Read("out/00FA0001.FLO"), c.old_bytes) << c.description;
  }
}

TEST(LineAppendTest, FullDiskLeavesNoNewFlowFile) {
  ScratchDirectory scratch;
  scratch.MakeDirectory("out");
  SmallDisk disk(scratch.PathOf("out"), 64 * 1024);
  ASSERT_EQ(disk.failure(), "");
  ASSERT_TRUE(disk.Fill());
  DosFiles files(scratch.path());
  // Only the error's type is checked, as the point here is that no empty or partial file stays
  // behind.
  EXPECT_THROW(AppendLine(files, "OUT\\00FA0001.FLO", kOurLine), RunError);
  EXPECT_FALSE(scratch.Exists("out/00FA0001.FLO"));
}

}  // namespace
}  // namespace quorvane::testing
