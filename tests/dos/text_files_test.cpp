// Text-file handles: the three open modes with the Ctrl-Z rule for append,
// "File already open", reading and writing through a handle, and a full disk.
#include "dos/text_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/hub_lock.h"
#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "host/path.h"
#include "util/strings.h"

namespace quorvane::testing {
namespace {

// Each test runs on its own fixture, so its scratch directory, its view of that directory as DOS
// files and its table of open files are shared with no other test.
class TextFilesTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so scratch must stand before files, which
  // takes its path, and files before open_files, which is built on it. They go in the reverse
  // order.
  TextFilesTest() : files(scratch.path()), open_files(files) {}
  ScratchDirectory scratch;
  DosFiles files;
  OpenFiles open_files;
};

TEST_F(TextFilesTest, OpenModes) {
  // The two lengths probe the reach of the append rule. A Ctrl-Z followed by 127 bytes is the
  // 128th byte from the end and is cut; one more byte after it makes it the 129th, and it stays as
  // data.
  const std::string x127(127, 'x');
  const std::string x200(200, 'x');
  // A case with present false starts with no file at all, which is not the same as an empty
  // before. The literal "ab\x1A" "c\x1A" is split in two because a hex escape takes in every hex
  // digit that follows, so "\x1Ac" would be read as one escape.
  struct Case {
    const char* description;
    bool present;
    std::string before;
    OutputMode mode;
    bool write;
    std::string after;
  } cases[] = {
      {"output creates", false, "", OutputMode::kOutput, true, "new\r\n"},
      {"output empties", true, "old\r\n", OutputMode::kOutput, true, "new\r\n"},
      {"output closed at once leaves an empty file", true, "old\r\n", OutputMode::kOutput, false, ""},
      {"output of a new file without a write", false, "", OutputMode::kOutput, false, ""},
      {"append creates", false, "", OutputMode::kAppend, true, "new\r\n"},
      {"append keeps", true, "old\r\n", OutputMode::kAppend, true, "old\r\nnew\r\n"},
      {"append closed at once keeps", true, "old\r\n", OutputMode::kAppend, false, "old\r\n"},
      {"append overwrites a final Ctrl-Z", true, "old\r\n\x1A", OutputMode::kAppend, true, "old\r\nnew\r\n"},
      {"append drops what follows the Ctrl-Z", true, "old\r\n\x1Ajunk", OutputMode::kAppend, true, "old\r\nnew\r\n"},
      {"append cuts at the first Ctrl-Z of the tail", true,
       "ab\x1A"
       "c\x1A",
       OutputMode::kAppend, true, "abnew\r\n"},
      {"append cuts at a Ctrl-Z 128 bytes from the end", true, "a\x1A" + x127, OutputMode::kAppend, true, "anew\r\n"},
      {"append keeps a Ctrl-Z 129 bytes from the end", true, "\x1A" + x127 + "x", OutputMode::kAppend, true,
       "\x1A" + x127 + "xnew\r\n"},
      {"append keeps an early Ctrl-Z", true, "a\x1A" + x200, OutputMode::kAppend, true, "a\x1A" + x200 + "new\r\n"},
      {"append with Ctrl-Z and nothing written cuts it", true, "old\x1A", OutputMode::kAppend, false, "old"},
  };
  for (const Case& c : cases) {
    // These three hide the fixture's members in purpose: every case needs a fresh directory, or
    // the LOG.TXT of the case before would be found by one that expects no file.
    ScratchDirectory here;
    DosFiles dos(here.path());
    OpenFiles table(dos);
    if (c.present) here.Write("LOG.TXT", c.before);
    TextOutputFile log;
    log.Open(table, "LOG.TXT", c.mode);
    if (c.write) log.PrintLine("new");
    // Close comes before the read because printed text is buffered and may not be on disk until
    // then. With nothing written, the close still has to leave the file emptied, cut or kept as
    // the mode asks.
    log.Close();
    EXPECT_EQ(here.Read("LOG.TXT"), c.after) << c.description;
    EXPECT_EQ(table.size(), 0u) << c.description;
  }
}

TEST_F(TextFilesTest, InputThroughAHandle) {
  // The first field holds a comma inside its quotes, so a reader that split at every comma would
  // return only part of it. The three lines are then read in three forms: field, line and record.
  scratch.Write("addinfo.txt", "\"one, two\"\r\nthree\r\n\"rec\"\r\n");
  TextInputFile add_info;
  add_info.Open(open_files, "ADDINFO.TXT");
  // The name is asked for in upper case while the disk has it in lower case; host_path gives the
  // spelling found on the disk.
  EXPECT_EQ(add_info.host_path(), scratch.PathOf("addinfo.txt"));
  EXPECT_EQ(add_info.ReadField(), "one, two");
  // ReadField has also taken the CR LF after the closing quote. If it had not, this read would
  // return an empty rest of line instead of "three".
  EXPECT_EQ(add_info.ReadLine(), "three");
  EXPECT_EQ(add_info.ReadRecord(), "rec");
  EXPECT_TRUE(add_info.AtEnd());
  EXPECT_EQ(Outcome([&] { add_info.ReadLine(); }), "error: Input past end of file");
  add_info.Close();
  EXPECT_FALSE(add_info.is_open());
  EXPECT_EQ(open_files.size(), 0u);
  // The handle is used again after Close, so a closed handle can be opened anew. The failed open
  // must add no entry to the table, which the size check below confirms.
  EXPECT_EQ(Outcome([&] { add_info.Open(open_files, "MISSING.TXT"); }), "error: File not found");
  EXPECT_FALSE(add_info.is_open()) << "a failed open leaves the handle closed";
  EXPECT_EQ(open_files.size(), 0u);

  // The same failures as answers instead of stops.
  EXPECT_EQ(add_info.TryOpen(open_files, "MISSING.TXT"), DosError::kFileNotFound);
  // A pattern is refused as a name, even though addinfo.txt exists and would match it.
  EXPECT_EQ(add_info.TryOpen(open_files, "*.TXT"), DosError::kBadFileName);
  EXPECT_FALSE(add_info.is_open());
  // An empty optional means success. The two refusals before it have left the handle fit for use,
  // and reading starts again at the first field, not where the earlier open stopped.
  EXPECT_EQ(add_info.TryOpen(open_files, "ADDINFO.TXT"), std::nullopt);
  EXPECT_EQ(add_info.ReadField(), "one, two");
}

// The first line read whole, then the rest in the line form, as the feed
// reader reads a report file: the file reads on after the first line exactly
// as a second open read up to that line would; the line ends, NUL bytes and
// a Ctrl-Z around it change nothing.
TEST_F(TextFilesTest, AfterTheFirstLineTheFileReadsOnInTheLineForm) {
  using namespace std::string_literals;
  // The case with NUL bytes needs the s suffix: it makes a std::string of the literal's full
  // length, where a plain literal would end at the first NUL. The expected lines show that the NUL
  // bytes are dropped, "o\0n\0e" being read as "one".
  struct Case {
    const char* description;
    std::string bytes;
    std::vector<std::string> lines;  // the whole file in the line form
  } cases[] = {
      {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"a lone CR, then LF lines", "one\rtwo\nthree", {"one", "two", "three"}},
      {"one line without a line end", "only", {"only"}},
      {"an empty first line", "\r\nsecond\r\n", {"", "second"}},
      {"NUL bytes in the first line", "o\0n\0e\r\ntwo\r\n"s, {"one", "two"}},
      {"a Ctrl-Z ends the first line and the file", "one\x1Atwo\r\n", {"one"}},
  };
  for (const Case& c : cases) {
    // Every case reuses one file name. That works because report is declared inside the loop and
    // gives up the file at the end of each round, before the next write.
    scratch.Write("250-1.QVL", c.bytes);
    TextInputFile report;
    report.Open(open_files, "250-1.QVL");
    // The first line goes through ReadLine and the rest through ReadLineView, both moving the same
    // position on. For "one\rtwo\nthree" the first call gives "one" and the loop adds "two" and
    // "three".
    std::vector<std::string> lines = {report.ReadLine()};
    while (!report.AtEnd()) lines.emplace_back(report.ReadLineView());
    EXPECT_EQ(lines, c.lines) << c.description;
    // In the Ctrl-Z case the bytes of "two" still follow on disk, yet the read fails as past the
    // end: the mark ends the file for the reader.
    EXPECT_EQ(Outcome([&] { report.ReadLine(); }), "error: Input past end of file") << c.description;
  }

#ifndef _WIN32
  // What is read on comes from the file the handle opened, whatever its
  // name stands for by then (Windows refuses a rename over an open file).
  scratch.Write("250-1.QVL", DosLines({"first", "second"}));
  TextInputFile report;
  report.Open(open_files, "250-1.QVL");
  EXPECT_EQ(report.ReadLine(), "first");
  // The other text is written under a second name and then renamed into place, so the name comes
  // to stand for a different file while the opened one keeps its own bytes.
  scratch.Write("new.tmp", DosLines({"other"}));
  // An assertion that ends the test, since without the rename the next read would return "second"
  // whatever the handle did.
  ASSERT_TRUE(files.file_system().Rename(scratch.PathOf("new.tmp"), scratch.PathOf("250-1.QVL")).ok());
  EXPECT_EQ(report.ReadLine(), "second");
  EXPECT_TRUE(report.AtEnd());
#endif
}

// A report file that the mailer adds to or cuts while it is read. A small
// file is read whole by its first read: what is added after that read is not
// read (the file reads as its open saw it); what changed before it is read
// as that read finds it. A file larger than one read's buffer reads on to
// the end that its reads find.
TEST_F(TextFilesTest, AFileThatChangesSizeWhileItIsRead) {
  enum class When { kBeforeTheFirstRead, kAfterTheFirstLine };
  const std::string long_line(300 * 1024, 'x');  // more than a read's buffer
  constexpr std::size_t kCutLine = 290 * 1024;   // of it past the first read
  const std::string grown_line(20 * 1024, 'y');  // more than a small file's buffer
  struct Case {
    const char* description;
    std::vector<std::string> lines;
    When when;
    std::string added;                  // appended to the file
    std::optional<std::uintmax_t> cut;  // or the file cut to this size
    std::vector<std::string> read;      // what the line form reads
  } cases[] = {
      {"grown before the first read",
       {"one", "two"},
       When::kBeforeTheFirstRead,
       "three\r\n",
       {},
       {"one", "two", "three"}},
      {"grown much before the first read",
       {"one", "two"},
       When::kBeforeTheFirstRead,
       grown_line + "\r\n",
       {},
       {"one", "two", grown_line}},
      {"grown after the whole file was read",
       {"one", "two"},
       When::kAfterTheFirstLine,
       "three\r\n",
       {},
       {"one", "two"}},
      {"cut before the first read", {"one", "two"}, When::kBeforeTheFirstRead, "", 5, {"one"}},
      {"cut after the whole file was read", {"one", "two"}, When::kAfterTheFirstLine, "", 5, {"one", "two"}},
      {"emptied before the first read", {"one"}, When::kBeforeTheFirstRead, "", 0, {}},
      {"a large file grown while it is read",
       {"one", long_line, "two"},
       When::kAfterTheFirstLine,
       "three\r\n",
       {},
       {"one", long_line, "two", "three"}},
      {"a large file cut while it is read",
       {"one", long_line, "two"},
       When::kAfterTheFirstLine,
       "",
       5 + kCutLine,
       {"one", std::string(kCutLine, 'x')}},
  };
  for (const Case& c : cases) {
    scratch.Write("250-1.QVL", DosLines(c.lines));
    const std::string path = scratch.PathOf("250-1.QVL");
    auto change = [&] {
      if (c.cut) {
        std::filesystem::resize_file(path, *c.cut);
        return;
      }
      std::ofstream(path, std::ios::binary | std::ios::app) << c.added;
    };
    TextInputFile report;
    report.Open(open_files, "250-1.QVL");
    std::vector<std::string> read;
    if (c.when == When::kBeforeTheFirstRead) change();
    if (!report.AtEnd()) read.push_back(report.ReadLine());
    if (c.when == When::kAfterTheFirstLine) change();
    while (!report.AtEnd()) read.push_back(report.ReadLine());
    EXPECT_EQ(read, c.read) << c.description;
  }
}

// What the first handle opens MASTER.QVL for, and what a second open asks.
enum class Use { kInput, kOutput, kAppend, kReplace };

TEST_F(TextFilesTest, FileAlreadyOpen) {
  scratch.Write("MASTER.QVL", "\"ECHO 150/1\"\r\n");
  struct Case {
    const char* description;
    Use first_use;
    std::string second_name;
    bool same_handle;  // the second open is tried on the first, still open handle
    Use second_use;
    std::string outcome;
  } cases[] = {
      {"output of a file open for input", Use::kInput, "MASTER.QVL", false, Use::kOutput, "error: File already open"},
      {"append of a file open for input", Use::kInput, "MASTER.QVL", false, Use::kAppend, "error: File already open"},
      {"replacement of a file open for input", Use::kInput, "MASTER.QVL", false, Use::kReplace,
       "error: File already open"},
      {"output of a file open for output", Use::kAppend, "MASTER.QVL", false, Use::kOutput, "error: File already open"},
      {"another spelling of the same file", Use::kInput, ".\\master.qvl", false, Use::kOutput,
       "error: File already open"},
      {"the same file by its full path", Use::kInput,
       host::DriveOf(scratch.path()) + "\\" + std::string(host::PathBelowRoot(scratch.path())) + "/MASTER.QVL", false,
       Use::kOutput, "error: File already open"},
      {"a handle already open", Use::kInput, "OTHER.QVL", true, Use::kInput, "error: File already open"},
      {"an output handle already open", Use::kAppend, "OTHER.QVL", true, Use::kOutput, "error: File already open"},
      {"input again is allowed", Use::kInput, "MASTER.QVL", false, Use::kInput, ""},
      {"input of a file open for append", Use::kAppend, "MASTER.QVL", false, Use::kInput, "error: File already open"},
      {"input of a file open for append, another spelling", Use::kAppend, ".\\master.qvl", false, Use::kInput,
       "error: File already open"},
  };
  const auto open = [this](TextInputFile& input, TextOutputFile& output, const std::string& name, Use use) {
    switch (use) {
      case Use::kInput:
        input.Open(open_files, name);
        break;
      case Use::kOutput:
        output.Open(open_files, name, OutputMode::kOutput);
        break;
      case Use::kAppend:
        output.Open(open_files, name, OutputMode::kAppend);
        break;
      case Use::kReplace:
        output.Open(open_files, name, OutputMode::kReplace);
        break;
    }
  };
  for (const Case& c : cases) {
    {
      TextInputFile first_input;
      TextOutputFile first_output;
      open(first_input, first_output, "MASTER.QVL", c.first_use);
      TextInputFile second_input;
      TextOutputFile second_output;
      TextInputFile& input = c.same_handle ? first_input : second_input;
      TextOutputFile& output = c.same_handle ? first_output : second_output;
      EXPECT_EQ(Outcome([&] { open(input, output, c.second_name, c.second_use); }), c.outcome) << c.description;
      EXPECT_EQ(open_files.size(), c.outcome.empty() ? 2u : 1u) << c.description;
      first_output.Close();
    }
    EXPECT_EQ(open_files.size(), 0u) << c.description << ": every handle closed itself";
    EXPECT_EQ(scratch.Read("MASTER.QVL"), "\"ECHO 150/1\"\r\n") << c.description << ": file left as it was";
    EXPECT_FALSE(scratch.Exists("OTHER.QVL")) << c.description;
  }
}

// A report file is checked against the open outputs by what their names
// stand for at that moment, however the operator or the mailer moved files
// since the last check: with the files in the control file's letter case,
// and in lower case (as a mailer leaves them), where a kept listing names
// the file to open.
TEST(TextFilesOpenOutputsTest, AnOutputsNameIsLookedAtAsItIsNow) {
  // The host path of a hub file in the case the disk has it.
  using Spelling = std::function<std::string(const std::string&)>;
  using Change = std::function<void(MemoryFileSystem&, const Spelling&)>;
  struct Case {
    const char* description;
    Change change;
    std::string outcome;  // of opening JUNK.QVL for reading after the change
  } cases[] = {
      {"nothing changed", [](MemoryFileSystem&, const Spelling&) {}, "error: File already open"},
      {"another file renamed over the output's name",
       [](MemoryFileSystem& disk, const Spelling& on_disk) {
         ASSERT_TRUE(disk.Rename(on_disk("250-1.QVL"), on_disk("JUNK.QVL")).ok());
       },
       "error: File already open"},
      {"the output removed and another file made under its name",
       [](MemoryFileSystem& disk, const Spelling& on_disk) {
         ASSERT_TRUE(disk.Remove(on_disk("JUNK.QVL")).ok());
         disk.WriteFile(on_disk("JUNK.QVL"), "new\r\n");
       },
       "error: File already open"},
      {"the output renamed away and another file renamed to its name",
       [](MemoryFileSystem& disk, const Spelling& on_disk) {
         ASSERT_TRUE(disk.Rename(on_disk("JUNK.QVL"), on_disk("OLD.QVL")).ok());
         ASSERT_TRUE(disk.Rename(on_disk("250-1.QVL"), on_disk("JUNK.QVL")).ok());
       },
       "error: File already open"},
  };
  const Spelling as_named = [](const std::string& name) { return host::JoinPath("/hub", name); };
  const Spelling in_lower_case = [](const std::string& name) { return host::JoinPath("/hub", LowerCase(name)); };
  for (const Spelling& on_disk : {as_named, in_lower_case}) {
    for (const Case& c : cases) {
      const std::string description =
          c.description + std::string(on_disk("A") == host::JoinPath("/hub", "a") ? ", lower case" : "");
      MemoryFileSystem disk;
      disk.MakeDirectory("/hub");
      disk.WriteFile(on_disk("250-1.QVL"), "report\r\n");
      // An output reuses a file of its name in another case.
      disk.WriteFile(on_disk("JUNK.QVL"), "");
      const DosFiles files(disk, "/hub");
      OpenFiles open_files(files);
      TextOutputFile junkyard;
      junkyard.Open(open_files, "JUNK.QVL", OutputMode::kOutput);
      ASSERT_EQ(junkyard.host_path(), on_disk("JUNK.QVL")) << description;
      for (int round = 0; round < 2; ++round) {
        TextInputFile report;
        EXPECT_EQ(report.TryOpen(open_files, "250-1.QVL"), std::nullopt) << description;
      }
      c.change(disk, on_disk);
      TextInputFile input;
      EXPECT_EQ(Outcome([&] { input.Open(open_files, "JUNK.QVL"); }), c.outcome) << description;
    }
  }
}

TEST_F(TextFilesTest, WritingThroughAHandle) {
  TextOutputFile junkyard;
  junkyard.Open(open_files, "JUNKYARD.QVL", OutputMode::kOutput);
  // No such file exists yet, so the new file takes the letter case it was asked for.
  EXPECT_EQ(junkyard.host_path(), scratch.PathOf("JUNKYARD.QVL"));
  junkyard.Print("Sorting");
  junkyard.Print(" more");
  // An empty PrintLine adds only the CR LF. The two Print calls before it add no line end, so the
  // three together make the single line "Sorting more".
  junkyard.PrintLine("");
  // WriteRecord puts the quotes and the line end around the text itself; the caller passes the
  // bare value.
  junkyard.WriteRecord("ECHO 150/1");
  junkyard.PrintLines({"one", "two"});
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), "") << "buffered until closed";
  junkyard.Close();
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), "Sorting more\r\n\"ECHO 150/1\"\r\none\r\ntwo\r\n");
  junkyard.Open(open_files, "JUNKYARD.QVL", OutputMode::kAppend);
  junkyard.PrintLine("again");
  junkyard.Close();
  junkyard.Close();  // closing a closed handle does nothing
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), "Sorting more\r\n\"ECHO 150/1\"\r\none\r\ntwo\r\nagain\r\n");

  // Gone without a close, an output file keeps what was written.
  {
    // The handle goes out of scope while its line is still buffered, so the destructor has to
    // write it and take the entry out of the table.
    TextOutputFile log;
    log.Open(open_files, "LOG.TXT", OutputMode::kOutput);
    log.PrintLine("kept");
  }
  EXPECT_EQ(scratch.Read("LOG.TXT"), "kept\r\n");
  EXPECT_EQ(open_files.size(), 0u);
}

