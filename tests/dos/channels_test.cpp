// Numbered channels: the three open modes with the Ctrl-Z rule for append,
// "File already open", reading and writing through a channel, and a full disk.
#include "dos/channels.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fakes/fakes.h"

namespace quorvane::testing {
namespace {

// Drives numbered channels over a scratch directory, or over /dev for the full disk, and checks
// the bytes left on the host and the error each refused call stops with. A channel is opened, used
// and closed in that order. Output is buffered, so files are read back after the close, and a full
// disk may be reported only there. The fixture's channels work on its files object, which works on
// its scratch directory.
class ChannelsTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so scratch must stay before files
  // and files before channels: each is built from the one above it.
  ChannelsTest() : files(scratch.path()), channels(files) {}
  ScratchDirectory scratch;
  DosFiles files;
  Channels channels;
};

// Append looks for a Ctrl-Z in the last 128 bytes only and cuts the file at the first one found
// there, even if nothing is then written. With none in that tail the file is kept whole.
TEST_F(ChannelsTest, OpenModes) {
  // Sets the edge of the tail: a Ctrl-Z followed by these 127 bytes is the 128th from the end and
  // is cut, while one more byte after it makes it the 129th and it stays.
  const std::string x127(127, 'x');
  const std::string x200(200, 'x');
  struct Case {
    const char* description;
    // Tells a file that is absent from one that exists but is empty, which the before text alone
    // could not.
    bool present;
    std::string before;
    OpenMode mode;
    bool write;
    std::string after;
  } cases[] = {
      {"output creates", false, "", OpenMode::kOutput, true, "new\r\n"},
      {"output empties", true, "old\r\n", OpenMode::kOutput, true, "new\r\n"},
      {"output closed at once leaves an empty file", true, "old\r\n", OpenMode::kOutput, false, ""},
      {"output of a new file without a write", false, "", OpenMode::kOutput, false, ""},
      {"append creates", false, "", OpenMode::kAppend, true, "new\r\n"},
      {"append keeps", true, "old\r\n", OpenMode::kAppend, true, "old\r\nnew\r\n"},
      {"append closed at once keeps", true, "old\r\n", OpenMode::kAppend, false, "old\r\n"},
      {"append overwrites a final Ctrl-Z", true, "old\r\n\x1A", OpenMode::kAppend, true, "old\r\nnew\r\n"},
      {"append drops what follows the Ctrl-Z", true, "old\r\n\x1Ajunk", OpenMode::kAppend, true, "old\r\nnew\r\n"},
      {"append cuts at the first Ctrl-Z of the tail", true,
       "ab\x1A"
       "c\x1A",
       OpenMode::kAppend, true, "abnew\r\n"},
      {"append cuts at a Ctrl-Z 128 bytes from the end", true, "a\x1A" + x127, OpenMode::kAppend, true, "anew\r\n"},
      {"append keeps a Ctrl-Z 129 bytes from the end", true, "\x1A" + x127 + "x", OpenMode::kAppend, true,
       "\x1A" + x127 + "xnew\r\n"},
      {"append keeps an early Ctrl-Z", true, "a\x1A" + x200, OpenMode::kAppend, true, "a\x1A" + x200 + "new\r\n"},
      {"append with Ctrl-Z and nothing written cuts it", true, "old\x1A", OpenMode::kAppend, false, "old"},
  };
  for (const Case& c : cases) {
    // A new directory for each case, since all of them use the name LOG.TXT and a leftover would
    // change what append finds.
    ScratchDirectory here;
    DosFiles dos(here.path());
    Channels open(dos);
    if (c.present) here.Write("LOG.TXT", c.before);
    open.Open(2, "LOG.TXT", c.mode);
    if (c.write) open.PrintLine(2, "new");
    open.Close(2);
    EXPECT_EQ(here.Read("LOG.TXT"), c.after) << c.description;
  }
}

// The three reads share one position, so their order has to match the file: a quoted field whose
// comma is not a separator, a plain line, then a quoted record.
TEST_F(ChannelsTest, InputThroughAChannel) {
  scratch.Write("addinfo.txt", "\"one, two\"\r\nthree\r\n\"rec\"\r\n");
  channels.Open(6, "ADDINFO.TXT", OpenMode::kInput);
  // The host path has the spelling found on disk, not the capitals used to open it.
  EXPECT_EQ(channels.HostPath(6), scratch.PathOf("addinfo.txt"));
  EXPECT_EQ(channels.ReadField(6), "one, two");
  EXPECT_EQ(channels.ReadLine(6), "three");
  EXPECT_EQ(channels.ReadRecord(6), "rec");
  EXPECT_TRUE(channels.AtEnd(6));
  EXPECT_EQ(Outcome([&] { channels.ReadLine(6); }), "error: Input past end of file");
  channels.Close(6);
  EXPECT_FALSE(channels.IsOpen(6));
  EXPECT_EQ(Outcome([&] { channels.Open(6, "MISSING.TXT", OpenMode::kInput); }), "error: File not found");
  EXPECT_FALSE(channels.IsOpen(6)) << "a failed open leaves the channel free";
}

TEST_F(ChannelsTest, FileAlreadyOpen) {
  scratch.Write("MASTER.QVL", "\"ECHO 150/1\"\r\n");
  struct Case {
    const char* description;
    OpenMode first_mode;
    std::string second_name;
    int second_channel;
    OpenMode second_mode;
    std::string outcome;
  } cases[] = {
      {"output of a file open for input", OpenMode::kInput, "MASTER.QVL", 2, OpenMode::kOutput,
       "error: File already open"},
      {"append of a file open for input", OpenMode::kInput, "MASTER.QVL", 2, OpenMode::kAppend,
       "error: File already open"},
      {"output of a file open for output", OpenMode::kAppend, "MASTER.QVL", 2, OpenMode::kOutput,
       "error: File already open"},
      {"another spelling of the same file", OpenMode::kInput, ".\\master.qvl", 2, OpenMode::kOutput,
       "error: File already open"},
      {"the same file by its full path", OpenMode::kInput, "C:" + scratch.path() + "/MASTER.QVL", 2, OpenMode::kOutput,
       "error: File already open"},
      {"a channel already in use", OpenMode::kInput, "OTHER.QVL", 1, OpenMode::kOutput, "error: File already open"},
      {"input again is allowed", OpenMode::kInput, "MASTER.QVL", 2, OpenMode::kInput, ""},
      {"input of a file open for append", OpenMode::kAppend, "MASTER.QVL", 2, OpenMode::kInput,
       "error: File already open"},
      {"input of a file open for append, another spelling", OpenMode::kAppend, ".\\master.qvl", 3, OpenMode::kInput,
       "error: File already open"},
  };
  for (const Case& c : cases) {
    // Every case starts with no channel in use, while the directory and its MASTER.QVL are shared
    // by them all.
    Channels open(files);
    open.Open(1, "MASTER.QVL", c.first_mode);
    EXPECT_EQ(Outcome([&] { open.Open(c.second_channel, c.second_name, c.second_mode); }), c.outcome) << c.description;
    open.CloseAll();
    // A refused open for output must fail before it empties the file. The first open changes
    // nothing either, as append without a Ctrl-Z or a write keeps every byte.
    EXPECT_EQ(scratch.Read("MASTER.QVL"), "\"ECHO 150/1\"\r\n") << c.description << ": file left as it was";
    // With the channel itself taken, the open is refused before the new file is created.
    EXPECT_FALSE(scratch.Exists("OTHER.QVL")) << c.description;
  }
}

TEST_F(ChannelsTest, WritingThroughAChannel) {
  channels.Open(3, "JUNKYARD.QVL", OpenMode::kOutput);
  channels.Print(3, "Sorting");
  channels.Print(3, " more");
  // Print adds no line end, so the two pieces join, and this empty line supplies the CR LF that
  // closes them.
  channels.PrintLine(3, "");
  channels.WriteRecord(3, "ECHO 150/1");
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), "") << "buffered until closed";
  channels.CloseAll();
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), "Sorting more\r\n\"ECHO 150/1\"\r\n");
  channels.Open(3, "JUNKYARD.QVL", OpenMode::kAppend);
  channels.PrintLine(3, "again");
  channels.Close(3);
  channels.Close(3);  // closing a free channel does nothing
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), "Sorting more\r\n\"ECHO 150/1\"\r\nagain\r\n");
}

