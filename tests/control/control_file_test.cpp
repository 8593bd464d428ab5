// Reading the control file: keywords, comments, report-file lookups, the
// junkyard entries they leave, and the stop for want of a report file.
#include "control/control_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/control_phase.h"
#include "control/junkyard.h"
#include "control/junkyard_lines.h"
#include "fakes/fakes.h"
#include "fakes/test_disk.h"

namespace quorvane::testing {
namespace {

// Appends the whole entry at the end. The junkyard is compared as one text, so tests must add
// their entries in the order of the control file's lines, mixed with AddUnrecognised as those
// lines are mixed.
void AddMissing(std::vector<std::string>& lines, const std::string& name) {
  const std::vector<std::string> entry = ExpectedMissingFileEntry(name);
  lines.insert(lines.end(), entry.begin(), entry.end());
}

void AddUnrecognised(std::vector<std::string>& lines, const std::string& line, const std::string& number) {
  lines.insert(lines.end(), {
                                "As I was cruising thru your control file, I came across this:",
                                line,
                                "on line #" + number,
                                "and had no idea what the heck you wanted me to do so it was",
                                "tossed here on the scrap heap!",
                                "     ",
                            });
}

const char kStop[] = "You must have at least one .QVL in the control file. Processing terminated.";

// Reads a control file as the run does, after the junkyard's banner, and
// closes the junkyard, so that it holds exactly what start-up and the
// control file left in it.
class ControlPhaseTest : public ::testing::Test {
 protected:
  // Members are built in the order of their declaration, so the scratch directory exists before
  // files takes its path, and files before open_files refers to it.
  ControlPhaseTest() : files(scratch.path()), open_files(files) {}

  // A test that depends on the date must set the clock before calling this, because the MYNETNODE
  // line takes the day while the file is being read. Report files and directories have to be on
  // the scratch disk by then too, since their names are looked up during the same reading.
  ControlFile ReadControl(const std::vector<std::string>& control_lines) {
    scratch.Write("CRUISE.CTL", DosLines(control_lines));
    TextInputFile control_file;
    control_file.Open(open_files, "CRUISE.CTL");
    TextOutputFile junkyard;
    junkyard.Open(open_files, "JUNKYARD.QVL", OutputMode::kOutput);
    junkyard.PrintLines(JunkyardBanner());
    ControlFile control = ReadControlFile(control_file, files, clock, junkyard);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a ControlFile.
    EXPECT_TRUE(control_file.is_open()) << "the driver closes the control file";
    junkyard.Close();
    return control;
  }