TEST_F(TextFilesTest, AHandleMovesWithItsFile) {
  scratch.Write("CRUISE.CTL", "ZONE 1\r\n");
  TextInputFile first;
  first.Open(open_files, "CRUISE.CTL");
  TextInputFile moved(std::move(first));
  EXPECT_EQ(open_files.size(), 1u);
  EXPECT_FALSE(first.is_open()) << "the handle moved from holds nothing";
  EXPECT_EQ(moved.ReadLine(), "ZONE 1");
  TextOutputFile writer;
  EXPECT_EQ(Outcome([&] { writer.Open(open_files, "CRUISE.CTL", OutputMode::kOutput); }), "error: File already open")
      << "the moved handle still holds the file";
  moved.Close();
  EXPECT_EQ(open_files.size(), 0u);
}

// Output is gathered and written in large pieces: what reaches the disk is
// every byte once, in order, also when the disk fills up on the way and the
// handle is closed or abandoned after the failure.
TEST(TextFilesGatheringTest, EveryByteReachesTheFileOnceAndInOrder) {
  // Built by hand in the form WriteRecord gives, quotes and CR LF included: the record for 0 is 15
  // bytes long, and all 40000 come to 897780 bytes. So much text cannot pass as one small write,
  // which the case failing at the second write needs.
  std::string records;
  for (int i = 0; i < 40000; ++i) records += "\"AREA" + std::to_string(i) + " 250/" + std::to_string(i) + "\"\r\n";
  struct Case {
    const char* description;
    int failing_write;  // 0: none
    bool abandoned;
  } cases[] = {
      {"closed", 0, false},
      {"abandoned", 0, true},
      {"the disk fills at the first write, closed", 1, false},
      {"the disk fills at the second write, abandoned", 2, true},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    memory.WriteFile("/hub/CRUISE.CTL", "");
    DosFiles files(memory, "/hub");
    OpenFiles open_files(files);
    TextOutputFile work;
    work.Open(open_files, "MASTER.QVL", OutputMode::kOutput);
    // The failure is set up after the open, so it falls on the writing of records and not on the
    // making of the file.
    if (c.failing_write != 0) memory.FailWrite(c.failing_write);
    // If a WriteRecord stops with the error, control leaves the lambda before Close or Abandon is
    // reached. The Abandon after it then ends the handle.
    const std::string outcome = Outcome([&] {
      for (int i = 0; i < 40000; ++i) work.WriteRecord("AREA" + std::to_string(i) + " 250/" + std::to_string(i));
      if (c.abandoned) {
        // Abandon does not throw away the buffer: with no failure the whole text is expected on
        // disk, just as after Close.
        work.Abandon();
      } else {
        work.Close();
      }
    });
    EXPECT_EQ(outcome, c.failing_write == 0 ? "" : "error: Disk full") << c.description;
    // Runs in every case, also on a handle already closed. After a failure it must report nothing
    // and must not write an earlier piece again.
    work.Abandon();
    // The word "missing" keeps an absent file apart from an empty one. It is also no start of
    // records, which begins with a quote, so an absent file fails the comparison.
    const std::string on_disk = memory.Contents("/hub/MASTER.QVL").value_or("missing");
    if (c.failing_write == 0) {
      EXPECT_EQ(on_disk, records) << c.description;
    } else {
      EXPECT_LT(on_disk.size(), records.size()) << c.description;
      // What is on disk must be an exact start of the full text. A piece written twice or left out
      // in the middle would break the match at that point.
      EXPECT_EQ(on_disk, records.substr(0, on_disk.size())) << c.description << ": nothing written twice";
    }
  }
}

