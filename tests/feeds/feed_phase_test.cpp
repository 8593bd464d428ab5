// The feed-reading phase on real report files: the junkyard sections, the
// area records in MASTER.QVL, files that cannot be read, and the screen.
#include "feeds/feed_phase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/control_phase.h"
#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "util/product.h"

namespace quorvane::testing {
namespace {

using namespace std::string_literals;

// 55 bytes of 0xCD, the double horizontal line of code page 437. The sections are compared byte
// for byte, so a change of length here breaks each expectation built with Header.
const std::string kRule(55, '\xCD');

// The four lines that open each report file's part of the junkyard.
std::vector<std::string> Header(const std::string& sender) {
  // The first line is one blank, not an empty string. The sender is passed in as the junkyard
  // shows it: for 150-1.QVL that is 150/1, with the dash turned to a slash and the extension gone.
  return {" ", kRule, "Lines towed to the junkyard from " + sender + "'s file", kRule};
}

// Flattens the parts in the order given; an empty part adds nothing. Taking the outer list by
// value lets a test mix calls such as Header(...) with braced lists of single lines.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

// Area records as MASTER.QVL holds them.
std::string Records(const std::vector<std::string>& texts) {
  // Each record stands in double quotes and ends in CR LF, with no escaping and no mark after the
  // last one. An empty list therefore gives an empty string, which is how the header-only cases
  // expect a MASTER.QVL of zero bytes.
  std::string bytes;
  for (const std::string& text : texts) bytes += "\"" + text + "\"\r\n";
  return bytes;
}

// A suffix, not a line of its own: it goes straight after the upper-cased line, and its two
// leading blanks are the separator. "no nodes" is expected as "NO NODES" followed by this text.
const char* const kNoNode = "  [* THIS AREA ISN'T BEING DISTRIBUTED ANYWHERE FROM HERE! *]";
// Stands in place of an empty line. A line of three blanks is a different case: it keeps its
// blanks and gets kNoNode behind them.
const char* const kBlank = "*** A BLANK LINE OF ALL THINGS!!! JEEZ! ***";
// A whole line. In a section it comes before the first line as it was read, not upper-cased,
// whenever that line holds a bang.
const char* const kOrigin = " *** Naturally, the Origin Line ***";

// Expected when word 1 of the first area line holds a colon, as in "C:\MSGS\FIDO FIDO 1:150/1".
// The wording, "an standard" included, has to match the junkyard to the byte.
std::vector<std::string> AreasBbsNote(const std::string& sender) {
  return {"[* Assuming an standard AREAS.BBS format file was sent from " + sender + " *]",
          "[* and contained just a path *]"};
}
// Expected when words 2 and 3 of the first area line are E and ^1, as in "SYSOP E ^1 150/1 2".
std::vector<std::string> FourDogNote(const std::string& sender) {
  return {"[* Assuming an FOUR DOG format file was sent from " + sender + " *]",
          "[* and contained just an area name *]"};
}
// Expected when the colon is in word 2, as in "12 D:\ECHO\TECH TECH 150/1". The two blanks before
// the closing mark belong to the text.
std::vector<std::string> EchoCtlPathNote(const std::string& sender) {
  return {"[* Assuming an ECHO.CTL format file was sent from " + sender + " *]",
          "[* and contained both an area number and a path name  *]"};
}
// The shape left over when no other test matches, so it also turns up for lines without a number:
// "Origin! sysop e ^1 150/1 2" has SYSOP as word 2 and E as word 3, and gets this note.
std::vector<std::string> EchoCtlNumberNote(const std::string& sender) {
  return {"[* Assuming an ECHO.CTL format file was sent from " + sender + " *]",
          "[* and contained just an area number *]"};
}

// A test writes its report files to the scratch directory, calls Ready, lets ReadFeeds run and
// then compares Junkyard() and Master() with the expected bytes. ReadFeeds closes both work files,
// so another reading in the same test needs another Ready first. The scratch directory, screen,
// clock, console and open files come from the rig.
class FeedPhaseTest : public ::testing::Test, protected PhaseRig {
 protected:
  // What feed reading finds: settings from the control file, the work files
  // open and empty, the phase timer taken.
  void Ready(const std::string& zone = "1:", bool include_sender = false,
             const std::vector<std::string>& excludes = {}) {
    // Tests with a table call Ready once per case on one fixture; starting from a fresh
    // ControlFile keeps flags and lists of the case before, such as missing_files, out of the next
    // one.
    control = ControlFile{};
    control.settings.zone_prefix = zone;
    control.settings.include_sender = include_sender;
    control.excludes = excludes;
    OpenWorkFiles();
  }
  void OpenWorkFiles() {
    // Opened for output again for each case, so that the bytes compared later are those of this
    // case alone.
    work_file.Open(open_files, "MASTER.QVL", OutputMode::kOutput);
    junkyard.Open(open_files, "JUNKYARD.QVL", OutputMode::kOutput);
    // The seconds shown by the summary count from here; the screen test advances the fake clock by
    // 12.5 after this and expects "12 Sec".
    console.StartTimer();
  }