// /dev/full accepts an open and fails every write with ENOSPC.
TEST(ChannelsDiskFullTest, AFullDiskStopsTheRun) {
  ASSERT_TRUE(host::RealFileSystem().Exists("/dev/full")) << "this test needs the Linux device /dev/full";
  ScratchDirectory scratch;
  // With /dev as the current directory, the DOS name FULL finds the device "full" without regard
  // to case.
  DosFiles dev("/dev");
  Channels channels(dev);
  channels.Open(2, "FULL", OpenMode::kOutput);
  // Short enough to stay in the buffer, so nothing fails yet.
  channels.PrintLine(2, "a line that cannot be kept");
  EXPECT_EQ(Outcome([&] { channels.Close(2); }), "error: Disk full") << "reported when the buffer is written";
  EXPECT_FALSE(channels.IsOpen(2)) << "the channel is free even so";

  // Opening the same number again also proves that the failed close released it.
  channels.Open(2, "FULL", OpenMode::kOutput);
  // These 1,048,576 bytes do not fit in the buffer, so the error comes from the write itself and
  // not from the close.
  EXPECT_EQ(Outcome([&] { channels.Print(2, std::string(1 << 20, 'x')); }), "error: Disk full")
      << "a write larger than the buffer";
  // Not wrapped in Outcome: closing after the reported failure must not raise a second error,
  // which would fail the test.
  channels.Close(2);
}

// The failing channel has the lower number, so stopping at the first error would leave channel 3
// open and its line unwritten.
TEST(ChannelsDiskFullTest, CloseAllClosesEveryChannelBeforeReporting) {
  ASSERT_TRUE(host::RealFileSystem().Exists("/dev/full")) << "this test needs the Linux device /dev/full";
  ScratchDirectory scratch;
  DosFiles dev("/dev");
  Channels channels(dev);
  channels.Open(2, "FULL", OpenMode::kOutput);
  // A full path from C:, the host root, because a bare name would be looked for in /dev.
  channels.Open(3, "C:" + scratch.path() + "/JUNKYARD.QVL", OpenMode::kOutput);
  channels.PrintLine(2, "lost");
  channels.PrintLine(3, "kept");
  EXPECT_EQ(Outcome([&] { channels.CloseAll(); }), "error: Disk full");
  EXPECT_FALSE(channels.IsOpen(2));
  EXPECT_FALSE(channels.IsOpen(3));
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), "kept\r\n");
}

}  // namespace
}  // namespace quorvane::testing