  // Keep this order: files is built from the path of scratch, and open_files from files.
  // Destruction runs the other way, so the directory outlives both.
  ScratchDirectory scratch;
  DosFiles files;
  OpenFiles open_files;
  FakeClock clock;
};

TEST_F(ControlPhaseTest, KeywordsWithValuesCommentsAndReportFiles) {
  scratch.Write("250-12.qvl", "ECHO 250/12\r\n");  // found although the control file says 250-12.QVL
  scratch.Write("POINTS.LST", "x\r\n");
  scratch.MakeDirectory("INBOUND");
  clock.Set(MakeDateTime(2024, 2, 14, 3, 0, 0));  // day 45
  const ControlFile r = ReadControl({
      "% Hub control file for net 250",   // 1
      "   %indented comment",             // 2
      "include all of them",              // 3
      "zone 1",                           // 4
      "ADDINFO addinfo.txt extra words",  // 5
      "MyNetNode 250/12",                 // 6
      "MYNETHUB 250/10",                  // 7
      "EXCLUDE local.",                   // 8
      "EXCLUDE %TEMP",                    // 9: a "%" after word 1 is a value
      "OUTBOUND C:\\BINKLEY\\OUT",        // 10
      "UPLINK 250/3",                     // 11
      "ARCHIVE arc a",                    // 12
      "MODE crash",                       // 13
      "250-12.QVL",                       // 14: report file, 250-12.qvl on disk
      "ZONE\t2",                          // 15: tab: no keyword
      "",                                 // 16: blank line
      "NOWHERE.QVL",                      // 17: missing report file
      "notes.txt",                        // 18: missing, not .QVL
      "POINTS.LST",                       // 19: existing, not .QVL
      "250-12.QVL % sent weekly",         // 20: no comment after word 1
      "NODIR\\250-1.QVL",                 // 21: directory missing
      "INBOUND\\250-7.QVL",               // 22: directory there, file not
      "*.LST",                            // 23: a pattern that matches
      "  INCLUDE",                        // 24: keyword after blanks
  });

  const ControlSettings& s = r.settings;
  EXPECT_TRUE(s.include_sender);
  EXPECT_EQ(s.zone_prefix, "1:");
  EXPECT_EQ(s.add_info_file, "ADDINFO.TXT");
  EXPECT_TRUE(s.add_info_given);
  EXPECT_EQ(s.my_node, "250/12");
  // The slash of the address becomes a hyphen and the day of the year the extension, in three
  // digits: 250/12 on 14 February is day 31 + 14 = 45, which gives 250-12.045. The address in
  // my_node keeps its slash.
  EXPECT_EQ(s.report_file_name, "250-12.045");
  EXPECT_EQ(s.my_hub, "250-10");
  EXPECT_TRUE(s.hub_given);
  EXPECT_EQ(s.outbound_dir, "C:\\BINKLEY\\OUT\\");
  EXPECT_EQ(s.uplink_address, "250/3");
  EXPECT_EQ(s.uplink_net, 250);
  EXPECT_EQ(s.uplink_node, 3);
  EXPECT_TRUE(s.uplink_given);
  // The command is the capitalised line from its eighth character on, which is why the blank after
  // the seven letters of ARCHIVE stays in front.
  EXPECT_EQ(s.archive_command, " ARC A");
  EXPECT_TRUE(s.archive_given);
  EXPECT_EQ(s.flow_extension, "CLO");

  EXPECT_EQ(r.report_files, (std::vector<std::string>{"250-12.QVL", "POINTS.LST", "*.LST"}));
  EXPECT_EQ(r.excludes, (std::vector<std::string>{"LOCAL.", "%TEMP"}));
  EXPECT_TRUE(r.missing_files);

  std::vector<std::string> expected = ExpectedJunkyardBanner();
  AddUnrecognised(expected, "ZONE\t2", "15");
  AddUnrecognised(expected, "", "16");
  AddMissing(expected, "NOWHERE.QVL");
  AddUnrecognised(expected, "NOTES.TXT", "18");
  AddUnrecognised(expected, "250-12.QVL % SENT WEEKLY", "20");
  AddUnrecognised(expected, "NODIR\\250-1.QVL", "21");
  AddMissing(expected, "INBOUND\\250-7.QVL");
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), DosLines(expected));
}

// A keyword standing alone is still a keyword: its "given" flag is set and its value is stored as
// an empty word, with nothing junked. The flags therefore say that the line was there, not that it
// had a value.
TEST_F(ControlPhaseTest, KeywordsWithoutValuesStoreEmptyWords) {
  clock.Set(MakeDateTime(2025, 1, 1, 0, 0, 0));
  scratch.Write("250-12.QVL", "");
  const ControlFile r = ReadControl({
      "INCLUDE",
      "ZONE",
      "ADDINFO",
      "MYNETNODE",
      "MYNETHUB",
      "EXCLUDE",
      "OUTBOUND",
      "UPLINK",
      "ARCHIVE",
      "MODE",
      "250-12.QVL",
  });
  const ControlSettings& s = r.settings;
  EXPECT_TRUE(s.include_sender);
  // The colon is added to whatever word 2 is, so an empty word leaves the colon alone, unlike the
  // outbound directory, which gets no backslash when its value is empty.
  EXPECT_EQ(s.zone_prefix, ":");
  EXPECT_EQ(s.add_info_file, "");
  EXPECT_TRUE(s.add_info_given);
  EXPECT_EQ(s.my_node, "");
  EXPECT_EQ(s.report_file_name, "") << "no address, no master report";
  EXPECT_EQ(s.my_hub, "");
  EXPECT_TRUE(s.hub_given);
  // The empty word is stored as an exclusion of its own, so the list has one entry and not none.
  EXPECT_EQ(r.excludes, std::vector<std::string>{""});
  EXPECT_EQ(s.outbound_dir, "") << "no outbound directory, so the outbound step says so";
  EXPECT_EQ(s.uplink_address, "");
  EXPECT_EQ(s.uplink_net, 0);
  EXPECT_EQ(s.uplink_node, 0);
  EXPECT_TRUE(s.uplink_given);
  EXPECT_EQ(s.archive_command, "");
  EXPECT_TRUE(s.archive_given);
  EXPECT_EQ(s.flow_extension, "FLO");
  EXPECT_EQ(r.report_files.size(), 1u);
  EXPECT_FALSE(r.missing_files);
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), DosLines(ExpectedJunkyardBanner()));
}

