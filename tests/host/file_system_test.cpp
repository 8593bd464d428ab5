// The file system interface: the real one and the in-memory twin answer
// every case alike; the twin's faults and counts.
#include "host/file_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "fakes/test_disk.h"

namespace quorvane::testing {
namespace {

// Drives the file system interface through tables of small scenarios, and compares the words each
// one answers with an expected line. The first table runs once on a real disk and once on the
// in-memory one with the same expected text, so a difference between the two shows as a failure on
// one of them. The later tests use the in-memory file system alone, to arm faults and read its
// counters. The helpers turn statuses, results, file kinds and file contents into words, and
// Answers strings them together in the order the steps ran. Scenarios share no files, since a new
// disk is made for each.
std::string NameOf(host::FileError error) {
  switch (error) {
    case host::FileError::kNotFound:
      return "not found";
    case host::FileError::kNotDirectory:
      return "not a directory";
    case host::FileError::kExists:
      return "exists";
    case host::FileError::kNotOrdinaryFile:
      return "not an ordinary file";
    case host::FileError::kDiskFull:
      return "disk full";
    case host::FileError::kAccessDenied:
      return "access denied";
    case host::FileError::kBadName:
      return "bad name";
    case host::FileError::kOutOfMemory:
      return "out of memory";
    // The switch has no default label, so a compiler that checks enum switches can point out an
    // enumerator added later. This one leaves the switch for the shared "other" below, where a
    // value outside the enumeration would end too.
    case host::FileError::kOther:
      break;
  }
  return "other";
}

// The error is asked for only once the status is known not to be ok.
std::string Said(const host::FileStatus& status) { return status.ok() ? "ok" : NameOf(status.error()); }

// Takes the result by reference and never touches its value, so it also works for results that
// hold a move-only file pointer. When the result is a temporary, as in most one-line probes, a
// file that did open is let go at the end of that statement.
template <typename T>
std::string Said(const host::FileResult<T>& result) {
  return result.ok() ? "ok" : NameOf(result.error());
}

// The size is told for ordinary files alone, as "ordinary 3" for three bytes. A directory's size
// depends on the file system beneath it, so it is left out of the answer.
std::string KindOf(const std::optional<host::FileInfo>& info) {
  if (!info) return "none";
  switch (info->kind) {
    case host::FileKind::kOrdinary:
      return "ordinary " + std::to_string(info->size);
    case host::FileKind::kDirectory:
      return "directory";
    case host::FileKind::kSymbolicLink:
      return "link";
    case host::FileKind::kOther:
      break;
  }
  return "other";
}

// Reads until a read gives zero bytes, which is the end of the file. An error ends the loop too,
// and its name follows the bytes got so far in angle brackets: a file whose first read fails gives
// "<other>".
std::string ReadWhole(host::InputFile& file) {
  std::string bytes;
  // Four bytes are fewer than most texts read here, so the loop has to go round: "hello, world" is
  // 12 bytes and takes at least three reads, then one more that finds the end.
  char buffer[4];
  for (;;) {
    host::FileResult<std::size_t> got = file.Read(buffer, sizeof buffer);
    if (!got.ok()) return bytes + "<" + NameOf(got.error()) + ">";
    if (got.value() == 0) return bytes;
    // The count must be passed on, because the buffer has no terminating zero and a short read
    // leaves bytes of the read before it behind.
    bytes.append(buffer, got.value());
  }
}

// The answers of steps taken one after another, blank-separated (each step
// runs only once the one before has: the parts of one expression would run
// in any order).
class Answers {
 public:
  // The blank goes in front of an answer, and only when there is text already. An empty answer in
  // the middle therefore shows as an extra blank, while an empty first answer leaves no trace.
  Answers& operator<<(const std::string& answer) {
    text_ += (text_.empty() ? "" : " ") + answer;
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// "new" written to a file just opened for writing, then the file closed
// (or let go without a close), then what the file holds.
std::string WrittenNew(host::FileResult<std::unique_ptr<host::OutputFile>> file, TestDisk& disk, bool close) {
  // A file that did not open gives its error as the whole answer, so the callers can hand over the
  // result of an open unchecked.
  if (!file.ok()) return Said(file);
  Answers answers;
  answers << Said(file.value()->Write("new"));
  if (close) {
    answers << Said(file.value()->Close());
  } else {
    // Destroys the file before it is read back. The parameter itself lives until the function
    // returns, so without this the contents would be read while the file was still open. The
    // expected "ok new" asks that letting go also cuts off the old bytes past the three written.
    file.value().reset();
  }
  // The name is fixed, so a caller must have opened "a" on this same disk.
  answers << disk.Read("a");
  return answers.text();
}

// Keeps the order it is given and does not sort, so the listing cases test the order of the
// directory listing as well as its names. No names give an empty string.
std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ",") + name;
  return text;
}

// Holds no state of its own: the parameter says which kind of disk to make, and the test makes one
// for each row of its table.
class FileSystemTest : public ::testing::TestWithParam<DiskKind> {};

// The lambda names the two runs after their disks. Google Test wants such names to be unique and
// made of letters, digits and underscores, which a new disk kind has to keep to.
INSTANTIATE_TEST_SUITE_P(BothDisks, FileSystemTest, ::testing::Values(DiskKind::kReal, DiskKind::kMemory),
                         [](const ::testing::TestParamInfo<DiskKind>& info) { return DiskKindName(info.param); });

TEST_P(FileSystemTest, BothAnswerAlike) {
  struct Case {
    const char* description;
    // Prepares the disk through TestDisk and not through the interface under test. The probe then
    // gets both: the interface to act on, and the disk to build paths and to read results back.
    std::function<void(TestDisk&)> set_up;
    std::function<std::string(host::FileSystem&, TestDisk&)> probe;
    // One text for both kinds of disk. An answer that depends on where the disk lies must be put
    // into neutral words by the probe first.
    std::string expected;
  } cases[] = {
      {"a file", [](TestDisk& d) { d.Write("a", "abc"); },
       [](host::FileSystem& fs, TestDisk& d) { return KindOf(fs.Stat(d.PathOf("a"))); }, "ordinary 3"},
      {"a directory", [](TestDisk& d) { d.MakeDirectory("sub"); },
       [](host::FileSystem& fs, TestDisk& d) { return KindOf(fs.Stat(d.PathOf("sub/."))); }, "directory"},
      {"a missing name", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) { return KindOf(fs.Stat(d.PathOf("none"))); }, "none"},
      {"a name through a file", [](TestDisk& d) { d.Write("a", "abc"); },
       [](host::FileSystem& fs, TestDisk& d) { return KindOf(fs.Stat(d.PathOf("a/x"))); }, "none"},
      {"a directory listed bytewise",
       [](TestDisk& d) {
         // The byte E4 has its top bit set and must come after "b". Compared as signed characters
         // it would be negative and come first. The order expected is by byte value: the dot, then
         // capitals, the underscore, small letters, and E4 last.
         for (const char* name : {"b", "B", "a", "\xE4x", "_", ".hidden"}) d.Write(name, "");
         d.MakeDirectory("Sub");
       },
       [](host::FileSystem& fs, TestDisk& d) { return Joined(fs.ListDirectory(d.path())); },
       ".hidden,B,Sub,_,a,b,\xE4x"},
      {"a missing directory listed", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) { return Joined(fs.ListDirectory(d.PathOf("none"))); }, ""},
      {"a file read back", [](TestDisk& d) { d.Write("a", "hello, world"); },
       [](host::FileSystem& fs, TestDisk& d) {
         host::FileResult<std::unique_ptr<host::InputFile>> file = fs.OpenForReading(d.PathOf("a"));
         return file.ok() ? ReadWhole(*file.value()) : Said(file);
       },
       "hello, world"},
      {"reading a missing file", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) { return Said(fs.OpenForReading(d.PathOf("a"))); }, "not found"},
      {"reading through a file", [](TestDisk& d) { d.Write("a", "abc"); },
       [](host::FileSystem& fs, TestDisk& d) { return Said(fs.OpenForReading(d.PathOf("a/b"))); }, "not a directory"},
      {"reading a directory", [](TestDisk& d) { d.MakeDirectory("sub"); },
       [](host::FileSystem& fs, TestDisk& d) { return Said(fs.OpenForReading(d.PathOf("sub"))); },
       "not an ordinary file"},
      {"a file emptied and written", [](TestDisk& d) { d.Write("a", "old bytes"); },
       [](host::FileSystem& fs, TestDisk& d) { return WrittenNew(fs.CreateOrTruncate(d.PathOf("a")), d, true); },
       "ok ok new"},
      {"a longer file written over and closed", [](TestDisk& d) { d.Write("a", "old bytes"); },
       [](host::FileSystem& fs, TestDisk& d) { return WrittenNew(fs.CreateOrOverwrite(d.PathOf("a")), d, true); },
       "ok ok new"},
      {"a longer file written over and let go without a close",
       [](TestDisk& d) { d.Write("a", "old bytes, more old bytes"); },
       [](host::FileSystem& fs, TestDisk& d) { return WrittenNew(fs.CreateOrOverwrite(d.PathOf("a")), d, false); },
       "ok new"},
      {"lines written in pieces, one longer than a write buffer", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) {
         host::FileResult<std::unique_ptr<host::OutputFile>> file = fs.CreateOrTruncate(d.PathOf("a"));
         if (!file.ok()) return Said(file);
         const std::string long_text(100000, 'x');
         // One scratch string serves all three calls, so text left in it by the long line would
         // turn up in the last piece and spoil the comparison.
         std::string scratch;
         Answers answers;
         answers << Said(file.value()->WriteJoined({.before = "\"", .text = "short", .after = "\"\r\n"}, scratch));
         answers << Said(file.value()->WriteJoined({.before = "\"", .text = long_text, .after = "\"\r\n"}, scratch));
         // With nothing before and no text, just "end" may be added, and no quotes or line end of
         // the earlier calls.
         answers << Said(file.value()->WriteJoined({.before = "", .text = "", .after = "end"}, scratch));
         answers << Said(file.value()->Close());
         // Compared here and answered in a word, so that a failure does not print a hundred
         // thousand characters. The contents are read after the close, when all the pieces must be
         // in the file.
         answers << (d.Read("a") == "\"short\"\r\n\"" + long_text + "\"\r\nend" ? "joined" : "not joined");
         return answers.text();
       },
       "ok ok ok ok joined"},
      {"a directory written over", [](TestDisk& d) { d.MakeDirectory("sub"); },
       [](host::FileSystem& fs, TestDisk& d) { return Said(fs.CreateOrOverwrite(d.PathOf("sub"))); }, "access denied"},
      {"a directory emptied", [](TestDisk& d) { d.MakeDirectory("sub"); },
       [](host::FileSystem& fs, TestDisk& d) { return Said(fs.CreateOrTruncate(d.PathOf("sub"))); }, "access denied"},
      {"a file made in a missing directory", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) { return Said(fs.CreateOrTruncate(d.PathOf("none/a"))); }, "not found"},
      {"an exclusive create of a taken name", [](TestDisk& d) { d.Write("a", ""); },
       [](host::FileSystem& fs, TestDisk& d) {
         return Said(fs.CreateExclusive(d.PathOf("a"), host::kReadWriteForOwner));
       },
       "exists"},
      {"an exclusive create of a new name", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) {
         host::FileResult<std::unique_ptr<host::OutputFile>> file =
             fs.CreateExclusive(d.PathOf("a"), host::kReadWriteForOwner);
         if (!file.ok()) return Said(file);
         Answers answers;
         answers << Said(file.value()->Write("12\n"));
         answers << Said(file.value()->Close());
         answers << d.Read("a");
         return answers.text();
       },
       "ok ok 12\n"},
      {"an update of a missing file", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) {
         return Said(fs.OpenForUpdate(d.PathOf("a"), host::UpdateOpen::kExisting, host::kReadWriteForAll));
       },
       "not found"},
      {"a new file for update over an old one", [](TestDisk& d) { d.Write("a", ""); },
       [](host::FileSystem& fs, TestDisk& d) {
         return Said(fs.OpenForUpdate(d.PathOf("a"), host::UpdateOpen::kNew, host::kReadWriteForAll));
       },
       "exists"},
      {"a directory for update", [](TestDisk& d) { d.MakeDirectory("sub"); },
       [](host::FileSystem& fs, TestDisk& d) {
         return Said(fs.OpenForUpdate(d.PathOf("sub"), host::UpdateOpen::kExistingOrNew, host::kReadWriteForAll));
       },
       "access denied"},
      {"writes, a cut and a read at places", [](TestDisk& d) { d.Write("a", "abcdef"); },
       [](host::FileSystem& fs, TestDisk& d) {
         host::FileResult<std::unique_ptr<host::UpdateFile>> file =
             fs.OpenForUpdate(d.PathOf("a"), host::UpdateOpen::kExisting, host::kReadWriteForAll);
         if (!file.ok()) return Said(file);
         // A reference into the result above, good for as long as that result keeps the file.
         host::UpdateFile& update = *file.value();
         Answers answers;
         answers << std::to_string(update.info().size);
         // Traced through: "abcdef" becomes "abXYef" by this write at place 2, and "abXYe" by the
         // cut to 5 bytes.
         answers << Said(update.WriteAt(2, "XY"));
         answers << Said(update.Truncate(5));
         answers << Said(update.Sync());
         char buffer[10];
         // Asks for 10 bytes from place 1 where 4 are left. Reaching the end is no error: the
         // count comes back as 4, and the answer is "bXYe".
         host::FileResult<std::size_t> got = update.ReadAt(1, buffer, sizeof buffer);
         answers << (got.ok() ? std::string(buffer, got.value()) : Said(got));
         answers << Said(update.Close());
         return answers.text();
       },
       "6 ok ok ok bXYe ok"},
      {"the lock of an open file", [](TestDisk& d) { d.Write("LOCK", ""); },
       [](host::FileSystem& fs, TestDisk& d) {
         // Opens the same name anew at each call, giving two separate open files within one
         // process. The lock must keep these apart too, not just different processes.
         auto open = [&] {
           return fs.OpenForUpdate(d.PathOf("LOCK"), host::UpdateOpen::kExistingOrNew, host::kReadWriteForOwner);
         };
         // Takes the result by reference, so the file stays open and the lock stays held after the
         // call. The return type is spelled out because the returns mix strings with character
         // literals, from which a lambda cannot deduce one type.
         auto lock = [](host::FileResult<std::unique_ptr<host::UpdateFile>>& file) -> std::string {
           if (!file.ok()) return Said(file);
           host::FileResult<host::LockOutcome> outcome = file.value()->TryLock();
           if (!outcome.ok()) return Said(outcome);
           return outcome.value() == host::LockOutcome::kTaken ? "taken" : "held elsewhere";
         };
         auto first = open();
         auto second = open();
         Answers answers;
         answers << lock(first);
         answers << lock(second);
         // Letting the file go is the only release here: there is no unlock and no close before
         // it. The second file, refused a moment ago, must then get the lock without being opened
         // again.
         first.value().reset();
         answers << "then" << lock(second);
         return answers.text();
       },
       "taken held elsewhere then taken"},
      {"a rename over a file", [](TestDisk& d) { d.Write("a", "1"), d.Write("b", "2"); },
       [](host::FileSystem& fs, TestDisk& d) {
         Answers answers;
         answers << Said(fs.Rename(d.PathOf("a"), d.PathOf("b")));
         // The listing shows that "a" is gone and "b" is there once; the read after it shows that
         // "b" now holds the bytes of "a".
         answers << Joined(d.Listing());
         answers << d.Read("b");
         return answers.text();
       },
       "ok b 1"},
      {"a rename under an open reader", [](TestDisk& d) { d.Write("old", "yesterday"), d.Write("new", "today"); },
       [](host::FileSystem& fs, TestDisk& d) {
         // Has to be opened before the rename. The reader then stays with the file it opened and
         // gives "yesterday", though the name already leads to "today".
         host::FileResult<std::unique_ptr<host::InputFile>> reader = fs.OpenForReading(d.PathOf("old"));
         if (!reader.ok()) return Said(reader);
         Answers answers;
         answers << Said(fs.Rename(d.PathOf("new"), d.PathOf("old")));
         answers << ReadWhole(*reader.value());
         answers << d.Read("old");
         return answers.text();
       },
       "ok yesterday today"},
      {"a rename of a missing name", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) { return Said(fs.Rename(d.PathOf("a"), d.PathOf("b"))); }, "not found"},
      {"removes", [](TestDisk& d) { d.Write("a", ""), d.MakeDirectory("sub"); },
       [](host::FileSystem& fs, TestDisk& d) {
         Answers answers;
         answers << Said(fs.Remove(d.PathOf("a")));
         answers << Said(fs.Remove(d.PathOf("a")));
         // A directory is refused with "access denied" and must survive, which the listing after
         // it confirms by still showing "sub".
         answers << Said(fs.Remove(d.PathOf("sub")));
         answers << Joined(d.Listing());
         return answers.text();
       },
       "ok not found access denied sub"},
      {"a second name", [](TestDisk& d) { d.Write("a", "x"), d.Write("b", "y"); },
       [](host::FileSystem& fs, TestDisk& d) {
         Answers answers;
         answers << Said(fs.Link(d.PathOf("a"), d.PathOf("c")));
         // A taken name is refused and not replaced, so "b" stays a file of its own and the last
         // comparison answers "other".
         answers << Said(fs.Link(d.PathOf("a"), d.PathOf("b")));
         answers << (fs.SameFile(d.PathOf("a"), d.PathOf("c")) ? "same" : "other");
         answers << (fs.SameFile(d.PathOf("a"), d.PathOf("b")) ? "same" : "other");
         return answers.text();
       },
       "ok exists same other"},
      {"one file by two spellings", [](TestDisk& d) { d.Write("sub/a", ""); },
       [](host::FileSystem& fs, TestDisk& d) {
         const bool existing = fs.SameFile(d.PathOf("sub/./a"), d.PathOf("sub/../sub/a"));
         // Neither path exists, so there is no file to compare. They count as the same because
         // both spell "none" once the dots are worked out.
         const bool missing = fs.SameFile(d.PathOf("sub/../none"), d.PathOf("none"));
         return std::string(existing ? "same" : "other") + " " + (missing ? "same" : "other");
       },
       "same same"},
      {"one path against another whose status is already taken",
       [](TestDisk& d) { d.Write("a", ""), d.Write("b", ""); },
       [](host::FileSystem& fs, TestDisk& d) {
         Answers answers;
         answers << Said(fs.Link(d.PathOf("a"), d.PathOf("c")));
         // Taken after the link, when "c" is already a second name of "a". The calls below hand it
         // over as the status of their second path: "a" matches it, "b" does not.
         const std::optional<host::FileInfo> of_c = fs.Stat(d.PathOf("c"));
         answers << (fs.SameFile(d.PathOf("a"), d.PathOf("c"), of_c) ? "same" : "other");
         answers << (fs.SameFile(d.PathOf("b"), d.PathOf("c"), of_c) ? "same" : "other");
         // A path without a status (gone) is told apart by its spelling.
         answers << (fs.SameFile(d.PathOf("a"), d.PathOf("sub/../a"), std::nullopt) ? "same" : "other");
         // Here "a" exists but the second path has no status, so the spellings decide, and they
         // differ.
         answers << (fs.SameFile(d.PathOf("a"), d.PathOf("none"), std::nullopt) ? "same" : "other");
         return answers.text();
       },
       "ok same other same other"},
      {"the modification time in local time",
       [](TestDisk& d) {
         d.Write("a", "");
         // The fourth of July 2005 was a Monday, hence the weekday 1 in the expected text,
         // counting from Sunday as 0.
         d.SetModified("a", MakeDateTime(2005, 7, 4, 9, 30, 17));
       },
       [](host::FileSystem& fs, TestDisk& d) {
         const std::optional<host::FileInfo> info = fs.Stat(d.PathOf("a"));
         // Wrapped in a string so that both returns of the lambda have the same type, without
         // which its return type could not be deduced.
         if (!info) return std::string("none");
         // The stored time is a plain count of seconds, so it goes through the disk's own clock to
         // become the local time that was set.
         const DosDateTime when = d.clock().LocalTimeOf(info->modified);
         // The text takes 29 characters and a terminating zero. A longer format would be cut short
         // by snprintf without overrunning the array.
         char text[32];
         std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d weekday %d", when.year, when.month, when.day,
                       when.hour, when.minute, when.second, when.weekday);
         return std::string(text);
       },
       "2005-07-04 09:30:17 weekday 1"},
      {"a name that is no link", [](TestDisk& d) { d.Write("a", ""); },
       [](host::FileSystem& fs, TestDisk& d) {
         host::FileResult<std::string> target = fs.FinalTarget(d.PathOf("a"));
         // Answers "itself" in place of the path, so the expected text need not know where the
         // disk lies. Another target would be shown in full.
         return target.ok() ? (target.value() == d.PathOf("a") ? "itself" : target.value()) : Said(target);
       },
       "itself"},
      {"a directory handed to the disk", [](TestDisk&) {},
       [](host::FileSystem& fs, TestDisk& d) { return Said(fs.SyncDirectory(d.path())); }, "ok"},
  };
  for (const Case& c : cases) {
    // A new disk for each row, because the rows use the same names over and over and several of
    // them depend on a name being absent.
    TestDisk disk(GetParam());
    c.set_up(disk);
    EXPECT_EQ(c.probe(disk.file_system(), disk), c.expected) << c.description;
  }
}

