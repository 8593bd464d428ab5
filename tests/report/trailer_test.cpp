// The trailer's lines: base names, the participating-node list and its
// wrapping, the "is as of" lines and the update line.
#include "report/trailer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/laid_out_by_hand.h"

namespace quorvane::testing {
namespace {

// Checks the lines that close a report: a file name is cut at its first point, its dashes become
// slashes, and the names are joined with a comma and a blank and broken into lines. Most expected
// lines are written out; the list of 20,000 files is compared with a second layout from
// NodeListLaidOutByHand. The tests share no state and pass in the directory entry and the clock
// reading as plain values.
TEST(TrailerTest, BaseNameIsTheTextBeforeTheFirstPoint) {
  struct Case {
    const char* description;
    const char* entry;
    const char* base;
  } cases[] = {
      {"plain report file", "250-100.QVL", "250-100"},
      {"directory kept", "C:\\IN\\250-12.QVL", "C:\\IN\\250-12"},
      {"first point decides", "250-1.OLD.QVL", "250-1"},
      {"no point: the whole entry", "250-7", "250-7"},
      {"point first: empty", ".QVL", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportFileBaseName(c.entry), c.base) << c.description;
}

TEST(TrailerTest, ParticipatingNodeList) {
  std::vector<std::string> twelve;
  // Each name with its separator takes 9 characters, so the eighth blank stands in column 72, just
  // too early. The break comes at the ninth, in column 81, which makes the first line longer than
  // 80.
  for (int node = 100; node <= 111; ++node) twelve.push_back("250-" + std::to_string(node) + ".QVL");
  struct Case {
    const char* description;
    std::vector<std::string> report_files;
    std::vector<std::string> lines;
  } cases[] = {
      {"three files", {"250-100.QVL", "250-104.QVL", "260-5.QVL"}, {"250/100, 250/104, 260/5"}},
      {"one file", {"250-100.QVL"}, {"250/100"}},
      {"every dash of the list turns", {"C:\\MY-IN\\250-1.QVL", "NO-POINT"}, {"C:\\MY/IN\\250/1, NO/POINT"}},
      {"an empty base name first still gets its separator", {"..\\250-1.QVL", "250-2.QVL"}, {", 250/2"}},
      {"long list breaks at the first blank from column 73, without indentation",
       twelve,
       {"250/100, 250/101, 250/102, 250/103, 250/104, 250/105, 250/106, 250/107, 250/108, ",
        "250/109, 250/110, 250/111"}},
      {"no blank from column 73 on: cut after 80 characters",
       {std::string(100, 'D') + ".QVL"},
       {std::string(80, 'D'), std::string(20, 'D')}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParticipatingNodeLines(c.report_files), c.lines) << c.description;
}

TEST(TrailerTest, ManyParticipatingNodes) {
  // 20,000 report files of nets 250 to 269, the node numbers of one to five
  // digits, so that the breaks fall after pieces of every length.
  std::vector<std::string> report_files;
  std::vector<std::string> nodes;
  // The net steps up every 1,000 files, and the node numbers run from 0 to 10989. For i = 1999 the
  // file is 251-8991.QVL and the node 251/8991.
  for (int i = 0; i < 20000; ++i) {
    const std::string net = std::to_string(250 + i / 1000);
    const std::string node = std::to_string(i % 1000 * (1 + i % 11));
    report_files.push_back(net + "-" + node + ".QVL");
    nodes.push_back(net + "/" + node);
  }
  const std::vector<std::string> lines = ParticipatingNodeLines(report_files);
  EXPECT_EQ(lines, NodeListLaidOutByHand(nodes));
  EXPECT_GT(lines.size(), 2000u);
}

TEST(TrailerTest, ListsWithoutBlanksWhereALineShouldEnd) {
  // A blank from column 73 on ends the line however far on it stands; only
  // a rest without any is cut after 80 characters, again and again.
  const std::string long_path = "C:\\" + std::string(147, 'D');
  const std::string longer_path = "C:\\" + std::string(197, 'E');
  // The path has 150 characters and starts in column 8, so the blank after its comma stands in
  // column 159 and the whole path stays on the first line.
  EXPECT_EQ(ParticipatingNodeLines({"250-1.QVL", long_path + ".QVL", "250-2.QVL"}),
            (std::vector<std::string>{"250/1, " + long_path + ", ", "250/2"}));
  // The only blank is in column 7. The first line takes 7 + 3 + 70 = 80 characters, and the
  // remaining 127 split into 80 and 47.
  EXPECT_EQ(
      ParticipatingNodeLines({"250-1.QVL", longer_path + ".QVL"}),
      (std::vector<std::string>{"250/1, C:\\" + std::string(70, 'E'), std::string(80, 'E'), std::string(47, 'E')}));
}

// The line shows the file's local time as its directory entry does: two
// digits for each part, the year's last two.
TEST(TrailerTest, AsOfLineFromTheLocalTime) {
  auto at = [](int year, int month, int day, int hour, int minute) {
    DosDateTime local;
    local.year = year;
    local.month = month;
    local.day = day;
    local.hour = hour;
    local.minute = minute;
    return local;
  };
  struct Case {
    const char* entry;
    DosDateTime local;
    const char* line;
  } cases[] = {
      {"250-100.QVL", at(1989, 12, 19, 14, 5), "250/100 is as of 14:05 on 12/19/89"},
      {"250-7", at(2003, 1, 5, 7, 8), "250/7 is as of 07:08 on 01/05/03"},
      {"C:\\IN-BOX\\260-5.A.B", at(2000, 2, 29, 0, 0), "C:\\IN/BOX\\260/5 is as of 00:00 on 02/29/00"},
      {"260-5.QVL", at(1999, 12, 31, 23, 59), "260/5 is as of 23:59 on 12/31/99"},
  };
  for (const Case& c : cases) EXPECT_EQ(AsOfLine(c.entry, c.local), c.line) << c.entry;
}

TEST(TrailerTest, UpdateLine) {
  DosDateTime now;
  now.year = 1989;
  now.month = 12;
  now.day = 21;
  now.hour = 14;
  now.minute = 7;
  now.second = 33;
  // The seconds are dropped, not rounded: 14:07:33 prints as 14:07.
  EXPECT_EQ(UpdateLine(now, "250/1"), "Update prepared on: 12-21-1989 at: 14:07 and was compiled by Node 250/1");
  EXPECT_EQ(TrailerBlankLine(), std::string(36, ' '));
  EXPECT_EQ(ParticipatingNodesHeading(), "This file was compiled from the following particpating Nodes:");
}

}  // namespace
}  // namespace quorvane::testing