  // One report file, as the driver reads each.
  FeedCounts ReadOne(const std::string& name) {
    // Passes no table for kept records and leaves both work files open, so it suits the tests that
    // look at the screen rather than at the bytes written.
    return ReadFeed(name, control.settings, control.excludes, FeedFiles{open_files, work_file, junkyard}, console);
  }

  // Reads the report files in order as the driver does, then closes the
  // work files so that their bytes can be compared.
  FeedCounts ReadFeeds(const std::vector<std::string>& names) {
    control.report_files = names;
    // Emptied for the same reason as the work files: its texts are compared with the records of
    // one case, and leftovers would stand before them.
    kept = TextTable();
    // The qualification is needed: inside the fixture the plain name finds this member function,
    // which hides the one under test.
    const FeedCounts counts =
        quorvane::ReadFeeds(control, FeedFiles{open_files, work_file, junkyard, &kept}, console);
    // The two still open are MASTER.QVL and JUNKYARD.QVL, so the check has to come before they are
    // closed. A third would be a report file that was not closed after reading.
    EXPECT_EQ(open_files.size(), 2u) << "report file left open";
    work_file.Close();
    junkyard.Close();
    return counts;
  }

  // The area records the feeds kept in memory beside the work file.
  TextTable kept;

  std::string Junkyard() const { return scratch.Read("JUNKYARD.QVL"); }
  std::string Master() const { return scratch.Read("MASTER.QVL"); }
  std::string ScreenRow(int row) const {
    std::string text = screen.RowText(row);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased and the row reads as empty. Expected rows must be written without trailing blanks.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

  ControlFile control;
  TextOutputFile work_file;
  TextOutputFile junkyard;
};

// Runs each case as a whole feed phase over one report file and compares the complete junkyard
// section, the bytes of MASTER.QVL, the records kept in memory and the counts. Because the whole
// section is compared, a line that wrongly gets a note fails its case just as a missing note does.
TEST_F(FeedPhaseTest, EachFormAndRuleGivesItsSectionAndRecords) {
  struct Case {
    const char* description;
    // A std::string, since some cases hold NUL bytes that a const char* would end at. Where a
    // digit or a letter from A to F follows \x1A, the literal is split, because a hex escape runs
    // on over every hex digit behind it.
    std::string bytes;
    std::vector<std::string> junk;  // the whole section
    // Without quotes and line ends, which Records adds. Bare nodes are completed from the last net
    // on the same line: "7 LOCAL 160/1 2" gives "LOCAL 160/1 160/2", while "7 TECH/X 2 3" has no
    // net before its nodes and stays "TECH/X 2 3".
    std::vector<std::string> records;
    // The fields from here on have defaults, but initializers go by position: a case that sets
    // excludes must spell out name, zone and include_sender before it. The name matters to the
    // result, as the sender in the header is made from it.
    std::string name = "150-1.QVL";
    // Holds the colon too. With "1:" the word 1:150/1 becomes 150/1; the case of another hub sets
    // "2:" so that 2:250/100 becomes 250/100.
    std::string zone = "1:";
    // When set, the sender becomes the last node of each record: "7 FIDO 150/1" from 250-12.QVL
    // gives "FIDO 150/1 250/12".
    bool include_sender = false;
    std::vector<std::string> excludes = {};
  } cases[] = {
      {"AREAS.BBS form",
       DosLines({"C:\\MSGS\\FIDO FIDO 1:150/1 2 3", "C:\\MSGS\\TECH TECH 1:150/1 160/5"}),
       Join({Header("150/1"), AreasBbsNote("150/1")}),
       {"FIDO 150/1 150/2 150/3", "TECH 150/1 160/5"}},
      {"ECHO.CTL form with paths",
       DosLines({"12 D:\\ECHO\\TECH TECH 150/1 160/5 6"}),
       Join({Header("150/1"), EchoCtlPathNote("150/1")}),
       {"TECH 150/1 160/5 160/6"}},
      {"FOUR DOG form, its first line read again",
       DosLines({"SYSOP E ^1 150/1 2", "FIDO E ^1 150/3"}),
       Join({Header("150/1"), FourDogNote("150/1")}),
       {"SYSOP 150/1 150/2", "FIDO 150/3"}},
      {"ECHO.CTL form with numbers only",
       DosLines({"7 LOCAL 150/1", "FIDO 150/1 150/2"}),
       Join({Header("150/1"), EchoCtlNumberNote("150/1")}),
       {"LOCAL 150/1", "150/1 150/2"}},
      {"area lines that name no node: no record and nothing towed, the shape note at the first",
       DosLines({"C:/MSGS/ECHO ECHO", "7 FIDO 150/1", "150/1", "SYSOP/X E ^1 # E"}),
       Join({Header("150/1"), AreasBbsNote("150/1")}),
       {"FIDO 150/1"}},
      {"towed lines in file order, shape note at the first area line only",
       DosLines({"; my areas", "-150/9", "", "7 local 150/1", "   ", "C:\\P FIDO 150/1", "no nodes"}),
       Join({Header("150/1"),
             {"; MY AREAS[* Comment information isn't necessary *]",
              "-150/9[* Point/Boss node information is irrelevant *]", kBlank},
             EchoCtlNumberNote("150/1"),
             {std::string("   ") + kNoNode, std::string("NO NODES") + kNoNode}}),
       {"LOCAL 150/1", "FIDO 150/1"}},
      {"a net never carries over to the next line",
       DosLines({"7 FIDO 150/1", "7 TECH/X 2 3", "7 LOCAL 160/1 2"}),
       Join({Header("150/1"), EchoCtlNumberNote("150/1")}),
       {"FIDO 150/1", "TECH/X 2 3", "LOCAL 160/1 160/2"}},
      {"excluded first area line still gets the shape note",
       DosLines({"7 LOCALNET 150/1", "C:\\P LOCAL 150/2", "7 FIDO 150/3"}),
       Join({Header("150/1"), EchoCtlNumberNote("150/1")}),
       {"FIDO 150/3"},
       "150-1.QVL",
       "1:",
       false,
       {"LOCAL"}},
      {"first line with both marks is used up by the origin note",
       DosLines({"Origin! SYSOP E ^1 150/1 2", "FIDO E ^1 150/3"}),
       Join({Header("150/1"), {kOrigin, "Origin! SYSOP E ^1 150/1 2"}, FourDogNote("150/1")}),
       {"FIDO 150/3"}},
      {"first line with a bang only is read again",
       DosLines({"Areas carried here!", "7 FIDO 150/1"}),
       Join({Header("150/1"),
             {kOrigin, "Areas carried here!", std::string("AREAS CARRIED HERE!") + kNoNode},
             EchoCtlNumberNote("150/1")}),
       {"FIDO 150/1"}},
      {"a lower-case e ^1 does not use up the first line",
       DosLines({"Origin! sysop e ^1 150/1 2"}),
       Join({Header("150/1"), {kOrigin, "Origin! sysop e ^1 150/1 2"}, EchoCtlNumberNote("150/1")}),
       {"SYSOP 150/1 150/2"}},
      {"uplink report of another hub",
       DosLines({"This is a consolidated file passed on from 250-1!", "Hub:250-1 BEEKEEPING 2:250/100 104 260/5 ",
                 "Hub:250-1 FIDO 2:250/100 "}),
       Join({Header("250/1"),
             {kOrigin, "This is a consolidated file passed on from 250-1!",
              std::string("THIS IS A CONSOLIDATED FILE PASSED ON FROM 250-1!") + kNoNode},
             AreasBbsNote("250/1")}),
       {"BEEKEEPING 250/100 250/104 260/5", "FIDO 250/100"},
       "250-1.QVL",
       "2:"},
      {"sender included in every record",
       DosLines({"7 FIDO 150/1", "SYSOP E ^1 150/1 2", "7 NONE"}),
       Join({Header("250/12"), EchoCtlNumberNote("250/12"), {std::string("7 NONE") + kNoNode}}),
       {"FIDO 150/1 250/12", "SYSOP 150/1 150/2 250/12"},
       "250-12.QVL",
       "1:",
       true},
      {"empty file: header only", "", Header("150/1"), {}},
      {"Ctrl-Z alone: header only", "\x1A", Header("150/1"), {}},
      {"one empty line", "\r\n", Join({Header("150/1"), {kBlank}}), {}},
      {"NUL bytes dropped, reading stops at Ctrl-Z",
       "7 FI\0DO 150/1\r\n\0\0\r\n7 LOCAL 150/2\r\n\x1A"s + "7 AFTER 150/3\r\n",
       Join({Header("150/1"), EchoCtlNumberNote("150/1"), {kBlank}}),
       {"FIDO 150/1", "LOCAL 150/2"}},
      {"Ctrl-Z inside a line",
       "7 FIDO 150/1 2\x1A"
       "3\r\n7 TECH 150/1\r\n",
       Join({Header("150/1"), EchoCtlNumberNote("150/1")}),
       {"FIDO 150/1 150/2"}},
      {"last line without line end",
       "7 FIDO 150/1\r\n7 TECH 150/2",
       Join({Header("150/1"), EchoCtlNumberNote("150/1")}),
       {"FIDO 150/1", "TECH 150/2"}},
      {"control and high bytes pass unchanged",
       "7 \x1B[2J\xCD 150/1\r\n-\x07\r\n",
       Join({Header("150/1"), EchoCtlNumberNote("150/1"), {"-\x07[* Point/Boss node information is irrelevant *]"}}),
       {"\x1B[2J\xCD 150/1"}},
  };
  for (const Case& c : cases) {
    // Files of earlier cases may still lie in the scratch directory; they do no harm, since the
    // run reads just the name handed to it.
    scratch.Write(c.name, c.bytes);
    Ready(c.zone, c.include_sender, c.excludes);
    const FeedCounts counts = ReadFeeds({c.name});
    EXPECT_EQ(Junkyard(), DosLines(c.junk)) << c.description;
    EXPECT_EQ(Master(), Records(c.records)) << c.description;
    EXPECT_EQ(kept.Texts(), c.records) << c.description << ": the records kept are the records written";
    EXPECT_EQ(counts.area_records, static_cast<long long>(c.records.size())) << c.description;
    // A file that is empty or holds Ctrl-Z alone still counts as read.
    EXPECT_FALSE(counts.unreadable_files) << c.description;
  }
}

TEST_F(FeedPhaseTest, LineEndsOfDosAndOtherSystemsReadAlike) {
  // The empty line in the middle is what tells the line ends apart: if CR LF were taken as two
  // ends, the blank-line note would appear more than once.
  const std::vector<std::string> lines = {"; areas", "C:\\P FIDO 1:150/1 2", "", "7 LOCAL 150/1"};
  const std::string expected_junk = DosLines(
      Join({Header("150/1"), {"; AREAS[* Comment information isn't necessary *]"}, AreasBbsNote("150/1"), {kBlank}}));
  const std::string expected_records = Records({"FIDO 150/1 150/2", "LOCAL 150/1"});
  struct Case {
    const char* description;
    const char* line_end;
  } cases[] = {{"CR LF", "\r\n"}, {"LF only", "\n"}, {"CR only", "\r"}};
  for (const Case& c : cases) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + c.line_end;
    scratch.Write("150-1.QVL", bytes);
    Ready();
    ReadFeeds({"150-1.QVL"});
    EXPECT_EQ(Junkyard(), expected_junk) << c.description;
    EXPECT_EQ(Master(), expected_records) << c.description;
  }
}

TEST_F(FeedPhaseTest, LinesOfMegabytesGiveTheirWholeRecordFirstOrLater) {
  // A line put together from many reads, as the file's first line (read
  // once and handed on) and after another line; nothing of the line before
  // may stand in the next record.
  std::string long_line = "7 big 150/1";
  // The line is in lower case and the record in upper case, so the folding is checked over the
  // whole length as well.
  std::string long_record = "BIG 150/1";
  // 530000 times " 2" is 1,060,000 bytes of line, and the record grows by six bytes for each node,
  // to a little over three megabytes.
  for (int node = 0; node < 530000; ++node) {  // over a megabyte
    long_line += " 2";
    long_record += " 150/2";
  }
  struct Case {
    const char* description;
    std::vector<std::string> lines;
    std::vector<std::string> records;
  } cases[] = {
      {"the long line first", {long_line, "7 small 160/1 2"}, {long_record, "SMALL 160/1 160/2"}},
      {"the long line later", {"7 small 160/1 2", long_line}, {"SMALL 160/1 160/2", long_record}},
      {"two long lines", {long_line, long_line}, {long_record, long_record}},
  };
  for (const Case& c : cases) {
    scratch.Write("150-1.QVL", DosLines(c.lines));
    Ready();
    ReadFeeds({"150-1.QVL"});
    // EXPECT_TRUE on a comparison, not EXPECT_EQ, so that a failure does not print megabytes of
    // text.
    EXPECT_TRUE(Master() == Records(c.records)) << c.description;
    EXPECT_TRUE(kept.Texts() == c.records) << c.description;
  }
}

// One examiner reads file after file: the room a long line of one file
// grew, and that file's sender, are nothing to the next file's records.
TEST_F(FeedPhaseTest, TheFileAfterALongLineReadsAsIfItCameFirst) {
  std::string long_line = "7 big 150/1";
  std::string long_record = "BIG 150/1";
  for (int node = 0; node < 40000; ++node) {  // room past what is kept for the next file
    long_line += " 2";
    long_record += " 150/2";
  }
  scratch.Write("150-1.QVL", DosLines({long_line}));
  scratch.Write("160-2.QVL", DosLines({"7 small 160/1 2", "7 tech 160/4"}));
  Ready("1:", true);
  ReadFeeds({"150-1.QVL", "160-2.QVL"});
  // Each record ends in the sender of its own file. In "SMALL 160/1 160/2 160/2" the first 160/2
  // is the node from the line and the second is the sender: a sender already named is added all
  // the same.
  EXPECT_TRUE(Master() == Records({long_record + " 150/1", "SMALL 160/1 160/2 160/2", "TECH 160/4 160/2"}));
}

TEST_F(FeedPhaseTest, TwoFilesEachGetTheirShapeNoteAndRecordsFollowFileOrder) {
  scratch.Write("150-1.QVL", DosLines({"7 LOCAL 150/1", "7 FIDO 150/1"}));
  scratch.Write("160-2.QVL", DosLines({"; from 160/2", "C:\\P FIDO 160/2 3"}));
  // LOCAL is the first area line of the first file, so its shape note is expected although the
  // line makes no record; FIDO behind it gets no second note.
  Ready("1:", false, {"LOCAL"});
  const FeedCounts counts = ReadFeeds({"150-1.QVL", "160-2.QVL"});
  EXPECT_EQ(Junkyard(), DosLines(Join({Header("150/1"),
                                       EchoCtlNumberNote("150/1"),
                                       Header("160/2"),
                                       {"; FROM 160/2[* Comment information isn't necessary *]"},
                                       AreasBbsNote("160/2")})));
  EXPECT_EQ(Master(), Records({"FIDO 150/1", "FIDO 160/2 160/3"}));
  EXPECT_EQ(counts.area_records, 2) << "the count runs on over the files";
}

TEST_F(FeedPhaseTest, FileThatCannotBeOpenedIsNotedAndTheRunGoesOn) {
  scratch.Write("150-1.QVL", DosLines({"7 FIDO 150/1"}));
  scratch.Write("160-2.QVL", DosLines({"7 TECH 160/2"}));
  // A directory under a report file's name: the name exists, but opening it as a file fails with
  // an error other than "File not found".
  scratch.MakeDirectory("170-3.QVL");
  Ready();
  // Declared outside the macro, which puts its statement in a block of its own; the counts are
  // needed further down.
  FeedCounts counts;
  EXPECT_NO_THROW(counts = ReadFeeds({"150-1.QVL", "GONE-1.QVL", "250-*.QVL", "170-3.QVL", "160-2.QVL"}))
      << "a file that cannot be read does not stop the run";
  // Each file that fails still gets its header, followed by one line with the reason in place of a
  // shape note. The readable file after the three failures gets its normal section.
  EXPECT_EQ(Junkyard(), DosLines(Join({Header("150/1"),
                                       EchoCtlNumberNote("150/1"),
                                       Header("GONE/1"),
                                       {"[* This file could not be read: File not found *]"},
                                       Header("250/*"),
                                       {"[* This file could not be read: Bad file name *]"},
                                       Header("170/3"),
                                       {"[* This file could not be read: Path/File access error *]"},
                                       Header("160/2"),
                                       EchoCtlNumberNote("160/2")})));
  EXPECT_EQ(Master(), Records({"FIDO 150/1", "TECH 160/2"}));
  // Stays set although the last file was read without trouble.
  EXPECT_TRUE(counts.unreadable_files);
  EXPECT_EQ(counts.area_records, 2);
}

TEST_F(FeedPhaseTest, SettingsComeFromTheControlFile) {
  // MISSING.QVL is listed but not written to the scratch directory. The extension in lower case
  // checks that the sender is still taken as 150/1.
  scratch.Write("CRUISE.CTL",
                DosLines({"ZONE 1", "INCLUDE", "EXCLUDE LOCAL", "150-1.qvl", "MISSING.QVL", "160-2.QVL"}));
  scratch.Write("150-1.qvl", DosLines({"7 LOCAL 150/1", "C:\\P FIDO 1:150/1 2"}));
  scratch.Write("160-2.QVL", DosLines({"SYSOP E ^1 1:160/2"}));
  // The junkyard has to be open before the control file is read, because ReadControlFile is handed
  // it too.
  OpenWorkFiles();
  TextInputFile control_file;
  control_file.Open(open_files, "CRUISE.CTL");
  control = ReadControlFile(control_file, files, clock, junkyard);
  control_file.Close();
  // Called directly, since the fixture's ReadFeeds would replace the list of report files that the
  // control file has just given.
  const FeedCounts counts = quorvane::ReadFeeds(control, FeedFiles{open_files, work_file, junkyard}, console);
  work_file.Close();
  junkyard.Close();

  // No section for MISSING.QVL: the control file phase finds it missing, so feed reading does not
  // meet it, and unreadable_files stays false below.
  const std::string sections =
      DosLines(Join({Header("150/1"), EchoCtlNumberNote("150/1"), Header("160/2"), FourDogNote("160/2")}));
  // From here on the local name hides the fixture's output file, which therefore had to be closed
  // above.
  const std::string junkyard = Junkyard();
  // An ASSERT, because with a shorter junkyard the subtraction in the next line would wrap and
  // substr would throw.
  ASSERT_GE(junkyard.size(), sections.size());
  // Compares just the end of the file, as the control file phase had the same junkyard to write to
  // before.
  EXPECT_EQ(junkyard.substr(junkyard.size() - sections.size()), sections);
  // All three settings show here: LOCAL is excluded, 1:150/1 loses its zone, and the sender is
  // added, so 150/1 appears twice.
  EXPECT_EQ(Master(), Records({"FIDO 150/1 150/2 150/1", "SYSOP 160/2 160/2"}));
  EXPECT_EQ(counts.area_records, 2);
  EXPECT_TRUE(control.missing_files);
  EXPECT_FALSE(counts.unreadable_files);
}

TEST_F(FeedPhaseTest, ScreenShowsTitleBoxAndSenderForEachFile) {
  // The box is 68 columns wide: 2 frame bytes, 48 of text, 17 of line and the corner here; 1 + 66
  // + 1 in the bottom row.
  const std::string top = "\xC9\xCD Attempting Read Of Files in specified CTL file " + std::string(17, '\xCD') + "\xBB";
  const std::string bottom = "\xC8" + std::string(66, '\xCD') + "\xBC";
  auto side_with = [](const std::string& message) {
    std::string row = "\xBA " + message;
    // Pads the row so that the right frame lands in column 68. The test on the size is there
    // because resize would cut a longer message.
    if (row.size() < 67) row.resize(67, ' ');
    return row + "\xBA";
  };
  scratch.Write("250-12.QVL", DosLines({"7 FIDO 150/1"}));
  // A shorter sender than 250/12, read second, so that letters left over from the first one would
  // show in row 3.
  scratch.Write("1-2.QVL", DosLines({"7 FIDO 1/2"}));
  Ready();
  ReadOne("250-12.QVL");
  const std::string title = "   Quorvane (Version 1.1c) By Meltharo, Ltd - " + std::string(kMakerAddress);
  EXPECT_EQ(ScreenRow(1), title);
  EXPECT_EQ(ScreenRow(2), top);
  EXPECT_EQ(ScreenRow(3), side_with("Processing Quorvane feed from 250/12"));
  EXPECT_EQ(ScreenRow(4), bottom);
  EXPECT_EQ(screen.At(1, 1).attribute, 0x09) << "title 9 on 0";
  EXPECT_EQ(screen.At(1, 71).attribute, 0x09) << "title padded to 71 columns";
  // In a text attribute the high digit is the background and the low digit the text color: 0x3E is
  // 14 on 3.
  EXPECT_EQ(screen.At(2, 1).attribute, 0x3E) << "frame 14 on 3";
  EXPECT_EQ(screen.At(3, 68).attribute, 0x3E) << "frame 14 on 3";
  EXPECT_EQ(screen.At(3, 3).attribute, 0x3F) << "message 15 on 3";
  // The message starts in column 3 and its 30 characters end in column 32, so 250/12 fills columns
  // 33 to 38; this is its last character.
  EXPECT_EQ(screen.At(3, 38).attribute, 0x3F) << "sender 15 on 3";

  // The box is drawn anew for the next file: only its message shows.
  ReadOne("1-2.QVL");
  EXPECT_EQ(ScreenRow(3), side_with("Processing Quorvane feed from 1/2"));

  clock.Advance(12.5);
  ShowFeedSummary(console, false);
  // The summary replaces the message inside the same box, and the seconds follow right of the
  // frame, from column 69 on.
  EXPECT_EQ(ScreenRow(3), side_with("All Quorvane Files read in successfully") + " 12 Sec");
  EXPECT_EQ(screen.At(3, 3).attribute, 0x3F) << "summary 15 on 3";
  EXPECT_EQ(screen.At(3, 69).attribute, 0x0F) << "seconds 15 on 0";
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
}

TEST_F(FeedPhaseTest, SummaryPointsToTheJunkyardWhenAFileIsMissing) {
  Ready();
  scratch.Write("150-1.QVL", DosLines({"7 FIDO 150/1"}));
  ReadOne("150-1.QVL");
  // As the control file leaves it for a missing report file.
  ShowFeedSummary(console, true);
  // The wording follows the flag passed in: the one report file of this test was read without
  // trouble.
  std::string row = "\xBA Missing files. Please Check the file JUNKYARD.QVL when done";
  row.resize(67, ' ');
  EXPECT_EQ(ScreenRow(3), row + "\xBA 0 Sec");
}

TEST_F(FeedPhaseTest, LongSenderMovesToTheNextRowWhenItDoesNotFit) {
  // The message text ends in column 32; 48 columns are left on the row.
  const std::string fits(48, 'A');
  const std::string too_long(49, 'B');
  // Empty files are enough here, as the sender shown comes from the name.
  scratch.Write(fits + ".QVL", "");
  scratch.Write(too_long + ".QVL", "");
  Ready();

  ReadOne(fits + ".QVL");
  // A sender of 48 characters runs over the right frame in column 68 and ends in column 80, and
  // the bottom of the box still lands in row 4.
  EXPECT_EQ(ScreenRow(3), "\xBA Processing Quorvane feed from " + fits);
  EXPECT_EQ(ScreenRow(4), "\xC8" + std::string(66, '\xCD') + "\xBC");

  ReadOne(too_long + ".QVL");
  std::string row3 = "\xBA Processing Quorvane feed from ";
  row3.resize(67, ' ');
  // The frame covers columns 1 to 68; what the earlier sender wrote right of
  // it stays.
  EXPECT_EQ(ScreenRow(3), row3 + "\xBA" + std::string(12, 'A'));
  // The 49 letters overwrite the bottom frame from column 1, which leaves 18 of its 66 line bytes
  // and the corner.
  EXPECT_EQ(ScreenRow(4), too_long + std::string(18, '\xCD') + "\xBC");
  EXPECT_EQ(screen.row(), 5);
}

// A report file that changes under its reader once the first block of it
// has been read: the mailer renames a new one over it, or removes it.
class ChangingFileSystem : public MemoryFileSystem {
 public:
  // Done once, after the first read of the next file opened for reading.
  std::function<void()> after_first_read;