// The counterpart of the test before it: without the keyword lines the flags stay false. The flow
// extension tells the cases apart as well, being empty without a MODE line but "FLO" for a MODE
// line with no word or an unknown one.
TEST_F(ControlPhaseTest, NothingButReportFilesLeavesEverySettingAtRest) {
  scratch.Write("250-12.QVL", "");
  const ControlFile r = ReadControl({"250-12.QVL"});
  const ControlSettings& s = r.settings;
  EXPECT_FALSE(s.include_sender);
  EXPECT_FALSE(s.add_info_given);
  EXPECT_FALSE(s.hub_given);
  EXPECT_FALSE(s.uplink_given);
  EXPECT_FALSE(s.archive_given);
  EXPECT_EQ(s.report_file_name, "");
  EXPECT_EQ(s.flow_extension, "") << "no MODE line";
  EXPECT_TRUE(r.excludes.empty());
  EXPECT_EQ(r.report_files.size(), 1u);
}

// The 582 lines give 61 exclusions and 521 report files. Entries are neither dropped nor merged,
// even though the same report file is named each time, and the last one, written in lower case, is
// stored in capitals like the rest.
TEST_F(ControlPhaseTest, ListsKeepEveryEntryPastTheirFirstSize) {
  scratch.Write("250-12.QVL", "");
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) lines.push_back("EXCLUDE AREA" + std::to_string(i));
  for (int i = 1; i <= 520; ++i) lines.push_back("250-12.QVL");
  lines.push_back("EXCLUDE LAST");
  lines.push_back("250-12.qvl");
  const ControlFile r = ReadControl(lines);

  // The size is asserted before the loop because the indexing below it is unchecked; a shorter
  // list has to end the test here.
  ASSERT_EQ(r.excludes.size(), 61u);
  for (int i = 1; i <= 60; ++i) EXPECT_EQ(r.excludes[i - 1], "AREA" + std::to_string(i)) << "exclusion " << i;
  EXPECT_EQ(r.excludes[60], "LAST");
  ASSERT_EQ(r.report_files.size(), 521u);
  for (int i = 0; i < 521; ++i) EXPECT_EQ(r.report_files[i], "250-12.QVL") << "report file " << i + 1;
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), DosLines(ExpectedJunkyardBanner()));
}

