// The distribution node sort of one area line, and its status line.
#include "consolidate/node_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane {
namespace {

using namespace std::string_literals;

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int k = 0; k < times; ++k) repeated += text;
  return repeated;
}

TEST(NodeSortTest, DistributionRecords) {
  struct Case {
    const char* description;
    std::string line;
    bool written;
    std::string record;
  } cases[] = {
      {"byte order, not numeric", "ECHO 250/701 250/1000 250/20", true, "ECHO 250/1000 250/20 250/701  "},
      {"a node from two report files stands twice", "ECHO 250/1 250/1", true, "ECHO 250/1 250/1  "},
      {"duplicates side by side", "ECHO 250/2 250/1 250/2", true, "ECHO 250/1 250/2 250/2  "},
      {"one node", "FIDO 260/1", true, "FIDO 260/1  "},
      {"a one-word line is not written", "ECHO", false, ""},
      {"an empty entry is not written", "", false, ""},
      {"blanks alone are not written", "   ", false, ""},
      {"extra blanks do not survive", "  ECHO  250/2   250/1 ", true, "ECHO 250/1 250/2  "},
      {"zones and capitals by byte", "A 250/1 1:250/1 Z/1 a/1", true, "A 1:250/1 250/1 Z/1 a/1  "},
      {"a word before its longer forms, past eight bytes too", "A 2:250/100 2:250/1 2:250/10000 2:250/1000 2:250/100",
       true, "A 2:250/1 2:250/100 2:250/100 2:250/1000 2:250/10000  "},
      {"words of exactly eight bytes, inside the line and last", "A 12345678 1234567  12345678 1234567", true,
       "A 1234567 1234567 12345678 12345678  "},
      {"an eight-byte word beside a nine-byte one", "A 123456789 12345678 1234567 ", true,
       "A 1234567 12345678 123456789  "},
      {"long words differing only after eight bytes", "A 12345678/9 12345678/10 12345678/1", true,
       "A 12345678/1 12345678/10 12345678/9  "},
      {"high bytes after the ASCII ones", "A \xB3/1 z/1 \x80/1", true, "A z/1 \x80/1 \xB3/1  "},
      // The same word side by side is held as one run of it.
      {"runs of one word, apart and side by side", "A 2 2 1 2  2   2 1 2", true, "A 1 1 2 2 2 2 2 2  "},
      {"a run beside a longer word that starts like it", "A 22 2 2 222 2", true, "A 2 2 2 22 222  "},
      {"a run of a word past eight bytes", "A 250/10000 250/10000 250/1000 250/10000", true,
       "A 250/1000 250/10000 250/10000 250/10000  "},
      {"a run that ends the line, trailing blanks", "A 9 1 1 1  ", true, "A 1 1 1 9  "},
      {"a long run of a short word beside others", "A 3" + Repeated(" 2", 20) + " 1",
       true, "A 1" + Repeated(" 2", 20) + " 3  "},
      // A zero byte sorts before every other, and a word ending in one is
      // longer than the same word without it.
      {"words ending in a zero byte", "A b\0 b a\0\0 a"s, true, "A a a\0\0 b b\0  "s},
      {"a zero byte inside a word", "A x\0y x x\0"s, true, "A x x\0 x\0y  "s},
  };
  for (const Case& c : cases) {
    std::string record = "stale";
    EXPECT_EQ(DistributionRecordOf(c.line, record), c.written) << c.description;
    EXPECT_EQ(record, c.record) << c.description;
  }
}

TEST(NodeSortTest, SixHundredNodesAllSorted) {
  std::string line = "BIG";
  std::string expected = "BIG";
  for (int i = 599; i >= 0; --i) line += " 1/" + std::to_string(1000 + i);
  for (int i = 0; i < 600; ++i) expected += " 1/" + std::to_string(1000 + i);
  std::string record;
  ASSERT_TRUE(DistributionRecordOf(line, record));
  EXPECT_EQ(record, expected + "  ");
}

TEST(NodeSortTest, AreasOfEveryLengthAllSorted) {
  // Short lists and lists far longer than any ordinary area are sorted in
  // different ways; both give byte order, with repeats side by side.
  for (const int count : {2, 3, 255, 257, 70000, 140000}) {
    std::string line = "BIG";
    std::vector<std::string> nodes;
    for (int i = count - 1; i >= 0; --i) {
      nodes.push_back(std::to_string(i % 7) + ":" + std::to_string(i % 1000) + "/" + std::to_string(i));
      line += " " + nodes.back();
    }
    std::sort(nodes.begin(), nodes.end());
    std::string expected = "BIG";
    for (const std::string& node : nodes) expected += " " + node;
    std::string record;
    ASSERT_TRUE(DistributionRecordOf(line, record)) << count << " nodes";
    EXPECT_TRUE(record == expected + "  ") << count << " nodes";
  }
}