  host::FileResult<std::unique_ptr<host::InputFile>> OpenForReading(const std::string& path) override {
    host::FileResult<std::unique_ptr<host::InputFile>> opened = MemoryFileSystem::OpenForReading(path);
    // An opening that fails does not use up the change; it waits for the next file that does open.
    if (!opened.ok() || !after_first_read) return opened;
    // The exchange takes the change out of the file system, so one opened file carries it and
    // later openings get the plain file.
    return std::unique_ptr<host::InputFile>(
        std::make_unique<ChangedAfterRead>(std::move(opened.value()), std::exchange(after_first_read, nullptr)));
  }

 private:
  class ChangedAfterRead : public host::InputFile {
   public:
    ChangedAfterRead(std::unique_ptr<host::InputFile> file, std::function<void()> change)
        : file_(std::move(file)), change_(std::move(change)) {}
    host::FileResult<std::size_t> Read(char* buffer, std::size_t size) override {
      // The read comes before the change, so the first block holds bytes of the file as it was
      // opened.
      host::FileResult<std::size_t> got = file_->Read(buffer, size);
      // Cleared before it is called, so it cannot run a second time, not even if the change itself
      // led to another read.
      if (change_) std::exchange(change_, nullptr)();
      return got;
    }
    const host::FileInfo& info() const override { return file_->info(); }

