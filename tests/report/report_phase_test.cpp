// The output phase on a small hub: the master report with its trailer, the
// uplink report and the output box, each compared with hand-built bytes.
#include "report/report_phase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "host/path.h"
#include "report/cp437.h"
#include "util/dates.h"

namespace quorvane::testing {
namespace {

// Stands for a blank line in the header and the trailer, written as 36 blanks rather than as an
// empty line. The round trip test at the end also finds the start of the trailer by it, so an area
// row must not look the same.
const std::string kBlank36(36, ' ');
// The continuation of a wrapped area row starts with these 34 blanks, which puts its first node in
// column 35, under the first node of the row above.
const std::string kIndent(34, ' ');

// The master report's eleven header lines, as they look on paper.
std::vector<std::string> Header() {
  // The fifth line is a single blank, unlike the other blank ones, and the comparison is exact.
  // UplinkReportFeedsTheNextHub skips the header by the fixed index 11, so a line added or taken
  // away here must be matched there.
  return {
      kBlank36,
      std::string(25, ' ') + "Quorvane Version 1.1c",
      std::string(41, ' ') + "By",
      std::string(37, ' ') + "Meltharo, Ltd.",
      " ",
      std::string(26, ' ') + "(C) Copyright 1990 Meltharo, Ltd. ",
      kBlank36,
      Cp437(" ╔════════════════════════╤══════╤══════════════════════════════════════════╗"),
      Cp437(" ║                        │ # of │                                          ║"),
      Cp437(" ║       Area Name        │ BBS's│   Nodes on Distribution                  ║"),
      Cp437(" ╚════════════════════════╧══════╧══════════════════════════════════════════╝"),
  };
}

// The first list is taken by value and returned with the second appended, so the caller's list
// stays as it was. Calls nest in file order: Join(Join(Header(), rows), Trailer()) gives header,
// rows, trailer.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The output box's rows on the screen, trailing blanks removed.
const std::string kBoxTop = Cp437("╔═ Creating Output ════════════════════════════════════════════════╗");
// Closes the box under the last message. When the box grows, this border either makes way for a
// message or stays as a divider; OutputBoxAndItsExtensions shows both.
const std::string kBoxBottom = Cp437("╚══════════════════════════════════════════════════════════════════╝");
std::string SideRow(const std::string& message) {
  // The left bar and a blank take columns 1 and 2, the resize pads to 67 and the right bar is
  // column 68. A message longer than 65 characters is cut by the same resize, so such a message
  // cannot be compared through this helper.
  std::string row = "\xBA " + message;
  row.resize(67, ' ');
  return row + "\xBA";
}

// Twenty different nodes, enough to make the master report's row wrap. They stand in text order,
// not number order (251/12 before 251/3, 260/40 before 260/5), and the expected rows keep that
// order.
const char* const kModemTalk =
    "MODEM_TALK 250/100 250/101 250/104 250/107 250/110 250/112 250/115 250/120 250/122 250/130 250/131 "
    "250/140 250/150 251/12 251/3 251/7 260/11 260/40 260/5 260/9  ";

// The output phase on the fakes; whole runs for what comes before and after.
class ReportPhaseTest : public RunFixture {
 protected:
  // The base class is constructed before the members, so files is ready when open_files is built
  // on it.
  ReportPhaseTest() : open_files(files) {}

  // Besides gtest's own call before a test, the tests that loop over cases call this again to get
  // an empty control file and a new console. It does not touch the scratch directory or the
  // screen, so those loops clear the screen and deal with leftover files themselves.
  void SetUp() override {
    // The phase began twelve seconds ago.
    clock.Set(MakeDateTime(1989, 12, 21, 14, 7, 21));
    // The timer has to start between the two clock settings: 14:07:33 less 14:07:21 is the \"12
    // Sec\" expected beside row 17 of the output box. Starting it after the second setting would
    // show no time passed.
    console = std::make_unique<Console>(screen, clock);
    console->StartTimer();
    clock.Set(MakeDateTime(1989, 12, 21, 14, 7, 33));
    control = ControlFile{};
    control.settings.my_node = "250/1";
    // The extension agrees with the clock: 21 December is day 334 + 21 = 355 of 1989. The whole
    // runs below, which read a control file instead of these settings, leave their report under
    // the same name.
    control.settings.report_file_name = "250-1.355";
  }

  // This member hides the free function of the same name, so the call has to be qualified. The
  // returned names are kept in the fixture for the tests to check.
  void WriteReports() { names = quorvane::WriteReports(control, open_files, clock, *console); }

  // MASTER.QVL as the node sort leaves it: one write-form record per text.
  void SeedMaster(const std::vector<std::string>& texts) {
    // The text is put between quotes as it stands, with no escaping, so a quote inside an area
    // name reaches the phase as a bare quote. Texts are an area, a blank and its nodes; the
    // samples end in two blanks, as part of the record.
    std::vector<std::string> lines;
    for (const std::string& text : texts) lines.push_back("\"" + text + "\"");
    scratch.Write("MASTER.QVL", DosLines(lines));
  }

  // A report file on disk, named in the control file, with its file time.
  void AddReportFile(const std::string& name, const DosDateTime& modified) {
    // The same line goes into each of these files and none of it appears in the expected reports:
    // areas come from MASTER.QVL, while the trailer needs the file's name and time.
    scratch.Write(name, DosLines({"C:\\MSGS\\ECHO ECHO 250/1"}));
    // The time is set after the write, because writing gives the file the current time.
    scratch.SetModified(name, modified);
    control.report_files.push_back(name);
  }