// The scenarios pair an armed fault with what must be left behind afterwards, in the file or in
// the counters, so that code under test can be met with half-finished writes as well as clean
// refusals.
TEST(MemoryFileSystemTest, FaultsOnDemand) {
  struct Case {
    const char* description;
    std::function<std::string(MemoryFileSystem&)> run;
    std::string expected;
  } cases[] = {
      {"a full disk after some bytes keeps what fit",
       [](MemoryFileSystem& m) {
         // Leaves room for four bytes. The first write puts down "abcd" and still reports a full
         // disk; the next finds no room at all. The counter says 4, the bytes that went down and
         // not the seven asked for.
         m.FailWritesAfter(4);
         auto file = m.CreateOrTruncate("/a");
         Answers answers;
         answers << Said(file.value()->Write("abcdef"));
         answers << Said(file.value()->Write("g"));
         answers << m.Contents("/a").value_or("?") << std::to_string(m.counts().bytes_written);
         return answers.text();
       },
       "disk full disk full abcd 4"},
      {"the disk fills at the second write: half of it goes down, then nothing",
       [](MemoryFileSystem& m) {
         m.WriteFile("/a", "abcdef");
         // Arms the second write from here. "X" goes down whole; of "YZ" one byte of two does,
         // giving "XYcdef". From then on the disk is full: "W" replaces an old byte and succeeds,
         // while "g" would be a seventh byte and fails.
         m.FailWrite(2);
         auto file = m.OpenForUpdate("/a", host::UpdateOpen::kExisting, host::kReadWriteForAll);
         Answers answers;
         answers << Said(file.value()->WriteAt(0, "X"));
         answers << Said(file.value()->WriteAt(1, "YZ"));
         answers << Said(file.value()->WriteAt(3, "W"));
         answers << Said(file.value()->WriteAt(6, "g"));
         answers << m.Contents("/a").value_or("?");
         return answers.text();
       },
       "ok disk full ok disk full XYcWef"},
      {"writing over old bytes needs no room, growing does",
       [](MemoryFileSystem& m) {
         m.WriteFile("/a", "abcdef");
         m.FailWritesAfter(0);
         auto file = m.OpenForUpdate("/a", host::UpdateOpen::kExisting, host::kReadWriteForAll);
         Answers answers;
         answers << Said(file.value()->WriteAt(0, "XY"));
         // Place 5 is the last old byte, so "F" replaces it, but "G" would make the file longer.
         // The write reports a full disk and still leaves the "F" in place.
         answers << Said(file.value()->WriteAt(5, "FG"));
         answers << m.Contents("/a").value_or("?");
         return answers.text();
       },
       "ok disk full XYcdeF"},
      {"a cut gives its room back",
       [](MemoryFileSystem& m) {
         m.WriteFile("/a", "abcdef");
         m.FailWritesAfter(0);
         auto file = m.OpenForUpdate("/a", host::UpdateOpen::kExisting, host::kReadWriteForAll);
         Answers answers;
         // Cutting six bytes to two frees four. The write of "1234" uses up exactly those, and one
         // byte more finds the disk full again.
         answers << Said(file.value()->Truncate(2));
         answers << Said(file.value()->WriteAt(2, "1234"));
         answers << Said(file.value()->WriteAt(6, "5"));
         answers << m.Contents("/a").value_or("?");
         return answers.text();
       },
       "ok ok disk full ab1234"},
      {"a read error on a path, by any name and any open file",
       [](MemoryFileSystem& m) {
         m.WriteFile("/hub/a", "abc");
         auto before = m.OpenForReading("/hub/a");
         // Named by another spelling, and armed between two opens, so the fault has to follow the
         // file itself: both the reader opened before it and the update file opened after it must
         // fail.
         m.FailReadsOf("/hub/./a");
         auto after = m.OpenForUpdate("/hub/a", host::UpdateOpen::kExisting, host::kReadWriteForAll);
         char buffer[8];
         Answers answers;
         answers << ReadWhole(*before.value());
         answers << Said(after.value()->ReadAt(0, buffer, sizeof buffer));
         // Contents does not go through the fault, so a test can still see that the bytes are
         // unharmed.
         answers << m.Contents("/hub/a").value_or("?");
         return answers.text();
       },
       "<other> other abc"},
      {"the second sync fails, once",
       [](MemoryFileSystem& m) {
         // File and directory syncs share one count. The sync of "/" is therefore the second and
         // fails, the third succeeds, and the failed one is included in the total of 3.
         m.FailSync(2, host::FileError::kDiskFull);
         auto file = m.CreateOrTruncate("/a");
         Answers answers;
         answers << Said(file.value()->Sync());
         answers << Said(m.SyncDirectory("/"));
         answers << Said(file.value()->Sync());
         answers << std::to_string(m.counts().syncs);
         return answers.text();
       },
       "ok disk full ok 3"},
      {"the first rename fails and changes nothing",
       [](MemoryFileSystem& m) {
         m.WriteFile("/a", "1");
         m.FailRename(1);
         Answers answers;
         answers << Said(m.Rename("/a", "/b"));
         answers << Joined(m.ListDirectory("/"));
         // The same rename again, now that the one fault is spent. Both attempts count, so the
         // total is 2.
         answers << Said(m.Rename("/a", "/b"));
         answers << Joined(m.ListDirectory("/"));
         answers << std::to_string(m.counts().renames);
         return answers.text();
       },
       "other a ok b 2"},
      {"faults cleared",
       [](MemoryFileSystem& m) {
         m.WriteFile("/a", "abc");
         m.FailWritesAfter(0);
         m.FailWrite(1);
         m.FailReadsOf("/a");
         m.FailSync(1);
         m.FailRename(1);
         // Must come after all five faults are armed and before the steps below, each of which
         // would run into at least one of them. The write at place 3 makes the file longer, so it
         // would meet both write faults.
         m.ClearFaults();
         auto file = m.OpenForUpdate("/a", host::UpdateOpen::kExisting, host::kReadWriteForAll);
         char buffer[8];
         Answers answers;
         answers << Said(file.value()->WriteAt(3, "d"));
         answers << Said(file.value()->ReadAt(0, buffer, sizeof buffer));
         answers << Said(file.value()->Sync());
         answers << Said(m.Rename("/a", "/b"));
         return answers.text();
       },
       "ok ok ok ok"},
      {"writes, closes, syncs and renames counted",
       [](MemoryFileSystem& m) {
         {
           // The inner block ends before the counters are read, so the files still open are let go
           // and counted. Just one of the three is closed by a call, yet three closes are
           // expected.
           auto output = m.CreateOrTruncate("/a");
           (void)output.value()->Write("x");
           (void)output.value()->Write("y");
           (void)output.value()->Sync();
           (void)output.value()->Close();
           // Its write replaces the "x" and adds no length, but still counts as a write and a
           // byte: the totals are 3 writes and 3 bytes for a file of two.
           auto update = m.OpenForUpdate("/a", host::UpdateOpen::kExisting, host::kReadWriteForAll);
           (void)update.value()->WriteAt(0, "z");
           auto input = m.OpenForReading("/a");
           (void)m.Rename("/a", "/b");
         }
         const MemoryFileSystem::Counts& counts = m.counts();
         Answers answers;
         answers << std::to_string(counts.writes) << std::to_string(counts.closes) << std::to_string(counts.syncs);
         answers << std::to_string(counts.renames) << std::to_string(counts.bytes_written);
         return answers.text();
       },
       "3 3 1 1 3"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    EXPECT_EQ(c.run(memory), c.expected) << c.description;
  }
}

TEST(MemoryFileSystemTest, NewFilesTakeTheMaskTheClockAndSpecialFilesRefuse) {
  MemoryFileSystem memory;
  memory.SetCreationMask(027);
  memory.SetNow(MakeDateTime(1999, 12, 31, 23, 59, 59));
  // Comes before the file below, which needs "/hub" to be there: creating in a missing directory
  // is refused.
  memory.MakeSpecial("/hub/FIFO.QVL");
  (void)memory.CreateOrTruncate("/hub/new").value()->Close();
  const std::optional<host::FileInfo> made = memory.Stat("/hub/new");
  // An assertion that ends the test, since the lines below reach into the value.
  ASSERT_TRUE(made);
  // Read and write for all is 0666; taking away the bits of the mask 027 leaves 0640.
  EXPECT_EQ(made->permissions, 0640u);
  EXPECT_EQ(MemoryLocalTime(made->modified).year, 1999);
  // An odd second, which would come back as 58 if times were kept in steps of two seconds.
  EXPECT_EQ(MemoryLocalTime(made->modified).second, 59);
  EXPECT_EQ(KindOf(memory.Stat("/hub/FIFO.QVL")), "other");
  EXPECT_EQ(Said(memory.OpenForReading("/hub/FIFO.QVL")), "not an ordinary file");
  EXPECT_EQ(Said(memory.CreateOrTruncate("/hub/FIFO.QVL")), "other") << "as a FIFO nobody reads";
  EXPECT_EQ(Said(memory.OpenForUpdate("/hub/FIFO.QVL", host::UpdateOpen::kExisting, host::kReadWriteForAll)),
            "not an ordinary file");
  // Takes away the write bits, owner's included, so the file no longer counts as writable.
  memory.SetPermissions("/hub/new", 0444);
  EXPECT_FALSE(memory.Writable("/hub/new"));
  // Given with a trailing slash, which must be gone when the directory is asked for.
  memory.SetCurrentDirectory("/hub/");
  EXPECT_EQ(memory.CurrentDirectory(), "/hub");
  EXPECT_TRUE(memory.IsOrdinaryFile("new")) << "relative to the current directory";
}

}  // namespace
}  // namespace quorvane::testing
