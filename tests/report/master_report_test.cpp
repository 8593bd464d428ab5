// The master report's header lines and the text of its area rows.
#include "report/master_report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "report/cp437.h"
#include "report/laid_out_by_hand.h"

namespace quorvane::testing {
namespace {

// The expected frame lines pass through Cp437, so the box can be drawn here as it looks and still
// be compared as code page bytes. The sizes must match before the loop runs, because it indexes
// both lists by the same number.
TEST(MasterReportHeaderTest, ElevenLinesByteForByte) {
  const std::vector<std::string> expected = {
      std::string(36, ' '),
      std::string(25, ' ') + "Quorvane Version 1.1c",
      std::string(41, ' ') + "By",
      std::string(37, ' ') + "Meltharo, Ltd.",
      " ",
      std::string(26, ' ') + "(C) Copyright 1990 Meltharo, Ltd. ",
      std::string(36, ' '),
      Cp437(" ╔════════════════════════╤══════╤══════════════════════════════════════════╗"),
      Cp437(" ║                        │ # of │                                          ║"),
      Cp437(" ║       Area Name        │ BBS's│   Nodes on Distribution                  ║"),
      Cp437(" ╚════════════════════════╧══════╧══════════════════════════════════════════╝"),
  };
  const std::vector<std::string> header = MasterReportHeader();
  ASSERT_EQ(header.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(header[i], expected[i]) << "header line " << i + 1;
  // One byte per glyph gives a blank, the left border, 24 columns, a divider, 6 columns, a
  // divider, 42 columns and the right border: 1+1+24+1+6+1+42+1 = 77. A frame left in UTF-8 would
  // be longer.
  for (std::size_t i = 7; i < 11; ++i) EXPECT_EQ(header[i].size(), 77u) << "frame line " << i + 1;
  // These bytes are written out without Cp437, so a wrong entry in its table cannot hide behind
  // the comparison above. Index 26 is the first divider (2 + 24) and index 33 the second (26 + 1 +
  // 6).
  EXPECT_EQ(header[7].substr(0, 3), " \xC9\xCD");
  EXPECT_EQ(header[7][26], '\xD1');
  EXPECT_EQ(header[8][26], '\xB3');
  EXPECT_EQ(header[10][33], '\xCF');
}

// A record as the node sort leaves it, turned into the area row's pieces.
struct Row {
  long long node_count;
  // Each node form is followed by one blank, the last one included; a record without nodes gives
  // an empty text.
  std::string node_text;
};

// Takes the three steps one by one: collect the nodes, shorten them in place, join them. The count
// is the size of the collected list, so it reflects dropped repeats but not the shortening.
Row RowOf(const std::string& record) {
  std::vector<std::string> nodes;
  CollectDistinctNodes(record, nodes);
  Row row;
  row.node_count = static_cast<long long>(nodes.size());
  AbbreviateNodes(nodes);
  row.node_text = NodeText(nodes);
  return row;
}

// Only neighbouring equal words are dropped, so a distinct count relies on the record being
// sorted: 250/1 250/2 250/1 counts 3. A node loses its net when the node before it has the same
// one. A node that is all net shortens to nothing but keeps its blank, hence the double blanks
// after 1234567/9 and 250/1.
TEST(AreaRowTest, DistinctNodesAndSameNetAbbreviation) {
  struct Case {
    const char* description;
    const char* record;
    long long node_count;
    const char* node_text;
  } cases[] = {
      {"repeated node counted once", "BEEKEEPING 250/100 250/104 250/104 260/5  ", 3, "250/100 104 260/5 "},
      {"one node", "FIDO 260/1  ", 1, "260/1 "},
      {"the same node from two files", "ECHO 250/1 250/1  ", 1, "250/1 "},
      {"only a word equal to the one before is dropped", "ECHO 250/1 250/2 250/1  ", 3, "250/1 2 1 "},
      {"a node without slash is written whole and ends the net", "ECHO 250/1 250/2 LOCAL 250/3  ", 4,
       "250/1 2 LOCAL 250/3 "},
      {"two nodes without slash are both whole", "ECHO LOCAL LOCAL2 260/1  ", 3, "LOCAL LOCAL2 260/1 "},
      {"the net of a zone-qualified node holds its zone", "ECHO 1:250/1 1:250/2 250/3  ", 3, "1:250/1 2 250/3 "},
      {"the first node of every record is whole", "ECHO 250/7  ", 1, "250/7 "},
      // Nodes of up to eight bytes and longer ones, side by side.
      {"long and short nodes of one net", "ECHO 1:250/1 1:250/10000 1:250/2 2:250/12345678  ", 4,
       "1:250/1 10000 2 2:250/12345678 "},
      {"a net longer than eight bytes", "ECHO 12345:6789/1 12345:6789/2 12345:6789/2  ", 2, "12345:6789/1 2 "},
      {"a short node after a long one of its net", "ECHO 250/123456789 250/2 250/2 260/1  ", 3,
       "250/123456789 2 260/1 "},
      {"a node that is all net after one of its net", "ECHO 1234567/9 1234567/ 250/1 250/  ", 4,
       "1234567/9  250/1  "},
      {"long nodes without slash", "ECHO 250/1 LOCALAREA1 LOCALAREA2 250/2  ", 4, "250/1 LOCALAREA1 LOCALAREA2 250/2 "},
      {"nodes at the very end of the record", "ECHO 250/1 250/2 250/2", 2, "250/1 2 "},
      {"area name only", "LONELY  ", 0, ""},
      {"empty record", "", 0, ""},
  };
  for (const Case& c : cases) {
    const Row row = RowOf(c.record);
    EXPECT_EQ(row.node_count, c.node_count) << c.description;
    EXPECT_EQ(row.node_text, c.node_text) << c.description;
    // Starts with leftover text so that the single-pass function must replace it, also for records
    // without nodes, where the result has to be empty. It must agree with the three separate steps
    // on both count and text.
    std::string node_text = "stale";
    EXPECT_EQ(DistinctNodeText(c.record, node_text), c.node_count) << c.description << ", in one pass";
    EXPECT_EQ(node_text, c.node_text) << c.description << ", in one pass";
  }
}

// The vector is reused from record to record, so old entries must go even when the new record has
// fewer nodes or none; otherwise they would be counted for the next area.
TEST(AreaRowTest, NodeListIsEmptiedPerRecord) {
  std::vector<std::string> nodes(500, "old");
  CollectDistinctNodes("ECHO 250/1 250/1 250/2  ", nodes);
  EXPECT_EQ(nodes, (std::vector<std::string>{"250/1", "250/2"}));
  CollectDistinctNodes("LONELY  ", nodes);
  EXPECT_EQ(nodes, std::vector<std::string>{});
}

// The count is right-aligned to end in column 32, with at least two blanks after the name. A
// 28-byte name with a one-digit count just fits: 1 + 28 + 2 + 1 = 32. With 29 bytes the digit
// moves to column 33 and the nodes shift along; the name is not cut.
TEST(AreaRowTest, RowTextPutsTheLastDigitInColumn32) {
  struct Case {
    const char* description;
    std::string area;
    long long count;
    const char* zone;
    const char* node_text;
    std::string expected;
  } cases[] = {
      {"BEEKEEPING with zone", "BEEKEEPING", 3, "2:", "250/100 104 260/5 ",
       " BEEKEEPING                    3  2:250/100 104 260/5 "},
      {"without zone the nodes begin in column 35", "BEEKEEPING", 3, "", "250/100 104 260/5 ",
       " BEEKEEPING                    3  250/100 104 260/5 "},
      {"two-digit count", "MODEM_TALK", 20, "", "250/1 ", " MODEM_TALK                   20  250/1 "},
      {"three-digit count", "BIG", 123, "", "250/1 ", " BIG" + std::string(25, ' ') + "123  250/1 "},
      {"name filling its 28 columns", std::string(28, 'N'), 1, "", "250/1 ",
       " " + std::string(28, 'N') + "  1  250/1 "},
      {"name filling 27 columns before a two-digit count", std::string(27, 'N'), 12, "", "250/1 ",
       " " + std::string(27, 'N') + "  12  250/1 "},
      {"name one too long is not padded", std::string(29, 'N'), 1, "", "250/1 ",
       " " + std::string(29, 'N') + "  1  250/1 "},
      {"name far too long is not padded", std::string(40, 'N'), 5, "1:", "250/1 ",
       " " + std::string(40, 'N') + "  5  1:250/1 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowText(c.area, c.count, c.zone, c.node_text), c.expected) << c.description;
  }
  const std::string beekeeping = RowText("BEEKEEPING", 3, "2:", "250/100 104 260/5 ");
  // 34 leading columns, 2 for the zone prefix and 18 for the node text make 54. Index 31 is column
  // 32, counted from one.
  EXPECT_EQ(beekeeping.size(), 54u);
  EXPECT_EQ(beekeeping[31], '3');
}

// A row of up to 80 characters stays whole. A longer one breaks after the first blank in column 73
// or later, and that blank stays on the line. The rest gets 34 blanks in front and is measured
// again: 34 + 60 + 1 + 10 + 1 = 106 is over 80, so it wraps once more. When the break uses up the
// row, a line of 34 blanks still follows.
TEST(AreaRowTest, WrappingFromColumn73) {
  const std::string indent(34, ' ');
  struct Case {
    const char* description;
    std::string row;
    std::vector<std::string> lines;
  } cases[] = {
      {"short row", " A" + std::string(28, ' ') + "1  250/1 ", {" A" + std::string(28, ' ') + "1  250/1 "}},
      {"exactly 80 characters is one line",
       std::string(72, 'a') + " " + std::string(6, 'b') + " ",
       {std::string(72, 'a') + " " + std::string(6, 'b') + " "}},
      {"81 characters whose only late blank is the last: whole line, then 34 blanks",
       " " + std::string(79, 'a') + " ",
       {" " + std::string(79, 'a') + " ", indent}},
      {"break at the blank in column 73",
       std::string(72, 'a') + " " + std::string(10, 'b') + " ",
       {std::string(72, 'a') + " ", indent + std::string(10, 'b') + " "}},
      {"a blank in column 72 is passed over",
       std::string(71, 'a') + " " + std::string(7, 'b') + " " + "ccc ",
       {std::string(71, 'a') + " " + std::string(7, 'b') + " ", indent + "ccc "}},
      {"break at the first blank after column 73",
       std::string(70, 'a') + " " + std::string(6, 'b') + " " + std::string(6, 'c') + " ",
       {std::string(70, 'a') + " " + std::string(6, 'b') + " ", indent + std::string(6, 'c') + " "}},
      {"a continuation line can wrap again",
       std::string(72, 'a') + " " + std::string(60, 'b') + " " + std::string(10, 'c') + " ",
       {std::string(72, 'a') + " ", indent + std::string(60, 'b') + " ", indent + std::string(10, 'c') + " "}},
      {"no blank from column 73 on is written as it is", std::string(100, 'x'), {std::string(100, 'x')}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapRow(c.row), c.lines) << c.description;
}

// Each case keeps two parallel lists, the nodes as the record holds them and the forms as the
// report prints them. The expected lines come from the forms alone, so they do not depend on the
// abbreviation being tested.
TEST(AreaRowTest, LongRowsWrapLineByLine) {
  struct Case {
    const char* description;
    std::string area;
    const char* zone;
    std::vector<std::string> nodes;  // as the record holds them
    std::string first_columns;       // columns 1 to 34 of the first line
    std::vector<std::string> forms;  // as written, the zone on the first
  };
  std::vector<Case> cases;
  {
    // 250/1000 to 250/5999: the numbers have four digits each, so byte
    // order is their order, and every continuation line holds eight nodes.
    Case c{"five thousand nodes of one net", "ECHO", "1:", {}, " ECHO" + std::string(23, ' ') + "5000  ", {}};
    for (int node = 1000; node <= 5999; ++node) {
      c.nodes.push_back("250/" + std::to_string(node));
      // The zone is part of the first form because it takes up room on the first line: 34 + 11 for
      // 1:250/1000, then six forms of 5, reach 75. That line therefore holds seven nodes, while a
      // later one reaches 74 with eight.
      c.forms.push_back(node == 1000 ? "1:250/1000" : std::to_string(node));
    }
    cases.push_back(std::move(c));
  }
  {
    // Forms of every length, a net change every seven nodes, and now and
    // then a node word longer than a line, which makes its line longer than
    // 80 columns; 12,005 nodes give a five-digit count.
    Case c{"twelve thousand nodes of many nets, some very long",
           "MIXED_NETS",
           "",
           {},
           " MIXED_NETS" + std::string(16, ' ') + "12005  ",
           {}};
    int net = 100;
    for (int i = 0; i < 12005; ++i) {
      // Raised before its first use, so the nets start at 101. The step falls on the same numbers
      // as new_net below, which keeps the full forms in line with the net changes.
      if (i % 7 == 0) ++net;
      // Leading zeros make the forms differ in length and keep them apart.
      std::string node = std::string(static_cast<std::size_t>(i % 6), '0') + std::to_string(i);
      // The first such node is number 500, whose form is 00500 plus 90 letters, 95 bytes. Its
      // blank lies past column 73 wherever the form starts, so it ends its line.
      if (i % 997 == 500) node += std::string(90, 'L');
      const bool new_net = i % 7 == 0;
      c.nodes.push_back(std::to_string(net) + "/" + node);
      c.forms.push_back(new_net ? std::to_string(net) + "/" + node : node);
    }
    cases.push_back(std::move(c));
  }

  for (const Case& c : cases) {
    std::string record = c.area;
    for (const std::string& node : c.nodes) record += " " + node;
    record += "  ";
    const Row row = RowOf(record);
    // Equal only if no node was dropped as a repeat; otherwise the forms would not match the nodes
    // one for one and the layout below would mean nothing.
    ASSERT_EQ(row.node_count, static_cast<long long>(c.nodes.size())) << c.description;
    // The hand layout measures from the length of this text, so a miscounted pad in the table
    // would shift each break on the first line.
    ASSERT_EQ(c.first_columns.size(), 34u) << c.description;
    const std::vector<std::string> expected = RowLaidOutByHand(c.first_columns, c.forms);
    const std::string row_text = RowText(c.area, row.node_count, c.zone, row.node_text);
    EXPECT_EQ(WrapRow(row_text), expected) << c.description;

    // Handed on one line at a time, the lines are the same.
    std::vector<std::string> streamed;
    // Each line arrives as a view, so it is copied into a string here and the list does not rely
    // on the view after the callback returns.
    WrapRow(row_text, [&streamed](std::string_view line) { streamed.emplace_back(line); });
    EXPECT_EQ(streamed, expected) << c.description;
  }
}

// The nodes stand in byte order, not number order: 251/12 comes before 251/3, and 260/40 before
// 260/5.
TEST(AreaRowTest, ModemTalkTakesTwoLines) {
  const Row row = RowOf(
      "MODEM_TALK 250/100 250/101 250/104 250/107 250/110 250/112 250/115 250/120 250/122 250/130 250/131 "
      "250/140 250/150 251/12 251/3 251/7 260/11 260/40 260/5 260/9  ");
  EXPECT_EQ(row.node_count, 20);
  const std::string row_text = RowText("MODEM_TALK", row.node_count, "2:", row.node_text);
  EXPECT_EQ(row_text.size(), 117u);
  const std::vector<std::string> lines = WrapRow(row_text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " MODEM_TALK                   20  2:250/100 101 104 107 110 112 115 120 122 ");
  EXPECT_EQ(lines[0].size(), 76u);
  // The blank after 120 stands in column 72, one too early to break, so 122 still goes on this
  // line in columns 73 to 75 and the break comes at column 76.
  EXPECT_EQ(lines[0].substr(72, 3), "122");
  EXPECT_EQ(lines[1], std::string(34, ' ') + "130 131 140 150 251/12 3 7 260/11 40 5 9 ");
  // The 41 characters left of 117 after the first 76, plus the indent of 34, make 75. That is
  // within 80, so there is no third line.
  EXPECT_EQ(lines[1].size(), 75u);
}

}  // namespace
}  // namespace quorvane::testing