// /dev/full accepts an open and fails every write with ENOSPC.
TEST(TextFilesDiskFullTest, AFullDiskStopsTheRun) {
  ASSERT_TRUE(host::RealFileSystem().Exists("/dev/full")) << "this test needs the Linux device /dev/full";
  DosFiles dev("/dev");
  OpenFiles open_files(dev);
  TextOutputFile full;
  full.Open(open_files, "FULL", OutputMode::kOutput);
  // One short line stays in the buffer, so the device's refusal does not show here but only at the
  // close.
  full.PrintLine("a line that cannot be kept");
  EXPECT_EQ(Outcome([&] { full.Close(); }), "error: Disk full") << "reported when the buffer is written";
  EXPECT_FALSE(full.is_open()) << "the handle is closed even so";
  EXPECT_EQ(open_files.size(), 0u);

  // The same handle opens again, which shows that the failed close left neither the handle nor the
  // table entry behind.
  full.Open(open_files, "FULL", OutputMode::kOutput);
  // 1 << 20 is 1048576 bytes, more than the buffer holds, so the error comes out of Print itself
  // and not out of a later close.
  EXPECT_EQ(Outcome([&] { full.Print(std::string(1 << 20, 'x')); }), "error: Disk full")
      << "a write larger than the buffer";
  full.Abandon();
  EXPECT_FALSE(full.is_open()) << "abandoned without an error";
}