TEST_F(RunFixture, NoReportFileEndsTheRunAfterTheControlFile) {
  scratch.Write("CRUISE.CTL", DosLines({"ZONE 1", "250-99.QVL", "FROB"}));
  // Old contents are put into both output files so that a run that added to them, instead of
  // starting them anew, would fail the comparisons at the end.
  scratch.Write("MASTER.QVL", "from an earlier run\r\n");
  scratch.Write("JUNKYARD.QVL", "from an earlier run\r\n");
  EXPECT_EQ(ExecuteRun(), kIncompleteRunExitCode);
  // The order of the causes is part of the check. The count is 1 because only FROB was not
  // understood; 250-99.QVL is a well-formed name of a missing file and leads to the second cause
  // instead.
  EXPECT_EQ(run->causes(), (std::vector<ExitReason>{LinesNotUnderstood(1), ExitReason(ExitCause::kNoReportFile)}));

  EXPECT_EQ(ScreenRow(1), kStop);
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(ScreenRow(row), "") << "row " << row;
  // Nothing but the message in the start-up colours: no box was drawn.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT ends the test at the first wrong cell; with EXPECT one wrong colour could be
      // reported for all 2000 cells.
      ASSERT_EQ(screen.At(row, column).attribute, 0x07) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);

  EXPECT_EQ(scratch.Read("MASTER.QVL"), "");
  std::vector<std::string> expected = ExpectedJunkyardBanner();
  AddMissing(expected, "250-99.QVL");
  AddUnrecognised(expected, "FROB", "3");
  // The stop line goes to the junkyard as well as to the screen, after the entries of all the
  // lines, since the lack of a report file is only known once the whole control file has been
  // read.
  expected.push_back(kStop);
  // The missing report file is noted there; ControlPhaseTest checks the
  // flag the control phase returns with it.
  EXPECT_EQ(scratch.Read("JUNKYARD.QVL"), DosLines(expected));
  EXPECT_EQ(errors.str(), "quorvane: CRUISE.CTL line 3 not understood: \"FROB\"\n");
}

// One reader on a scratch directory, collecting what it junks.
class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : files(scratch.path()) {}

  // The reader's callback holds a pointer to the fixture and adds to its junk list, so a reader
  // must not outlive the test that made it. Readers made in the same test share that list, the
  // clock and the files, but each starts with settings of its own.
  ControlFileReader MakeReader() {
    return ControlFileReader(files, clock, [this](const std::vector<std::string>& lines) {
      junk.insert(junk.end(), lines.begin(), lines.end());
    });
  }

  ScratchDirectory scratch;
  DosFiles files;
  FakeClock clock;
  std::vector<std::string> junk;
};