   private:
    std::unique_ptr<host::InputFile> file_;
    std::function<void()> change_;
  };
};

// A first line that is not used up is read again from the same open file,
// so the section and the records are those of the one file that was opened,
// not partly of one that took its name after the first line was looked at.
TEST(FeedPhaseChangeTest, AFileChangedAfterItsFirstLineIsReadAsItWasOpened) {
  struct Case {
    const char* description;
    std::function<void(MemoryFileSystem&)> change;
  } cases[] = {
      {"another file renamed over it",
       [](MemoryFileSystem& disk) {
         disk.WriteFile("/hub/new.tmp", DosLines({"7 OTHER 150/9"}));
         // ASSERT_TRUE returns from the lambda alone, not from the test; the run goes on and the
         // comparisons below then fail as well.
         ASSERT_TRUE(disk.Rename("/hub/new.tmp", "/hub/150-1.QVL").ok());
       }},
      {"removed", [](MemoryFileSystem& disk) { ASSERT_TRUE(disk.Remove("/hub/150-1.QVL").ok()); }},
  };
  for (const Case& c : cases) {
    // Built anew for each case, since a change leaves the disk altered. The order of the
    // declarations matters: each object is built on those above it and is destroyed before them.
    ChangingFileSystem disk;
    disk.MakeDirectory("/hub");
    disk.WriteFile("/hub/150-1.QVL", DosLines({"Areas carried here!", "7 FIDO 150/1"}));
    DosFiles files(disk, "/hub");
    OpenFiles open_files(files);
    FakeClock clock;
    TextScreen screen;
    Console console(screen, clock);
    TextOutputFile work_file;
    TextOutputFile junkyard;
    work_file.Open(open_files, "MASTER.QVL", OutputMode::kOutput);
    junkyard.Open(open_files, "JUNKYARD.QVL", OutputMode::kOutput);
    ControlFile control;
    control.settings.zone_prefix = "1:";
    control.report_files = {"150-1.QVL"};
    // Set last, after the files are in place and the work files open, so that the report file is
    // the one it strikes. It refers to the case and the disk of this pass, both of which outlive
    // the call to ReadFeeds.
    disk.after_first_read = [&] { c.change(disk); };
    const FeedCounts counts = ReadFeeds(control, FeedFiles{open_files, work_file, junkyard}, console);
    work_file.Close();
    junkyard.Close();
    // The first line stands here twice, once as read for the origin note and once upper-cased as a
    // towed line: it was read again and still came from the old file.
    EXPECT_EQ(disk.Contents("/hub/JUNKYARD.QVL"),
              DosLines(Join({Header("150/1"),
                             {kOrigin, "Areas carried here!", std::string("AREAS CARRIED HERE!") + kNoNode},
                             EchoCtlNumberNote("150/1")})))
        << c.description;
    // Opening the file again by name would give OTHER 150/9 in the first case and nothing in the
    // second.
    EXPECT_EQ(disk.Contents("/hub/MASTER.QVL"), Records({"FIDO 150/1"})) << c.description;
    // In the second case the name is gone by the time the first line is read again, so a second
    // opening would have failed and set this flag.
    EXPECT_FALSE(counts.unreadable_files) << c.description;
    EXPECT_EQ(counts.area_records, 1) << c.description;
  }
}

}  // namespace
}  // namespace quorvane::testing