TEST(TextFilesDiskFullTest, AFailedCloseLeavesOtherFilesAlone) {
  ASSERT_TRUE(host::RealFileSystem().Exists("/dev/full")) << "this test needs the Linux device /dev/full";
  ScratchDirectory scratch;
  DosFiles dev("/dev");
  OpenFiles open_files(dev);
  TextOutputFile full;
  TextOutputFile junkyard;
  full.Open(open_files, "FULL", OutputMode::kOutput);
  // The file system object is rooted at /dev, so the second file is named by a full path with a
  // drive. Both outputs are then entered in the same table.
  junkyard.Open(open_files, "C:" + scratch.path() + "/JUNKYARD.QVL", OutputMode::kOutput);
  full.PrintLine("lost");
  junkyard.PrintLine("kept");
  // At this point the line for the other file is still pending. The failed close must remove its
  // own entry only and leave that buffer to be written by the next close.
  EXPECT_EQ(Outcome([&] { full.Close(); }), "error: Disk full");
  junkyard.Close();
  EXPECT_FALSE(full.is_open());
  EXPECT_FALSE(junkyard.is_open());
  EXPECT_EQ(open_files.size(), 0u);
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), "kept\r\n");
}

// Start-up's files are opened under the names one listing gives them, taken
// after the hub lock: a file of the name in another letter case is the one
// written, and a stale temporary goes, for one listing in all.
TEST(OpenStartUpFilesTest, NamesStandingInAnotherCaseAreReused) {
  struct Case {
    const char* description;
    std::vector<std::string> standing;  // files in the hub before start-up
    std::string work_file;              // the host name the work file is written under
    std::string junkyard;
    int listings;  // made by start-up
  } cases[] = {
      {"none yet", {}, "MASTER.QVL", "JUNKYARD.QVL", 1},
      {"in their own case", {"MASTER.QVL", "JUNKYARD.QVL"}, "MASTER.QVL", "JUNKYARD.QVL", 1},
      {"in lower case", {"master.qvl", "junkyard.qvl"}, "master.qvl", "junkyard.qvl", 1},
      {"one in another case, one missing", {"Junkyard.Qvl"}, "MASTER.QVL", "Junkyard.Qvl", 1},
      // Several spellings: the first in bytewise order, as any lookup has it.
      {"two spellings of one", {"master.qvl", "Master.QVL"}, "Master.QVL", "JUNKYARD.QVL", 1},
      {"a stale temporary beside them",
       {"master.qvl", ".quorvane-250-1.358.4711.tmp"},
       "master.qvl",
       "JUNKYARD.QVL",
       1},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.MakeDirectory("/hub");
    for (const std::string& name : c.standing) disk.WriteFile(host::JoinPath("/hub", name), "yesterday\r\n");
    // Thousands of report files in lower case, as a mailer leaves them.
    for (int node = 1; node <= 50; ++node) disk.WriteFile("/hub/250-" + std::to_string(node) + ".qvl", "x\r\n");
    const DosFiles files(disk, "/hub");
    OpenFiles open_files(files);
    TextOutputFile work_file;
    TextOutputFile junkyard;
    disk.ResetCounts();
    OpenStartUpFiles(open_files, {{work_file, "MASTER.QVL", OutputMode::kOverwrite},
                                  {junkyard, "JUNKYARD.QVL", OutputMode::kOutput}});
    EXPECT_EQ(disk.counts().listings, c.listings) << c.description;
    EXPECT_EQ(work_file.host_path(), host::JoinPath("/hub", c.work_file)) << c.description;
    EXPECT_EQ(junkyard.host_path(), host::JoinPath("/hub", c.junkyard)) << c.description;
    work_file.PrintLine("today");
    junkyard.PrintLine("today");
    work_file.Close();
    junkyard.Close();
    EXPECT_EQ(disk.Contents(host::JoinPath("/hub", c.work_file)), "today\r\n") << c.description;
    EXPECT_EQ(disk.Contents(host::JoinPath("/hub", c.junkyard)), "today\r\n") << c.description;
    std::vector<std::string> names = disk.ListDirectory("/hub");
    std::erase_if(names, [](const std::string& name) { return name.ends_with(".qvl") && name.starts_with("250-"); });
    std::vector<std::string> expected = c.standing;
    std::erase_if(expected, [](const std::string& name) { return name.starts_with(".quorvane-"); });
    for (const std::string& made : {c.work_file, c.junkyard}) {
      if (std::find(expected.begin(), expected.end(), made) == expected.end()) expected.push_back(made);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << c.description << ": no second file in another case, no temporary left";
  }
}

// A name another process puts in the hub after the lock is taken, before
// start-up's other files are opened, is seen: the listing that resolves them
// is taken after the lock's own lookup, not reused from it.
TEST(OpenStartUpFilesTest, ANameAddedAfterTheLockIsSeen) {
  MemoryFileSystem disk;
  disk.MakeDirectory("/hub");
  for (int node = 1; node <= 50; ++node) disk.WriteFile("/hub/250-" + std::to_string(node) + ".qvl", "x\r\n");
  const DosFiles files(disk, "/hub");
  OpenFiles open_files(files);
  HubLock lock;
  lock.Take(files);
  ASSERT_TRUE(lock.held());
  disk.WriteFile("/hub/junkyard.qvl", "another process\r\n");
  disk.WriteFile("/hub/.quorvane-250-2.QVL.4711.tmp", "a killed run's\r\n");
  TextOutputFile work_file;
  TextOutputFile junkyard;
  OpenStartUpFiles(
      open_files, {{work_file, "MASTER.QVL", OutputMode::kOverwrite}, {junkyard, "JUNKYARD.QVL", OutputMode::kOutput}});
  EXPECT_EQ(junkyard.host_path(), host::JoinPath("/hub", "junkyard.qvl"));
  EXPECT_EQ(work_file.host_path(), host::JoinPath("/hub", "MASTER.QVL"));
  EXPECT_FALSE(disk.Exists("/hub/JUNKYARD.QVL"));
  EXPECT_FALSE(disk.Exists("/hub/.quorvane-250-2.QVL.4711.tmp"));
}

// Once start-up has cleared the hub of a killed run's temporaries, a report
// replaced there lists nothing to look for more of them; without start-up a
// replacement still removes the leftovers of its own name.
TEST(OpenStartUpFilesTest, AReplacementAfterStartUpListsNothingForLeftovers) {
  for (const bool started : {true, false}) {
    MemoryFileSystem disk;
    disk.MakeDirectory("/hub");
    for (int node = 1; node <= 50; ++node) disk.WriteFile("/hub/250-" + std::to_string(node) + ".qvl", "x\r\n");
    const DosFiles files(disk, "/hub");
    OpenFiles open_files(files);
    TextOutputFile work_file;
    TextOutputFile junkyard;
    if (started) {
      OpenStartUpFiles(open_files, {{work_file, "MASTER.QVL", OutputMode::kOverwrite},
                                    {junkyard, "JUNKYARD.QVL", OutputMode::kOutput}});
    }
    disk.WriteFile("/hub/.quorvane-250-1.358.4711.tmp", "left behind\r\n");
    disk.ResetCounts();
    TextOutputFile report;
    report.Open(open_files, "250-1.358", OutputMode::kReplace);
    report.PrintLine("today");
    report.Close();
    EXPECT_EQ(disk.Contents("/hub/250-1.358"), "today\r\n") << started;
    EXPECT_LE(disk.counts().listings, 1) << started << ": the new name and the leftovers from one listing";
    // After start-up only this run writes temporaries in the hub: a file of
    // that form made since is none of a killed run's.
    EXPECT_EQ(disk.Exists("/hub/.quorvane-250-1.358.4711.tmp"), started) << started;
  }
}

}  // namespace
}  // namespace quorvane::testing