TEST_F(ReaderTest, SingleLinesSetTheirField) {
  struct Case {
    const char* description;
    std::vector<std::string> lines;
    // Picks the one field a case is about and gives it as text, so that string and number fields
    // fit the same table. The two uplink numbers are joined with a comma: "UPLINK 250.6/2.5" gives
    // "251,2", where the half in 2.5 does not go up. ARCHIVE after two blanks gives "VE PKZIP -M"
    // because the cut is made at the eighth character of the line, wherever the keyword starts.
    std::function<std::string(const ControlSettings&)> field;
    std::string expected;
  } cases[] = {
      {"ARCHIVE after two blanks cuts inside the keyword",
       {"  ARCHIVE pkzip -m"},
       [](const ControlSettings& s) { return s.archive_command; },
       "VE PKZIP -M"},
      {"ARCHIVE keeps every blank after the keyword",
       {"ARCHIVE   ARC  A  "},
       [](const ControlSettings& s) { return s.archive_command; },
       "   ARC  A  "},
      {"zone-qualified UPLINK gives the zone as net",
       {"UPLINK 2:250/3"},
       [](const ControlSettings& s) { return std::to_string(s.uplink_net) + "," + std::to_string(s.uplink_node); },
       "2,3"},
      {"UPLINK keeps the address as written",
       {"UPLINK 2:250/3"},
       [](const ControlSettings& s) { return s.uplink_address; },
       "2:250/3"},
      {"UPLINK numbers are rounded",
       {"UPLINK 250.6/2.5"},
       [](const ControlSettings& s) { return std::to_string(s.uplink_net) + "," + std::to_string(s.uplink_node); },
       "251,2"},
      {"MODE HOLD", {"MODE HOLD"}, [](const ControlSettings& s) { return s.flow_extension; }, "HLO"},
      {"MODE NORMAL", {"MODE NORMAL"}, [](const ControlSettings& s) { return s.flow_extension; }, "FLO"},
      {"MODE in lower case", {"mode crash"}, [](const ControlSettings& s) { return s.flow_extension; }, "CLO"},
      {"MODE with an unknown word", {"MODE DIRECT"}, [](const ControlSettings& s) { return s.flow_extension; }, "FLO"},
      {"a later MODE wins",
       {"MODE CRASH", "MODE HOLD"},
       [](const ControlSettings& s) { return s.flow_extension; },
       "HLO"},
      {"OUTBOUND with its backslash keeps one",
       {"OUTBOUND C:\\OUT\\"},
       [](const ControlSettings& s) { return s.outbound_dir; },
       "C:\\OUT\\"},
      {"MYNETHUB turns every slash",
       {"MYNETHUB 1/250/10"},
       [](const ControlSettings& s) { return s.my_hub; },
       "1-250-10"},
      {"MYNETNODE keeps its slash in my_node",
       {"MYNETNODE 250/12"},
       [](const ControlSettings& s) { return s.my_node; },
       "250/12"},
      {"a keyword inside a longer word is none",
       {"ZONES 3"},
       [](const ControlSettings& s) { return s.zone_prefix; },
       ""},
      {"a keyword as word 2 means nothing", {"% ZONE 3"}, [](const ControlSettings& s) { return s.zone_prefix; }, ""},
      {"words after the value are ignored", {"ZONE 3 4"}, [](const ControlSettings& s) { return s.zone_prefix; }, "3:"},
      {"a later ZONE wins", {"ZONE 1", "ZONE 2"}, [](const ControlSettings& s) { return s.zone_prefix; }, "2:"},
  };
  for (const Case& c : cases) {
    // A new reader for each case, since settings last from line to line: a zone left by an earlier
    // case would spoil those that expect none.
    ControlFileReader reader = MakeReader();
    for (const std::string& line : c.lines) reader.ReadLine(line);
    EXPECT_EQ(c.field(reader.result().settings), c.expected) << c.description;
  }
}

TEST_F(ReaderTest, ReportNameCarriesTheDayTheLineIsReadOn) {
  struct Case {
    const char* description;
    DosDateTime when;
    const char* expected;
  } cases[] = {
      {"1 January", MakeDateTime(2025, 1, 1, 0, 0, 0), "250-12.001"},
      {"day 45", MakeDateTime(2025, 2, 14, 23, 59, 59), "250-12.045"},
      {"last day of a leap year", MakeDateTime(2024, 12, 31, 12, 0, 0), "250-12.366"},
      {"1 March of 2100, no leap year", MakeDateTime(2100, 3, 1, 12, 0, 0), "250-12.060"},
      {"last day of 2100", MakeDateTime(2100, 12, 31, 12, 0, 0), "250-12.365"},
      {"last day of 2000, a leap year", MakeDateTime(2000, 12, 31, 12, 0, 0), "250-12.366"},
  };
  // 1 June is day 152, which no case expects, so a reader that took the date when it was made
  // would fail them all. The cases also pin the leap year rule: 1 March 2100 is day 31 + 28 + 1 =
  // 60, and 2000 still has 366 days because it divides by 400.
  clock.Set(MakeDateTime(2025, 6, 1, 0, 0, 0));
  ControlFileReader reader = MakeReader();
  for (const Case& c : cases) {
    clock.Set(c.when);  // after the reader was made: the date is taken per line
    reader.ReadLine("MYNETNODE 250/12");
    EXPECT_EQ(reader.result().settings.report_file_name, c.expected) << c.description;
  }
  // A later MYNETNODE line without an address replaces the earlier one, and
  // names no master report at all.
  reader.ReadLine("MYNETNODE");
  EXPECT_EQ(reader.result().settings.my_node, "");
  EXPECT_EQ(reader.result().settings.report_file_name, "");
}

