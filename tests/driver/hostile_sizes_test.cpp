// A whole run on a hub of hostile sizes: one area of thousands of nodes on
// one report line, another combined from thousands of lines in thousands of
// report files, and a trailer naming every one of those files. The reports
// are compared line by line with what was laid out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "report/laid_out_by_hand.h"

namespace quorvane::testing {
namespace {

const std::string kBlank36(36, ' ');

std::string Joined(const std::vector<std::string>& forms) {
  std::string text;
  for (const std::string& form : forms) text += form + " ";
  return text;
}

class HostileSizesTest : public RunFixture {};

TEST_F(HostileSizesTest, LongRowsAndManyReportFiles) {
  constexpr int kFirstNode = 1000;  // four-digit node numbers: byte order is their order
  constexpr int kEchoNodes = 5000;
  constexpr int kManyFiles = 2000;
  const DosDateTime file_time = MakeDateTime(1990, 3, 6, 23, 15);
  clock.Set(MakeDateTime(1990, 3, 7, 14, 5, 0));

  // ECHO: one line of 5,000 nodes in reverse order, every other one with
  // the zone, which the feed reader takes off.
  std::string echo_line = "1 ECHO";
  for (int node = kFirstNode + kEchoNodes - 1; node >= kFirstNode; --node) {
    echo_line += (node % 2 == 0 ? " 1:250/" : " 250/") + std::to_string(node);
  }
  std::vector<std::string> control = {"ZONE 1", "MYNETNODE 250/12", "MYNETHUB 250/0", "250-1.QVL"};
  scratch.Write("250-1.QVL", DosLines({echo_line}));
  scratch.SetModified("250-1.QVL", file_time);
  std::vector<std::string> participants = {"250/1"};

  // MANY: two lines in each of 2,000 report files, 4,000 nodes in all,
  // combined into one row.
  for (int k = 0; k < kManyFiles; ++k) {
    const std::string name = "300-" + std::to_string(kFirstNode + k) + ".QVL";
    scratch.Write(name, DosLines({"1 MANY 251/" + std::to_string(kFirstNode + k),
                                  "1 MANY 251/" + std::to_string(kFirstNode + kManyFiles + k)}));
    scratch.SetModified(name, file_time);
    control.push_back(name);
    participants.push_back("300/" + std::to_string(kFirstNode + k));
  }
  scratch.Write("CRUISE.CTL", DosLines(control));

  ASSERT_EQ(ExecuteRun(), 0) << errors.str();

  std::vector<std::string> echo_forms = {"1:250/" + std::to_string(kFirstNode)};
  for (int node = kFirstNode + 1; node < kFirstNode + kEchoNodes; ++node) echo_forms.push_back(std::to_string(node));
  std::vector<std::string> many_forms = {"1:251/" + std::to_string(kFirstNode)};
  for (int node = kFirstNode + 1; node < kFirstNode + 2 * kManyFiles; ++node) {
    many_forms.push_back(std::to_string(node));
  }

  // After the eleven header lines: the two rows, then the trailer.
  std::vector<std::string> expected = RowLaidOutByHand(" ECHO" + std::string(23, ' ') + "5000  ", echo_forms);
  const std::vector<std::string> many_row = RowLaidOutByHand(" MANY" + std::string(23, ' ') + "4000  ", many_forms);
  expected.insert(expected.end(), many_row.begin(), many_row.end());
  expected.insert(expected.end(),
                  {kBlank36, "This file was compiled from the following particpating Nodes:", kBlank36});
  const std::vector<std::string> list = NodeListLaidOutByHand(participants);
  expected.insert(expected.end(), list.begin(), list.end());
  expected.push_back(kBlank36);
  for (const std::string& node : participants) expected.push_back(node + " is as of 23:15 on 03/06/90");
  expected.insert(expected.end(),
                  {kBlank36, "Update prepared on: 03-07-1990 at: 14:05 and was compiled by Node 250/12", kBlank36});

  const std::vector<std::string> report = DosLinesOf(scratch.Read("250-12.066"));
  ASSERT_GT(report.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(report.begin() + 11, report.end()), expected);
  EXPECT_GT(list.size(), 150u);

  // The uplink report takes each area on one line, however long.
  EXPECT_EQ(scratch.Read("250-0.QVL"), DosLines({
                                           "This is a consolidated file passed on from 250-0!",
                                           "Hub:250-0 ECHO 1:" + Joined(echo_forms).substr(2),
                                           "Hub:250-0 MANY 1:" + Joined(many_forms).substr(2),
                                       }));
}

}  // namespace
}  // namespace quorvane::testing