  // The file times are deliberately out of step with the list: 19, 20, then 18 December. The
  // trailer therefore shows that entries follow the control file's order and are not sorted by
  // time.
  void AddThreeReportFiles() {
    AddReportFile("250-100.QVL", MakeDateTime(1989, 12, 19, 14, 5));
    AddReportFile("250-104.QVL", MakeDateTime(1989, 12, 20, 9, 30));
    AddReportFile("260-5.QVL", MakeDateTime(1989, 12, 18, 23, 59));
  }

  // The flag and the address are separate settings, as a hub line can be given without a value.
  // The address has a dash here because it becomes the file name 250-1.QVL and the \"Hub:250-1\"
  // at the start of the uplink report's lines.
  void GiveHub() {
    control.settings.hub_given = true;
    control.settings.my_hub = "250-1";
  }

  // The trailer of the three report files, up to and including the blank
  // line after the update line.
  static std::vector<std::string> Trailer() {
    // A node is its report file's name up to the dot with the dash turned into a slash:
    // 250-104.QVL gives 250/104. The lines are compared byte for byte, \"particpating\" included,
    // so a change of wording must be made here and in the program together. Note the two date
    // forms, 12/19/89 for files and 12-21-1989 for the update.
    return {
        kBlank36,
        "This file was compiled from the following particpating Nodes:",
        kBlank36,
        "250/100, 250/104, 260/5",
        kBlank36,
        "250/100 is as of 14:05 on 12/19/89",
        "250/104 is as of 09:30 on 12/20/89",
        "260/5 is as of 23:59 on 12/18/89",
        kBlank36,
        "Update prepared on: 12-21-1989 at: 14:07 and was compiled by Node 250/1",
        kBlank36,
    };
  }

  // Both ends are included, so rows 17 to 23 give seven strings; a row with nothing on it is an
  // empty string.
  std::vector<std::string> ScreenRows(int first, int last) const {
    std::vector<std::string> rows;
    for (int row = first; row <= last; ++row) rows.push_back(ScreenRow(row));
    return rows;
  }