// Every unrecognised line but an empty one or one of blanks only is a line
// the run did not understand, which makes its exit code 1.
TEST_F(ReaderTest, LinesAreTakenAsTheirKind) {
  scratch.Write("250-12.QVL", "");
  struct Case {
    const char* description;
    const char* line;
    ControlLineKind expected;
    // Not the same as the kind: a line that is empty or only blanks is unrecognised and yet
    // nullptr here. The text is in capitals and otherwise unchanged, with tabs, trailing blanks
    // and control bytes kept.
    const char* not_understood;  // as the reader keeps it; nullptr when it is not among them
  } cases[] = {
      {"comment", "%ZONE 1", ControlLineKind::kComment, nullptr},
      {"comment after blanks", "    % note", ControlLineKind::kComment, nullptr},
      {"comment with tab after the mark", "%\tnote", ControlLineKind::kComment, nullptr},
      {"tab before the mark is part of word 1", "\t%note", ControlLineKind::kUnrecognised, "\t%NOTE"},
      {"keyword", "INCLUDE", ControlLineKind::kKeyword, nullptr},
      {"keyword in mixed case", "Include", ControlLineKind::kKeyword, nullptr},
      {"keyword without its value", "UPLINK", ControlLineKind::kKeyword, nullptr},
      {"keyword inside a longer word", "ZONES 3", ControlLineKind::kUnrecognised, "ZONES 3"},
      {"keyword misspelt", "uplnk 250/1", ControlLineKind::kUnrecognised, "UPLNK 250/1"},
      {"keyword as word 2", "NOTES ZONE 3", ControlLineKind::kUnrecognised, "NOTES ZONE 3"},
      {"report file", "250-12.QVL", ControlLineKind::kReportFile, nullptr},
      {"report file in lower case", "250-12.qvl", ControlLineKind::kReportFile, nullptr},
      {"report file with a trailing blank is another name", "250-12.QVL ", ControlLineKind::kUnrecognised,
       "250-12.QVL "},
      {"missing .QVL", "250-13.QVL", ControlLineKind::kMissingFile, nullptr},
      {"missing .qvl in lower case", "250-13.qvl", ControlLineKind::kMissingFile, nullptr},
      {"missing, other extension", "250-13.TXT", ControlLineKind::kUnrecognised, "250-13.TXT"},
      {"missing, extension misspelt", "250-14.QLV", ControlLineKind::kUnrecognised, "250-14.QLV"},
      {"missing directory", "NODIR\\250-13.QVL", ControlLineKind::kUnrecognised, "NODIR\\250-13.QVL"},
      {"blank line", "", ControlLineKind::kUnrecognised, nullptr},
      {"blanks only", "   ", ControlLineKind::kUnrecognised, nullptr},
      {"a tab is no blank", " \t ", ControlLineKind::kUnrecognised, " \t "},
      {"control bytes", "\x1B[2J\x9B", ControlLineKind::kUnrecognised, "\x1B[2J\x9B"},
  };
  ControlFileReader reader = MakeReader();
  std::vector<std::pair<long long, std::string>> expected;
  for (const Case& c : cases) {
    EXPECT_EQ(reader.ReadLine(c.line), c.expected) << c.description;
    if (c.not_understood != nullptr) expected.emplace_back(reader.line_number(), c.not_understood);
  }
  // Lines of every kind are counted, comments and blank ones too, so that the numbers reported
  // match the lines of the control file.
  EXPECT_EQ(reader.line_number(), static_cast<long long>(std::size(cases)));
  std::vector<std::pair<long long, std::string>> kept;
  for (const LineNotUnderstood& line : reader.result().lines_not_understood) kept.emplace_back(line.number, line.text);
  EXPECT_EQ(kept, expected);
}

// A control file naming thousands of report files (more than are taken at
// a time), among keywords, comments, missing files and lines of every other
// kind, in a hub whose report files stand in lower case: what the phase
// gives, and what it junks, in the order of the lines, is what each line
// taken by itself gives.
class ManyNamesTest : public ::testing::TestWithParam<DiskKind> {};