TEST(NodeSortTest, ShortWordsOfAnyBytesAllSorted) {
  // Words of one to eight bytes, sorted by their bytes from the highest
  // that differs down: groups that share their first bytes, high bytes,
  // zero bytes inside a word, many repeats, lists of every size up to the
  // longest sorted that way.
  const std::string alphabet = std::string("\x01\x7F\x80\xFF/09:Za", 11) + std::string(1, '\0');
  std::uint32_t seed = 64;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525U + 1013904223U;
    return (seed >> 8) % below;
  };
  for (const int count : {33, 100, 1000, 5000, 65536}) {
    std::vector<std::string> nodes;
    std::string line = "A";
    for (int i = 0; i < count; ++i) {
      // Most words share a first part, so that groups are split again.
      std::string word = next(4) == 0 ? "" : "25/";
      const std::uint32_t size = 1 + next(static_cast<std::uint32_t>(8 - word.size()));
      for (std::uint32_t k = 0; k < size; ++k) word += alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
      if (word.back() == '\0') word.back() = 'z';
      nodes.push_back(word);
      line += " " + word;
    }
    std::sort(nodes.begin(), nodes.end());
    std::string expected = "A";
    for (const std::string& node : nodes) expected += " " + node;
    std::string record;
    ASSERT_TRUE(DistributionRecordOf(line, record)) << count;
    EXPECT_TRUE(record == expected + "  ") << count << " words";
  }
}

TEST(NodeSortTest, LinesOfAMegabyteAndMore) {
  // A line this long has its words looked over before its table is made;
  // a long word or a long run anywhere in it, even last, still gives byte
  // order.
  std::vector<std::string> short_nodes;
  for (int i = 0; i < 200000; ++i) short_nodes.push_back(std::to_string(i % 97) + "/" + std::to_string(i * 7919 % 100000));
  struct Case {
    const char* description;
    std::vector<std::string> tail;
  } cases[] = {
      {"short words only", {}},
      {"a long word last", {"1:250/123456"}},
      {"a long run last", std::vector<std::string>(40, "5/5")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> nodes = short_nodes;
    nodes.insert(nodes.end(), c.tail.begin(), c.tail.end());
    std::string line = "BIG";
    for (const std::string& node : nodes) line += " " + node;
    std::sort(nodes.begin(), nodes.end());
    std::string expected = "BIG";
    for (const std::string& node : nodes) expected += " " + node;
    std::string record;
    ASSERT_TRUE(DistributionRecordOf(line, record)) << c.description;
    EXPECT_TRUE(record == expected + "  ") << c.description;
  }
}

TEST(NodeSortTest, LongRunsOfOneWordAmongOthers) {
  // Runs of one short word between others, as a line of one-letter words
  // gives: few entries for the byte-at-a-time sort, and so many that the
  // sort in place takes them.
  for (const int count : {1000, 200000}) {
    std::string line = "BIG 9";
    for (int i = 0; i < count; ++i) line += i % 3 == 2 ? " 1" : " 2";
    std::string expected = "BIG";
    for (int i = 0; i < count / 3; ++i) expected += " 1";
    for (int i = 0; i < count - count / 3; ++i) expected += " 2";
    expected += " 9  ";
    std::string record;
    DistributionSorter sorter;
    ASSERT_TRUE(sorter.RecordOf(line, record)) << count;
    EXPECT_TRUE(record == expected) << count;
    // The sorter holds nothing over from one line to the next.
    ASSERT_TRUE(sorter.RecordOf("E 3 3 1", record));
    EXPECT_EQ(record, "E 1 3 3  ");
  }
}

TEST(NodeSortTest, WriteFormInPieces) {
  // The write form of a record handed on in pieces, a record far longer
  // than a piece and a word longer than a piece among them, put together
  // again gives the record in double quotes and CR LF.
  const std::string long_word(DistributionSorter::kPieceBytes + 5, 'w');
  const std::string many_nodes = Repeated(" 1:250/9", 30000);
  struct Case {
    const char* description;
    std::string line;
    std::string record;
  } cases[] = {
      {"a short record, one piece", "ECHO 250/2 250/1", "ECHO 250/1 250/2  "},
      {"many short nodes over many pieces", "BIG" + many_nodes + " 1", "BIG 1" + many_nodes + "  "},
      {"a word longer than a piece", "BIG 9 " + long_word + " 1 " + long_word, "BIG 1 9 " + long_word + " " + long_word + "  "},
  };
  DistributionSorter sorter;
  for (const Case& c : cases) {
    std::vector<std::string> pieces;
    ASSERT_TRUE(sorter.WriteRecordOf(c.line, [&pieces](std::string_view piece) { pieces.emplace_back(piece); }))
        << c.description;
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_FALSE(piece.empty()) << c.description;
      EXPECT_TRUE(piece.size() <= DistributionSorter::kPieceBytes || piece == long_word) << c.description;
      joined += piece;
    }
    EXPECT_TRUE(joined == "\"" + c.record + "\"\r\n") << c.description;
  }
  bool handed_on = false;
  EXPECT_FALSE(sorter.WriteRecordOf("ECHO", [&handed_on](std::string_view) { handed_on = true; }));
  EXPECT_FALSE(handed_on) << "a line without nodes gives nothing";
}

TEST(NodeSortTest, StatusLine) {
  EXPECT_EQ(DistributionStatusLine("ECHO"), "ECHO's distribution is being sorted" + std::string(28, ' '));
  EXPECT_EQ(DistributionStatusLine(""), "'s distribution is being sorted" + std::string(32, ' ')) << "an empty entry";
  const std::string name32(32, 'N');
  EXPECT_EQ(DistributionStatusLine(name32), name32 + "'s distribution is being sorted") << "exactly 63";
  const std::string name40(40, 'L');
  EXPECT_EQ(DistributionStatusLine(name40), name40 + "'s distribution is bein") << "cut to 63";
}

}  // namespace
}  // namespace quorvane