  // Tests check that this is empty after the phase, which shows that the files the phase opened
  // were closed again.
  OpenFiles open_files;
  // Held by pointer so that SetUp can replace it, which gives a new timer and new box rows for
  // each case of a loop.
  std::unique_ptr<Console> console;
  ControlFile control;
  ReportNames names;
};

// Each record is a case of its own. A repeated node counts once, so BEEKEEPING has 3 nodes from 4
// entries. LONELY has no nodes and the empty record has no area, so neither gives a row. The quote
// in SAY\"HI is kept. The zone stands before a row's first node alone, and a net is written again
// only when it changes: 2:250/100 104 260/5.
TEST_F(ReportPhaseTest, SmallHubWithZone) {
  control.settings.zone_prefix = "2:";
  GiveHub();
  control.settings.uplink_address = "250/0";
  control.settings.include_sender = true;
  AddThreeReportFiles();
  SeedMaster({
      "BEEKEEPING 250/100 250/104 250/104 260/5  ",
      "LONELY  ",
      kModemTalk,
      "SAY\"HI 250/5  ",
      "",
      "SYSOPS 250/1 250/1  ",
      "THIS_AREA_NAME_IS_MUCH_TOO_LONG 250/1 260/1  ",
  });
  WriteReports();

  // MODEM_TALK breaks at the first blank from column 73 on. Its nodes start in column 35, the
  // blank after 120 falls in column 72, too early, and 122 fills 73 to 75, so the break follows
  // the blank in column 76. The 31 letters of the longest name fill columns 2 to 32, where the
  // count should end; the name is not cut but pushes the count and nodes to the right.
  const std::vector<std::string> rows = {
      " BEEKEEPING                    3  2:250/100 104 260/5 ",
      " MODEM_TALK                   20  2:250/100 101 104 107 110 112 115 120 122 ",
      kIndent + "130 131 140 150 251/12 3 7 260/11 40 5 9 ",
      " SAY\"HI                        1  2:250/5 ",
      " SYSOPS                        1  2:250/1 ",
      " THIS_AREA_NAME_IS_MUCH_TOO_LONG  2  2:250/1 260/1 ",
  };
  EXPECT_EQ(scratch.Read("250-1.355"), DosLines(Join(Join(Header(), rows), Trailer())));
  // The uplink report has one line per area however long it gets, and no count, header or trailer.
  // The next hub reads it as a report file, so a wrapped line would lose its area name.
  EXPECT_EQ(scratch.Read("250-1.QVL"),
            DosLines({
                "This is a consolidated file passed on from 250-1!",
                "Hub:250-1 BEEKEEPING 2:250/100 104 260/5 ",
                "Hub:250-1 MODEM_TALK 2:250/100 101 104 107 110 112 115 120 122 130 131 140 150 251/12 3 7 260/11 40 "
                "5 9 ",
                "Hub:250-1 SAY\"HI 2:250/5 ",
                "Hub:250-1 SYSOPS 2:250/1 ",
                "Hub:250-1 THIS_AREA_NAME_IS_MUCH_TOO_LONG 2:250/1 260/1 ",
            }));
  EXPECT_EQ(names.uplink_report, "250-1.QVL");
  EXPECT_EQ(names.master_report, "250-1.355");
  // MASTER.QVL is only read.
  EXPECT_TRUE(scratch.Exists("MASTER.QVL"));
  // The phase reads the list of report files for the trailer and must not add its own output to
  // it.
  EXPECT_EQ(control.report_files.size(), 3u);
  EXPECT_EQ(open_files.size(), 0u);
}

// With no zone prefix set, the first node stands bare. The rest of both reports keeps the form it
// has with a zone.
TEST_F(ReportPhaseTest, SmallHubWithoutZone) {
  GiveHub();
  AddThreeReportFiles();
  SeedMaster({"BEEKEEPING 250/100 250/104 250/104 260/5  ", "FIDO 260/1  "});
  WriteReports();
  const std::vector<std::string> rows = {
      " BEEKEEPING                    3  250/100 104 260/5 ",
      " FIDO                          1  260/1 ",
  };
  EXPECT_EQ(scratch.Read("250-1.355"), DosLines(Join(Join(Header(), rows), Trailer())));
  EXPECT_EQ(scratch.Read("250-1.QVL"), DosLines({
                                           "This is a consolidated file passed on from 250-1!",
                                           "Hub:250-1 BEEKEEPING 250/100 104 260/5 ",
                                           "Hub:250-1 FIDO 260/1 ",
                                       }));
}

// Rows that end right at the line limit: one of exactly 80 characters stays
// one line; one of 81 whose only blank from column 73 on is its last is
// written whole and followed by a line of 34 blanks; one of 82 with a blank
// in column 73 breaks there, after that blank. The uplink report takes all
// three unwrapped.
TEST_F(ReportPhaseTest, RowsAtTheLineLimit) {
  GiveHub();
  AddThreeReportFiles();
  // Before the last node come 34 columns of name and count, 6 for \"250/1 \" and 8 times 4 for the
  // numbers, 72 in all. Then \"260/123 \" ends in column 80 and \"260/1234 \" in column 81. With
  // 250/10 as first node everything moves one column on, which makes 82 and puts a blank in column
  // 73.
  SeedMaster({
      "EIGHTY 250/1 250/100 250/101 250/102 250/103 250/104 250/105 250/106 250/107 260/123  ",
      "EIGHTY_ONE 250/1 250/100 250/101 250/102 250/103 250/104 250/105 250/106 250/107 260/1234  ",
      "EIGHTY_TWO 250/10 250/100 250/101 250/102 250/103 250/104 250/105 250/106 250/107 260/1234  ",
  });
  WriteReports();

  // Column 32 holds the count's last digit, column 35 the first address;
  // the last node of the first two rows starts in column 73, that of the
  // third in column 74.
  const std::vector<std::string> rows = {
      " EIGHTY                       10  250/1 100 101 102 103 104 105 106 107 260/123 ",
      " EIGHTY_ONE                   10  250/1 100 101 102 103 104 105 106 107 260/1234 ",
      kIndent,
      " EIGHTY_TWO                   10  250/10 100 101 102 103 104 105 106 107 ",
      kIndent + "260/1234 ",
  };
  // These guard the hand-typed rows: if an edit shifted one by a column, the test would no longer
  // sit on the limit it is meant to check, so it stops here.
  ASSERT_EQ(rows[0].size(), 80u);
  ASSERT_EQ(rows[1].size(), 81u);
  ASSERT_EQ(rows[3].size(), 73u);
  EXPECT_EQ(scratch.Read("250-1.355"), DosLines(Join(Join(Header(), rows), Trailer())));
  EXPECT_EQ(scratch.Read("250-1.QVL"), DosLines({
                                           "This is a consolidated file passed on from 250-1!",
                                           "Hub:250-1 EIGHTY 250/1 100 101 102 103 104 105 106 107 260/123 ",
                                           "Hub:250-1 EIGHTY_ONE 250/1 100 101 102 103 104 105 106 107 260/1234 ",
                                           "Hub:250-1 EIGHTY_TWO 250/10 100 101 102 103 104 105 106 107 260/1234 ",
                                       }));
}

// A work file of zero bytes holds no record at all, unlike the empty record in SmallHubWithZone.
// The uplink report is still made and holds its opening line, so the next hub gets a file even
// when there are no areas.
TEST_F(ReportPhaseTest, EmptyWorkFileGivesHeaderThenTrailer) {
  GiveHub();
  AddThreeReportFiles();
  scratch.Write("MASTER.QVL", "");
  WriteReports();
  EXPECT_EQ(scratch.Read("250-1.355"), DosLines(Join(Header(), Trailer())));
  EXPECT_EQ(scratch.Read("250-1.QVL"), DosLines({"This is a consolidated file passed on from 250-1!"}));
}

// Both comparisons cover the whole file, so any byte of the older text left at the front or the
// end would fail them.
TEST_F(ReportPhaseTest, ExistingReportsAreEmptiedFirst) {
  GiveHub();
  AddThreeReportFiles();
  scratch.Write("250-1.355", "an older report that is much longer than the new one\r\n");
  scratch.Write("250-1.QVL", "an older uplink report\r\n");
  SeedMaster({});
  WriteReports();
  EXPECT_EQ(scratch.Read("250-1.355"), DosLines(Join(Header(), Trailer())));
  EXPECT_EQ(scratch.Read("250-1.QVL"), DosLines({"This is a consolidated file passed on from 250-1!"}));
}

TEST_F(ReportPhaseTest, WithoutHubNoUplinkReport) {
  AddThreeReportFiles();
  SeedMaster({"FIDO 260/1  "});
  WriteReports();
  EXPECT_FALSE(scratch.Exists("250-1.QVL"));
  EXPECT_FALSE(scratch.Exists(".QVL"));
  EXPECT_EQ(names.uplink_report, "");
  EXPECT_EQ(names.uplink_report_path, "");
}

// The attach names the file by the host path the phase hands on: where the
// report was written, in the directory the hub address names and in the
// letter case it stands in on disk.
TEST_F(ReportPhaseTest, UplinkReportPathIsWhereItWasWritten) {
  scratch.MakeDirectory("up");
  scratch.Write("up/250-1.qvl", "yesterday's uplink report\r\n");
  std::string hub_from_root(host::PathBelowRoot(scratch.path()));
  std::replace(hub_from_root.begin(), hub_from_root.end(), '/', '\\');
  struct Case {
    std::string description;
    std::string my_hub;
    std::string written;  // relative to the hub
  } cases[] = {
      {"in the hub directory", "250-1", "250-1.QVL"},
      {"in a directory the hub address names", "UP\\250-1", "up/250-1.qvl"},
      {"by its whole path", "C:\\" + hub_from_root + "\\UP\\250-2", "up/250-2.QVL"},
  };
  for (const Case& c : cases) {
    control.settings.hub_given = true;
    control.settings.my_hub = c.my_hub;
    SeedMaster({"FIDO 260/1  "});
    WriteReports();
    EXPECT_EQ(names.uplink_report, c.my_hub + ".QVL") << c.description;
    EXPECT_EQ(names.uplink_report_path, scratch.PathOf(c.written)) << c.description;
    EXPECT_EQ(scratch.Read(c.written), DosLines({"This is a consolidated file passed on from " + c.my_hub + "!",
                                                 "Hub:" + c.my_hub + " FIDO 260/1 "}))
        << c.description;
  }
}

TEST_F(ReportPhaseTest, TrailerEntries) {
  // A report file without "." is named by its whole entry; one that is gone
  // from the disk has no "is as of" line.
  AddReportFile("250-100.QVL", MakeDateTime(1989, 12, 19, 14, 5));
  AddReportFile("250-7", MakeDateTime(1989, 12, 1, 8, 0));
  AddReportFile("260-5.QVL", MakeDateTime(1989, 12, 18, 23, 59));
  // The file goes from the disk but stays in the control file's list. So 260/5 is still named
  // among the nodes, and just its time line is missing.
  std::remove(scratch.PathOf("260-5.QVL").c_str());
  SeedMaster({});
  WriteReports();
  EXPECT_EQ(scratch.Read("250-1.355"),
            DosLines(Join(Header(), {
                                        kBlank36,
                                        "This file was compiled from the following particpating Nodes:",
                                        kBlank36,
                                        "250/100, 250/7, 260/5",
                                        kBlank36,
                                        "250/100 is as of 14:05 on 12/19/89",
                                        "250/7 is as of 08:00 on 12/01/89",
                                        kBlank36,
                                        "Update prepared on: 12-21-1989 at: 14:07 and was compiled by Node 250/1",
                                        kBlank36,
                                    })));
}

// Six lines become eight items. A comma ends an item unless the item began with a quote; blanks
// around an item are dropped; quotes further inside are ordinary characters. So the line with
// \"hi\" in it splits in two with its quotes kept, while the line quoted as a whole loses its
// quotes and keeps its comma. An empty line stays an empty line.
TEST_F(ReportPhaseTest, AddedInformationIsReadItemByItem) {
  AddThreeReportFiles();
  SeedMaster({});
  control.settings.add_info_given = true;
  control.settings.add_info_file = "NEWS.TXT";
  scratch.Write("NEWS.TXT", DosLines({
                                "Welcome to the net, all of you",
                                "\"Quoted, with its comma\"",
                                "   blanks around   ",
                                "He said \"hi\", then left",
                                "",
                                "Last line",
                            }));
  WriteReports();
  EXPECT_EQ(scratch.Read("250-1.355"), DosLines(Join(Join(Header(), Trailer()), {
                                                                                    "Welcome to the net",
                                                                                    "all of you",
                                                                                    "Quoted, with its comma",
                                                                                    "blanks around",
                                                                                    "He said \"hi\"",
                                                                                    "then left",
                                                                                    "",
                                                                                    "Last line",
                                                                                })));
  EXPECT_EQ(open_files.size(), 0u);
}

// The update line and the blank line after it are written whether or not there is anything to add,
// so the report is complete without the text. With no hub message in the box, the notice takes row
// 18.
TEST_F(ReportPhaseTest, MissingAddedInformationEndsTheReportAfterTheUpdateBlock) {
  AddThreeReportFiles();
  SeedMaster({"FIDO 260/1  "});
  control.settings.add_info_given = true;
  control.settings.add_info_file = "NOPE.TXT";
  WriteReports();
  EXPECT_EQ(scratch.Read("250-1.355"),
            DosLines(Join(Join(Header(), {" FIDO                          1  260/1 "}), Trailer())));
  EXPECT_EQ(ScreenRow(18), SideRow("Could not find NOPE.TXT - no added information"));
}

#ifndef _WIN32
// The time a file on the real disk was last written, as an "is as of" line
// shows it: "hh:mm on mm/dd/yy".
std::string AsOfTimeOf(const std::string& path) {
  struct stat status {};
  // A missing file gives a text that no report line can equal, so the comparison fails and prints
  // the path.
  if (stat(path.c_str(), &status) != 0) return "(no file " + path + ")";
  tm local{};
  localtime_r(&status.st_mtime, &local);
  char text[32];
  // The month in tm counts from 0 and the year from 1900, hence the + 1 and the remainder: 89
  // stays 89, and 124 becomes 24.
  std::snprintf(text, sizeof text, "%02d:%02d on %02d/%02d/%02d", local.tm_hour, local.tm_min, local.tm_mon + 1,
                local.tm_mday, local.tm_year % 100);
  return text;
}

// A report file that is the uplink report, by its name in any letter case
// or through a link, shows the time of the new uplink report, which took
// the old one's place before the trailer was written; another name of the
// old file keeps the old file's time. Links are POSIX's.
TEST_F(ReportPhaseTest, AReportFileThatIsTheUplinkReportShowsTheNewOnesTime) {
  const DosDateTime old_time = MakeDateTime(1989, 12, 1, 8, 0);
  // The last list names the entries that must show the new report's time; a name in names but not
  // in new_one must show 08:00 on 12/01/89. A hard link needs a file to point at, so the case that
  // has one also sets old_uplink_report.
  struct Case {
    const char* description;
    bool old_uplink_report;            // an older 250-1.QVL is on the disk
    std::vector<std::string> links;    // symbolic links to 250-1.QVL
    std::vector<std::string> hard;     // other names of the old 250-1.QVL
    std::vector<std::string> others;   // other files, as old as the old 250-1.QVL
    std::vector<std::string> names;    // in the control file, after 250-100.QVL
    std::vector<std::string> new_one;  // of those, the ones that show the new report's time
  } cases[] = {
      {"its own name in another case", true, {}, {}, {}, {"250-1.qvl"}, {"250-1.qvl"}},
      {"its own name", false, {}, {}, {}, {"250-1.QVL"}, {"250-1.QVL"}},
      {"another spelling, of the file in another case that it replaces", false, {}, {}, {"250-1.qvl"},
       {"250-1.Qvl"}, {"250-1.Qvl"}},
      {"a link to it", true, {"LINK.QVL"}, {}, {}, {"LINK.QVL"}, {"LINK.QVL"}},
      {"a link to it, made before there was one", false, {"LINK.QVL"}, {}, {}, {"LINK.QVL"}, {"LINK.QVL"}},
      {"another name of the old one", true, {}, {"HARD.QVL"}, {}, {"HARD.QVL"}, {}},
  };
  for (const Case& c : cases) {
    screen.Clear();
    SetUp();
    // The scratch directory lives through all the cases, so whatever an earlier case left under
    // these names must go first; otherwise a link could not be made again, or an old report would
    // be found where the case wants none.
    for (const char* name : {"250-1.QVL", "250-1.355", "LINK.QVL", "HARD.QVL", "250-1.qvl"}) {
      std::remove(scratch.PathOf(name).c_str());
    }
    GiveHub();
    AddReportFile("250-100.QVL", MakeDateTime(1989, 12, 19, 14, 5));
    if (c.old_uplink_report) {
      scratch.Write("250-1.QVL", "an older uplink report\r\n");
      scratch.SetModified("250-1.QVL", old_time);
    }
    for (const std::string& name : c.others) {
      scratch.Write(name, DosLines({"C:\\MSGS\\ECHO ECHO 250/1"}));
      scratch.SetModified(name, old_time);
    }
    // The target is a bare name, which is resolved in the link's own directory. The link can be
    // made before the report exists and leads to it once the phase has written it.
    for (const std::string& link : c.links) ASSERT_EQ(symlink("250-1.QVL", scratch.PathOf(link).c_str()), 0);
    for (const std::string& name : c.hard) {
      ASSERT_EQ(link(scratch.PathOf("250-1.QVL").c_str(), scratch.PathOf(name).c_str()), 0);
    }
    // The names are added directly, not through AddReportFile, which would write a file of its own
    // over the one, or the link, set up above.
    for (const std::string& name : c.names) control.report_files.push_back(name);
    SeedMaster({});
    WriteReports();
    std::vector<std::string> as_of = {"250/100 is as of 14:05 on 12/19/89"};
    // The name on the disk may be in another letter case, as when the report replaces 250-1.qvl.
    // The path is therefore looked up, then used for both the file time and the reading below.
    const HostName uplink_report = files.ResolveExisting("250-1.QVL");
    ASSERT_TRUE(uplink_report.ok) << c.description;
    // The new report's time comes from the disk and not from the test's clock, so it is read back
    // rather than written out as a constant.
    const std::string new_time = AsOfTimeOf(uplink_report.path);
    std::string nodes = "250/100";
    for (const std::string& name : c.names) {
      const bool shows_new = std::find(c.new_one.begin(), c.new_one.end(), name) != c.new_one.end();
      // Follows the trailer's rule for names: 250-1.Qvl gives 250-1 and then 250/1, while LINK.QVL
      // has no dash and stays LINK.
      const std::string base = name.substr(0, name.find('.'));
      std::string node = base;
      std::replace(node.begin(), node.end(), '-', '/');
      nodes += ", " + node;
      as_of.push_back(node + " is as of " + (shows_new ? new_time : "08:00 on 12/01/89"));
    }
    std::vector<std::string> trailer = {kBlank36, "This file was compiled from the following particpating Nodes:", kBlank36,
                                        nodes, kBlank36};
    trailer = Join(Join(trailer, as_of), {
                                             kBlank36,
                                             "Update prepared on: 12-21-1989 at: 14:07 and was compiled by Node 250/1",
                                             kBlank36,
                                         });
    EXPECT_EQ(scratch.Read("250-1.355"), DosLines(Join(Header(), trailer))) << c.description;
    EXPECT_EQ(scratch.Read(std::string(host::LastPathComponent(uplink_report.path))),
              DosLines({"This is a consolidated file passed on from 250-1!"}))
        << c.description;
  }
}
#endif  // _WIN32

// An ADDINFO file that cannot be read costs only the added text, as a
// missing one does, and the box says why; nothing waits for a FIFO or device.
// FIFOs and symbolic links are POSIX's.
#ifndef _WIN32
TEST_F(ReportPhaseTest, AddedInformationThatCannotBeReadIsPassedOver) {
  alarm(20);  // a phase that waits for ever fails the test instead of hanging it
  // add_info is the name as an ADDINFO line would give it, and message is the whole text expected
  // in the box. The name is repeated there just as it was spelt, backslashes included. Reading the
  // device case to its end would never finish, which is why the kind of file must be settled
  // before any reading.
  struct Case {
    const char* description;
    const char* add_info;
    const char* message;
  } cases[] = {
      {"a directory", "NEWS", "NEWS is a directory - no added information"},
      {"a FIFO", "FIFO.TXT", "FIFO.TXT is not a regular file - no added information"},
      {"a device", "C:\\DEV\\ZERO", "C:\\DEV\\ZERO is not a regular file - no added information"},
      {"a link that loops", "LOOP.TXT", "Path/File access error on LOOP.TXT - no added information"},
      {"a directory named with a backslash", "NEWS\\", "NEWS\\ is a directory - no added information"},
      {"a file named with a backslash after it", "OTHER.TXT\\", "Bad file name on OTHER.TXT\\ - no added information"},
      {"a wildcard", "*.TXT", "Could not find *.TXT - no added information"},
      // A host disk can hold a file spelt with a wildcard; DOS cannot open it.
      {"a wildcard that a file is spelt as", "ODD*.TXT", "Bad file name on ODD*.TXT - no added information"},
      {"a missing file", "NOPE.TXT", "Could not find NOPE.TXT - no added information"},
      {"a link to nothing", "GONE.TXT", "Could not find GONE.TXT - no added information"},
  };
  for (const Case& c : cases) {
    screen.Clear();
    SetUp();
    scratch.MakeDirectory("NEWS");
    scratch.Write("OTHER.TXT", "other\r\n");
    scratch.Write("ODD*.TXT", "odd\r\n");
    // mkfifo and symlink fail when the name is already there, and the directory is kept from case
    // to case, so all three are made in the first round and FIFO.TXT tells whether that was done.
    // LOOP.TXT points at itself; GONE.TXT points at a name that is not created.
    if (!scratch.Exists("FIFO.TXT")) {
      ASSERT_EQ(mkfifo(scratch.PathOf("FIFO.TXT").c_str(), 0644), 0);
      ASSERT_EQ(symlink("LOOP.TXT", scratch.PathOf("LOOP.TXT").c_str()), 0);
      ASSERT_EQ(symlink("NOTHING.TXT", scratch.PathOf("GONE.TXT").c_str()), 0);
    }
    AddThreeReportFiles();
    SeedMaster({"FIDO 260/1  "});
    control.settings.add_info_given = true;
    control.settings.add_info_file = c.add_info;
    WriteReports();
    EXPECT_EQ(scratch.Read("250-1.355"),
              DosLines(Join(Join(Header(), {" FIDO                          1  260/1 "}), Trailer())))
        << c.description;
    // The reason differs from case to case but the report does not, so this row is what tells the
    // cases apart. It is row 18 because no hub is set.
    EXPECT_EQ(ScreenRow(18), SideRow(c.message)) << c.description;
    EXPECT_EQ(open_files.size(), 0u) << c.description;
  }
  // Cancels the pending alarm, which would otherwise end the test program during a later test.
  alarm(0);
}
#endif  // _WIN32

// A run stopped in the output phase leaves yesterday's reports whole and no
// temporary file: here the uplink report cannot be made after the master
// report was begun.
TEST_F(ReportPhaseTest, StoppedOutputPhaseLeavesYesterdaysReports) {
  scratch.Write("CRUISE.CTL", DosLines({"MYNETNODE 250/1", "MYNETHUB 250/1", "250-100.QVL"}));
  scratch.Write("250-100.QVL", DosLines({"FIDO 250/100 260/1"}));
  scratch.Write("250-1.355", "yesterday's master report\r\n");
  // A directory already holds the uplink report's name, so no file can take it. That makes the
  // phase fail at a known point.
  scratch.MakeDirectory("250-1.QVL");
  EXPECT_EQ(ExecuteRun(), DosErrorExitCode(DosError::kAccessError));
  EXPECT_EQ(errors.str(), "quorvane: Path/File access error: 250-1.QVL\n");
  EXPECT_EQ(scratch.Read("250-1.355"), "yesterday's master report\r\n");
  // The listing is complete, so a leftover temporary file would show up as an extra name. The work
  // files and QUORVANE.LCK do remain after a stopped run.
  EXPECT_EQ(host::RealFileSystem().ListDirectory(scratch.path()),
            (std::vector<std::string>{"250-1.355", "250-1.QVL", "250-100.QVL", "CRUISE.CTL", "JUNKYARD.QVL",
                                      "MASTER.QVL", "QUORVANE.LCK"}));
}

// A missing ADDINFO file costs only the added text: the whole run still
// reaches the archive step and ends with exit code 0.
TEST_F(ReportPhaseTest, MissingAddedInformationLetsTheRunGoOn) {
  scratch.Write("CRUISE.CTL", DosLines({"MYNETNODE 250/1", "ADDINFO NOPE.TXT", "ARCHIVE ZIP", "250-100.QVL"}));
  scratch.Write("250-100.QVL", DosLines({"FIDO 250/100 260/1"}));
  scratch.SetModified("250-100.QVL", MakeDateTime(1989, 12, 19, 14, 5));
  // The runner is a fake and packs nothing, so this hook leaves the archive file that a real
  // command would have made.
  runner.on_run = [this](const std::string&) { scratch.Write("250-1.A55", "archive"); };
  ASSERT_EQ(ExecuteRun(), 0) << errors.str();
  const std::vector<std::string> lines = DosLinesOf(scratch.Read("250-1.355"));
  // Guards the index below, which would wrap round to a huge number on a shorter list.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Update prepared on: 12-21-1989 at: 14:07 and was compiled by Node 250/1");
  EXPECT_EQ(lines.back(), kBlank36);
  EXPECT_EQ(ScreenRow(18), SideRow("Could not find NOPE.TXT - no added information"));
  // One command was run, which shows that the run got past the missing text to the archive step.
  EXPECT_EQ(runner.command_lines.size(), 1u);
}

// Copying the report into itself would never reach its end, however the
// ADDINFO line spells its name.
TEST_F(ReportPhaseTest, AddedInformationNamingTheReportItselfIsNotCopied) {
  // Turns the host's path into a DOS one: the drive goes in front, then each slash becomes a
  // backslash.
  std::string absolute = "C:" + scratch.PathOf("250-1.355");
  std::replace(absolute.begin(), absolute.end(), '/', '\\');
  const std::string spellings[] = {"250-1.355", ".\\250-1.355", "SUB\\..\\250-1.355", absolute};
  for (const std::string& spelling : spellings) {
    screen.Clear();
    SetUp();
    // The third spelling passes through SUB, and on the host a path such as SUB/.. resolves only
    // if the directory exists.
    scratch.MakeDirectory("SUB");
    AddThreeReportFiles();
    SeedMaster({});
    control.settings.add_info_given = true;
    control.settings.add_info_file = spelling;
    WriteReports();
    EXPECT_EQ(scratch.Read("250-1.355"), DosLines(Join(Header(), Trailer()))) << spelling;
    // The absolute name runs on to the next row; the others fit on row 18.
    if (spelling != absolute) {
      // Only the start of the row is compared. With SUB\\..\\250-1.355 the message is 16 + 51 = 67
      // characters, two more than SideRow can hold.
      const std::string message = spelling + " is the master report itself - no added information";
      EXPECT_EQ(ScreenRow(18).substr(0, 2 + message.size()), "\xBA " + message) << spelling;
    }
  }
}

// An empty report name turns off the master report together with what belongs in it: no trailer is
// written and NEWS.TXT is not used, though it exists. The uplink report does not depend on it and
// comes out in full, zone included.
TEST_F(ReportPhaseTest, WithoutMyNetNodeOnlyTheUplinkReport) {
  control.settings.report_file_name = "";
  control.settings.my_node = "";
  control.settings.zone_prefix = "2:";
  GiveHub();
  AddThreeReportFiles();
  SeedMaster({"BEEKEEPING 250/100 250/104 250/104 260/5  "});
  control.settings.add_info_given = true;
  control.settings.add_info_file = "NEWS.TXT";
  scratch.Write("NEWS.TXT", DosLines({"news"}));
  WriteReports();
  EXPECT_EQ(scratch.Read("250-1.QVL"), DosLines({
                                           "This is a consolidated file passed on from 250-1!",
                                           "Hub:250-1 BEEKEEPING 2:250/100 104 260/5 ",
                                       }));
  const std::vector<std::string> listing = host::RealFileSystem().ListDirectory(scratch.path());
  // The full listing shows that no report was made under an empty or odd name and that no
  // temporary file stayed behind.
  EXPECT_EQ(listing, (std::vector<std::string>{"250-1.QVL", "250-100.QVL", "250-104.QVL", "260-5.QVL", "MASTER.QVL",
                                               "NEWS.TXT"}));
  EXPECT_EQ(names.master_report, "");
  EXPECT_EQ(names.uplink_report, "250-1.QVL");
}

// The hub line was given but has no value. That counts as no hub for the files, while the master
// report is written as usual; the box's complaint about it is checked in
// OutputBoxAndItsExtensions.
TEST_F(ReportPhaseTest, HubWithoutAddressGivesNoUplinkReport) {
  control.settings.hub_given = true;
  control.settings.my_hub = "";
  AddThreeReportFiles();
  SeedMaster({"FIDO 260/1  "});
  WriteReports();
  EXPECT_FALSE(scratch.Exists(".QVL"));
  EXPECT_EQ(names.uplink_report, "");
  EXPECT_EQ(scratch.Read("250-1.355"),
            DosLines(Join(Join(Header(), {" FIDO                          1  260/1 "}), Trailer())));
}

TEST_F(ReportPhaseTest, OutputBoxAndItsExtensions) {
  // box_row is 17 while the box has its first message alone, with the border on row 18. The first
  // extension writes over that border and puts a new one on row 19; a further one keeps the border
  // and adds two rows. Hub and added information thus give messages on 17, 18 and 20 with borders
  // on 19 and 21, so box_row is 21.
  struct Case {
    const char* description;
    bool my_net_node;
    const char* my_hub;  // nullptr: no MYNETHUB line
    const char* uplink;
    bool include_sender;
    const char* add_info;  // nullptr: no ADDINFO line
    std::vector<std::string> rows_17_to_23;
    int box_row;
  } cases[] = {
      {"report only",
       true,
       nullptr,
       "",
       false,
       nullptr,
       {SideRow("Now Printing 250-1.355 to disk") + " 12 Sec", kBoxBottom, "", "", "", "", ""},
       17},
      {"hub forwarded to the uplink",
       true,
       "250-1",
       "250/0",
       true,
       nullptr,
       {SideRow("Now Printing 250-1.355 to disk") + " 12 Sec", SideRow("Creating 250-1.QVL to forward to 250/0"),
        kBoxBottom, "", "", "", ""},
       19},
      {"uplink without INCLUDE",
       true,
       "250-1",
       "250/0",
       false,
       nullptr,
       {SideRow("Now Printing 250-1.355 to disk") + " 12 Sec", SideRow("Also creating 250-1.QVL on disk for pass up"),
        kBoxBottom, "", "", "", ""},
       19},
      {"INCLUDE without uplink",
       true,
       "250-1",
       "",
       true,
       nullptr,
       {SideRow("Now Printing 250-1.355 to disk") + " 12 Sec", SideRow("Also creating 250-1.QVL on disk for pass up"),
        kBoxBottom, "", "", "", ""},
       19},
      {"hub and added information",
       true,
       "250-1",
       "",
       false,
       "NEWS.TXT",
       {SideRow("Now Printing 250-1.355 to disk") + " 12 Sec", SideRow("Also creating 250-1.QVL on disk for pass up"),
        kBoxBottom, SideRow("Adding information contained in NEWS.TXT"), kBoxBottom, "", ""},
       21},
      {"added information alone",
       true,
       nullptr,
       "",
       false,
       "NEWS.TXT",
       {SideRow("Now Printing 250-1.355 to disk") + " 12 Sec", SideRow("Adding information contained in NEWS.TXT"),
        kBoxBottom, "", "", "", ""},
       19},
      {"no MYNETNODE: no report, no trailer, uplink report still made",
       false,
       "250-1",
       "",
       false,
       "NEWS.TXT",
       {SideRow("") + " 12 Sec", SideRow("Check the control file."), kBoxBottom,
        SideRow("You did not specify your MYNETNODE address!"), kBoxBottom,
        SideRow("Also creating 250-1.QVL on disk for pass up"), kBoxBottom},
       23},
      {"MYNETHUB without value",
       true,
       "",
       "250/0",
       true,
       nullptr,
       {SideRow("Now Printing 250-1.355 to disk") + " 12 Sec", SideRow("Check the control file."), kBoxBottom,
        SideRow("You did not specify your MYNETHUB address!"), kBoxBottom, "", ""},
       21},
      {"neither address: one call to check the control file",
       false,
       "",
       "",
       false,
       nullptr,
       {SideRow("") + " 12 Sec", SideRow("Check the control file."), kBoxBottom,
        SideRow("You did not specify your MYNETNODE address!"), kBoxBottom,
        SideRow("You did not specify your MYNETHUB address!"), kBoxBottom},
       23},
  };
  for (const Case& c : cases) {
    screen.Clear();
    SetUp();
    // my_node keeps its value here, and the box still complains about MYNETNODE: the empty report
    // name is what the phase goes by.
    if (!c.my_net_node) control.settings.report_file_name = "";
    // A null pointer leaves the hub out altogether, while an empty string is a hub line without a
    // value. The two give different boxes, so they must not be merged.
    if (c.my_hub != nullptr) {
      control.settings.hub_given = true;
      control.settings.my_hub = c.my_hub;
    }
    control.settings.uplink_address = c.uplink;
    control.settings.include_sender = c.include_sender;
    if (c.add_info != nullptr) {
      control.settings.add_info_given = true;
      control.settings.add_info_file = c.add_info;
      scratch.Write(c.add_info, DosLines({"news"}));
    }
    AddReportFile("250-100.QVL", MakeDateTime(1989, 12, 19, 14, 5));
    SeedMaster({"FIDO 260/1  "});
    WriteReports();

    EXPECT_EQ(ScreenRow(1), " Quorvane (Version 1.1c) By Meltharo, Ltd - 1:250/99") << c.description;
    EXPECT_EQ(screen.At(1, 2).attribute, 0x0F) << c.description;
    EXPECT_EQ(screen.At(1, 70).attribute, 0x0F) << c.description;
    EXPECT_EQ(ScreenRow(16), kBoxTop) << c.description;
    EXPECT_EQ(ScreenRows(17, 23), c.rows_17_to_23) << c.description;
    EXPECT_EQ(console->boxes().box_row, c.box_row) << c.description;
    EXPECT_EQ(console->boxes().message_row_set, c.box_row > 17) << c.description;
    // Once the box has been extended, the latest message stands directly above its bottom border.
    // Without an extension no message row is set, so there is none to compare.
    if (c.box_row > 17) {
      EXPECT_EQ(console->boxes().message_row, c.box_row - 1) << c.description;
    }
    EXPECT_EQ(screen.At(16, 1).attribute, 0x3E) << c.description;
    // Column 3 holds the first letter of the message, which has a brighter colour than the frame.
    // With no report to print the row is empty and keeps the frame's colour. Column 70, checked
    // next, is the first digit of the seconds, outside the box.
    EXPECT_EQ(screen.At(17, 3).attribute, c.my_net_node ? 0x3F : 0x3E) << c.description;
    EXPECT_EQ(screen.At(17, 70).attribute, 0x0F) << c.description;
    EXPECT_EQ(screen.row(), 24) << c.description;
    EXPECT_EQ(screen.column(), 1) << c.description;
  }
}

// The uplink report read as a report file at the next hub up consolidates
// to the same areas with the same nodes.
TEST_F(ReportPhaseTest, UplinkReportFeedsTheNextHub) {
  control.settings.zone_prefix = "2:";
  GiveHub();
  AddThreeReportFiles();
  SeedMaster({
      "BEEKEEPING 250/100 250/104 250/104 260/5  ",
      kModemTalk,
      "SAY\"HI 250/5  ",
      "SYSOPS 250/1 250/1  ",
  });
  WriteReports();
  // Read before the second run, which works in the same directory with its own control file. That
  // run is node 250/2, so its report is 250-2.355 and this one is not overwritten.
  const std::vector<std::string> lines_here = DosLinesOf(scratch.Read("250-1.355"));

  scratch.Write("CRUISE.CTL", DosLines({"ZONE 2", "MYNETNODE 250/2", "250-1.QVL"}));
  ASSERT_EQ(ExecuteRun(), 0) << errors.str();
  const std::vector<std::string> lines_there = DosLinesOf(scratch.Read("250-2.355"));

  // The area rows stand between the header and the trailer's first line.
  auto rows_of = [](const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    // The first 11 lines are the header, which contains blank lines of the same 36 blanks;
    // starting any earlier would stop the loop at once.
    for (std::size_t i = 11; i < lines.size() && lines[i] != kBlank36; ++i) rows.push_back(lines[i]);
    return rows;
  };
  EXPECT_EQ(rows_of(lines_there), rows_of(lines_here));
  // BEEKEEPING, SAY\"HI and SYSOPS take one row each and MODEM_TALK takes two. Without this count,
  // two empty lists would also pass as equal.
  EXPECT_EQ(rows_of(lines_here).size(), 5u);
  // The first line names no node: it is towed, not taken for an area.
  EXPECT_NE(scratch.Read("JUNKYARD.QVL").find("This is a consolidated file passed on from 250-1!"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::testing