// Runs the test once on a disk in memory and once on a real one. GoogleTest needs the names given
// here to be distinct and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Disks, ManyNamesTest, ::testing::Values(DiskKind::kMemory, DiskKind::kReal),
                         [](const auto& info) { return DiskKindName(info.param); });

TEST_P(ManyNamesTest, EachLineGivesWhatItGivesAlone) {
  TestDisk disk(GetParam());
  std::vector<std::string> lines = {"% many report files", "ZONE 2", "MYNETNODE 250/1"};
  // Nine lines for the nine multiples of 1000 up to 9000, the one at i going in by index i / 1000
  // - 1. Changing the number of report files below means changing this list with it, or the index
  // runs past its end.
  const std::vector<std::string> odd = {"HELLO THERE", "NODIR\\1000-1.QVL", "*.QVL", "", "1000-1.QVL ",
                                        "sub\\250-1.qvl", "EXCLUDE ECHO", "MISSING.QVL", "% note"};
  disk.Write("SUB/250-1.QVL", "");
  for (int i = 1; i <= 9000; ++i) {
    const std::string name = "1000-" + std::to_string(i);
    if (i % 97 != 0) disk.Write(name + ".qvl", "");  // every 97th is missing
    // Even numbers are written with .QVL and odd ones with .qvl, while the files on disk all end
    // in .qvl, so half the names are found only if the lookup ignores case.
    lines.push_back(i % 2 == 0 ? name + ".QVL" : name + ".qvl");
    if (i % 1000 == 0) lines.push_back(odd[static_cast<std::size_t>(i / 1000 - 1)]);
  }
  disk.Write("CRUISE.CTL", DosLines(lines));
  disk.Write("JUNKYARD.QVL", "");  // there from an earlier run: its opening changes no name
  const DosFiles files(disk.file_system(), disk.path());
  FakeClock clock;
  OpenFiles open_files(files);
  TextInputFile control_file;
  control_file.Open(open_files, "CRUISE.CTL");
  TextOutputFile junkyard;
  junkyard.Open(open_files, "JUNKYARD.QVL", OutputMode::kOutput);
  const ControlFile together = ReadControlFile(control_file, files, clock, junkyard);
  junkyard.Close();

  std::vector<std::string> junk;
  // A second DosFiles, so that nothing the first may hold about the directory can help or mislead
  // the reading line by line. The clock is shared and not set in between, which gives both
  // readings the same day for the report name.
  const DosFiles other_files(disk.file_system(), disk.path());
  ControlFileReader alone(other_files, clock,
                          [&junk](const std::vector<std::string>& entry) {
                            junk.insert(junk.end(), entry.begin(), entry.end());
                          });
  for (const std::string& line : lines) alone.ReadLine(line);
  // The junkyard was opened without the banner here, so it holds nothing but entries and can be
  // compared with the collected lines directly.
  EXPECT_EQ(disk.Read("JUNKYARD.QVL"), DosLines(junk));
  EXPECT_EQ(together.report_files, alone.result().report_files);
  EXPECT_EQ(together.excludes, alone.result().excludes);
  EXPECT_EQ(together.missing_files, alone.result().missing_files);
  EXPECT_EQ(together.lines_not_understood, alone.result().lines_not_understood);
  EXPECT_EQ(together.lines_not_understood.size(), 3u) << "HELLO THERE, NODIR\\1000-1.QVL and 1000-1.QVL with its blank";
  EXPECT_EQ(together.settings.report_file_name, alone.result().settings.report_file_name);
  // The multiples of 97 up to 9000 are 9000 / 97 = 92 in whole numbers, so 9000 - 92 + 2 = 8910
  // names are expected.
  EXPECT_EQ(together.report_files.size(), 9000u - 9000u / 97 + 2) << "and *.QVL and SUB\\250-1.QVL";
  // Keeps the junkyard comparison above from passing merely because both sides are empty.
  EXPECT_NE(junk.size(), 0u);
}

}  // namespace
}  // namespace quorvane::testing
