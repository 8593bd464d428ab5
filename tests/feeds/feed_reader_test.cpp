// The line rules of the feed reader: the sender's address, the first-line
// tests, towing, the four shapes, exclusion and the area record's nodes.
#include "feeds/feed_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "util/strings.h"

namespace quorvane {
namespace {

// The name is cut at its first point and then the dashes are turned: "2-250-12.QVL" becomes
// "2-250-12" and then "2/250/12". A directory is not taken off, so it would become part of the
// sender.
TEST(SenderNodeOfTest, TakesThePartBeforeThePointWithDashesAsSlashes) {
  struct Case {
    const char* description;
    const char* name;
    const char* expected;
  } cases[] = {
      {"plain report file", "250-12.QVL", "250/12"},
      {"every dash turned", "2-250-12.QVL", "2/250/12"},
      {"drive and directory kept", "C:\\IN\\250-12.QVL", "C:\\IN\\250/12"},
      {"only the first point counts", "250-12.QVL.OLD", "250/12"},
      {"no point: the whole name", "250-12", "250/12"},
      {"nothing before the point", ".QVL", ""},
      {"no dash", "HUB.QVL", "HUB"},
  };
  for (const Case& c : cases) EXPECT_EQ(SenderNodeOf(c.name), c.expected) << c.description;
}

// The origin mark is a bang anywhere in the line. The line is used up only if it also holds "E ^1"
// exactly, with a capital E and one blank. Both tests look at the line before it is upper-cased,
// which is why "e ^1" does not count here although the area rules would accept it later.
TEST(FirstLineTest, OriginMarkAndConsumptionLookAtTheLineAsRead) {
  struct Case {
    const char* description;
    const char* line;
    bool origin;
    // True only in rows where origin is true as well: "E ^1" without a bang leaves the line to be
    // read again as an ordinary area line, so its record is not lost.
    bool consumed;
  } cases[] = {
      {"neither mark", "SYSOP 150/1", false, false},
      {"bang alone", "This is a consolidated file passed on from 250-1!", true, false},
      {"E ^1 alone", "SYSOP E ^1 150/1", false, false},
      {"both marks", "Origin! SYSOP E ^1 150/1", true, true},
      {"bang after E ^1", "SYSOP E ^1 150/1 !", true, true},
      {"lower-case e does not count", "Origin! sysop e ^1 150/1", true, false},
      {"E and ^1 parted by two blanks", "Origin! SYSOP E  ^1", true, false},
      {"empty line", "", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasOriginMark(c.line), c.origin) << c.description;
    EXPECT_EQ(FirstLineConsumed(c.line), c.consumed) << c.description;
  }
}

// The tests run in the order word 1 with a colon, word 2 with a colon, E and ^1, and then the
// fallback. Rows that satisfy two tests fix that order: "C:\X", "E", "^1" is a path first and not
// the E ^1 form. "EE" shows that the whole word is compared.
TEST(ShapeOfTest, FirstMatchingTestInOrderWins) {
  struct Case {
    const char* description;
    const char* w1;
    const char* w2;
    const char* w3;
    AreaShape expected;
  } cases[] = {
      {"colon in word 1", "C:\\MSGS\\FIDO", "FIDO", "1:150/1", AreaShape::kPathFirst},
      {"colon in word 1 beats E ^1", "C:\\X", "E", "^1", AreaShape::kPathFirst},
      {"colon in word 2", "12", "D:\\ECHO\\TECH", "TECH", AreaShape::kNumberAndPath},
      {"colon in word 2 beats E", "12", "E:", "^1", AreaShape::kNumberAndPath},
      {"E and ^1", "SYSOP", "E", "^1", AreaShape::kFourDog},
      {"E without ^1", "SYSOP", "E", "150/1", AreaShape::kNumberOnly},
      {"^1 without E", "SYSOP", "EE", "^1", AreaShape::kNumberOnly},
      {"anything else", "7", "LOCAL", "150/1", AreaShape::kNumberOnly},
      {"no words", "", "", "", AreaShape::kNumberOnly},
  };
  for (const Case& c : cases) EXPECT_EQ(ShapeOf(c.w1, c.w2, c.w3), c.expected) << c.description;
}

// Rules as a hub in zone 1 has them, without include_sender or exclusions.
FeedRules ZoneOneRules() {
  // The sender is filled in although include_sender stays off, so a test that wants it in the
  // record has one flag to set.
  FeedRules rules;
  rules.zone_prefix = "1:";
  rules.sender_node = "250/12";
  return rules;
}

// The order is dash, semicolon, empty line, missing slash. The first two look at the first byte
// only, so "-;x" counts as a point line and " ;x" as no comment. They also come before the slash
// test, so "; nodes 150/1 2" is towed and gives no record.
TEST(ExamineReportLineTest, TowsLinesWithoutAnAreaInTheOrderOfTheTests) {
  struct Case {
    const char* description;
    std::string line;
    TowReason reason;
    // The whole text for the junkyard: the line in upper case with the note joined on. There is
    // nothing between line and note for the first two reasons, two blanks for a missing slash, and
    // no line text at all for an empty line.
    std::string junk;
  } cases[] = {
      {"point/boss line", "-150/9", TowReason::kPointBoss, "-150/9[* Point/Boss node information is irrelevant *]"},
      {"dash beats semicolon", "-;x", TowReason::kPointBoss, "-;X[* Point/Boss node information is irrelevant *]"},
      {"comment, upper-cased, no separator", ";echoes", TowReason::kComment,
       ";ECHOES[* Comment information isn't necessary *]"},
      {"comment holding a slash", "; nodes 150/1 2", TowReason::kComment,
       "; NODES 150/1 2[* Comment information isn't necessary *]"},
      {"empty line", "", TowReason::kBlankLine, "*** A BLANK LINE OF ALL THINGS!!! JEEZ! ***"},
      {"line of blanks has no slash", "   ", TowReason::kNoNodeAddress,
       "     [* THIS AREA ISN'T BEING DISTRIBUTED ANYWHERE FROM HERE! *]"},
      {"no slash", "7 local", TowReason::kNoNodeAddress,
       "7 LOCAL  [* THIS AREA ISN'T BEING DISTRIBUTED ANYWHERE FROM HERE! *]"},
      {"tabs stay in a towed line", "-\t150/9", TowReason::kPointBoss,
       "-\t150/9[* Point/Boss node information is irrelevant *]"},
      {"leading blank is not a comment", " ;x", TowReason::kNoNodeAddress,
       " ;X  [* THIS AREA ISN'T BEING DISTRIBUTED ANYWHERE FROM HERE! *]"},
  };
  FeedRules rules = ZoneOneRules();
  for (const Case& c : cases) {
    LineVerdict verdict = ExamineReportLine(c.line, rules);
    EXPECT_EQ(verdict.outcome, LineOutcome::kTowed) << c.description;
    EXPECT_EQ(verdict.reason, c.reason) << c.description;
    EXPECT_EQ(verdict.text, c.junk) << c.description;
  }
}

// The sender "250/12" has a slash of its own, so this fixes the order of the steps: the slash is
// looked for in the line as it was read, before the sender is added.
TEST(ExamineReportLineTest, IncludeSenderDoesNotRescueALineWithoutSlash) {
  FeedRules rules = ZoneOneRules();
  rules.include_sender = true;
  LineVerdict verdict = ExamineReportLine("7 LOCAL", rules);
  EXPECT_EQ(verdict.outcome, LineOutcome::kTowed);
  EXPECT_EQ(verdict.reason, TowReason::kNoNodeAddress);
}

TEST(ExamineReportLineTest, BuildsTheAreaRecordOfEachShape) {
  struct Case {
    const char* description;
    std::string line;
    AreaShape shape;
    std::string record;
    std::string zone = "1:";
    bool include_sender = false;
    std::string sender = "250/12";
  } cases[] = {
      {"path first", "C:\\MSGS\\FIDO FIDO 1:150/1 2 3", AreaShape::kPathFirst, "FIDO 150/1 150/2 150/3"},
      {"number and path", "12 D:\\ECHO\\TECH TECH 150/1 160/5 6", AreaShape::kNumberAndPath, "TECH 150/1 160/5 160/6"},
      {"four dog: E and ^1 are no nodes", "SYSOP E ^1 150/1 2", AreaShape::kFourDog, "SYSOP 150/1 150/2"},
      {"number only", "7 LOCAL 150/1", AreaShape::kNumberOnly, "LOCAL 150/1"},
      {"area name first is read as number only", "FIDO 150/1 150/2", AreaShape::kNumberOnly, "150/1 150/2"},
      {"upper-cased", "7 local 150/1", AreaShape::kNumberOnly, "LOCAL 150/1"},
      {"other zone kept whole, its net carried", "C:\\P AREA 2:150/1 3 1:160/1 5", AreaShape::kPathFirst,
       "AREA 2:150/1 2:150/3 160/1 160/5"},
      {"zone word itself skipped", "C:\\P AREA 1: 150/1", AreaShape::kPathFirst, "AREA 150/1"},
      {"hash stays a word of the line", "5 # 150/1", AreaShape::kNumberOnly, "# 150/1"},
      {"hash skipped as a node", "C:\\P ECHO # 150/1 # 2", AreaShape::kPathFirst, "ECHO 150/1 150/2"},
      {"tabs deleted, not blanks", "7\tLOCAL 150/1 160/2", AreaShape::kNumberOnly, "150/1 160/2"},
      {"tab joins area name and node", "7 LOCAL\t150/1 2", AreaShape::kNumberOnly, "LOCAL150/1 2"},
      {"bare node before any net stays bare", "7 B/X 2 160/3 4", AreaShape::kNumberOnly, "B/X 2 160/3 160/4"},
      {"net is up to the first slash", "7 A 150/1/2 3", AreaShape::kNumberOnly, "A 150/1/2 150/3"},
      {"runs of blanks part words", "  7   LOCAL    150/1   2  ", AreaShape::kNumberOnly, "LOCAL 150/1 150/2"},
      {"quotes and commas kept", "7 \"A,B\" 150/1", AreaShape::kNumberOnly, "\"A,B\" 150/1"},
      {"empty zone prefix matches nothing", "C:\\P FIDO 1:150/1 2", AreaShape::kPathFirst, "FIDO 1:150/1 1:150/2", ""},
      {"longer zone prefix never strips", "C:\\P FIDO 21: 21:150/1 2", AreaShape::kPathFirst, "FIDO 21:150/1 21:150/2",
       "21:"},
      {"sender appended", "7 FIDO 150/1", AreaShape::kNumberOnly, "FIDO 150/1 250/12", "1:", true},
      {"sender completes nothing", "SYSOP E ^1 160/1 2", AreaShape::kFourDog, "SYSOP 160/1 160/2 250/12", "1:", true},
      {"sender gives a line its only node", "C:/MSGS/ECHO ECHO", AreaShape::kPathFirst, "ECHO 250/12", "1:", true},
      {"sender appended before the tabs go", "7 FIDO 150/1", AreaShape::kNumberOnly, "FIDO 150/1 250/12", "1:", true,
       "250/\t12"},
  };
  for (const Case& c : cases) {
    FeedRules rules = ZoneOneRules();
    rules.zone_prefix = c.zone;
    rules.include_sender = c.include_sender;
    rules.sender_node = c.sender;
    LineVerdict verdict = ExamineReportLine(c.line, rules);
    EXPECT_EQ(verdict.outcome, LineOutcome::kRecord) << c.description;
    EXPECT_EQ(verdict.shape, c.shape) << c.description;
    EXPECT_EQ(verdict.text, c.record) << c.description;
  }
}

// The exclusion test as the EXCLUDE rule states it: each value in the
// control file's order, a plain substring search of the area name, an empty
// value skipped.
bool PlainSearch(std::string_view area_name, const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    if (!value.empty() && FindText(area_name, value) > 0) return true;
  }
  return false;
}

// Asks about every name three times over, in the table's order, backwards and
// in the order again, so that answers given from what was remembered are
// compared as well as those searched for.
void ExpectSameAsThePlainSearch(const std::string& description, const std::vector<std::string>& values,
                                const std::vector<std::string>& names) {
  ExcludedAreas excluded(values);
  std::vector<std::string> asked = names;
  asked.insert(asked.end(), names.rbegin(), names.rend());
  asked.insert(asked.end(), names.begin(), names.end());
  for (const std::string& name : asked) {
    EXPECT_EQ(excluded.Excludes(name), PlainSearch(name, values)) << description << ": area \"" << name << "\"";
  }
}

TEST(ExcludedAreasTest, AnswersAsThePlainSearchOfEveryValue) {
  const std::vector<std::string> names = {"LOCAL", "LOCALNET", "NETLOCAL", "LOCA", "L",       "",     "FIDO",
                                          "ABCD",  "XBCDX",    "AB",       "CD",   "NET",     "ECHO", "ECHOES",
                                          "A B",   "\xFF\x82", "\xFF",     "A\tB", "\"A,B\"", "AAAA"};
  const std::string long_name = std::string(ExcludedAreas::kLongestRemembered, 'X') + "LOCAL";
  struct Case {
    const char* description;
    std::vector<std::string> values;
  } cases[] = {
      {"no value", {}},
      {"one value", {"LOCAL"}},
      {"the same value twice", {"LOCAL", "LOCAL"}},
      {"a value many times among others", {"NET", "LOCAL", "NET", "NET", "FIDO", "NET"}},
      {"overlapping values", {"ABC", "BCD"}},
      {"one value inside another", {"LOCALNET", "NET"}},
      {"the shorter value first", {"NET", "LOCALNET"}},
      {"an empty value", {""}},
      {"an empty value beside others", {"", "FID", ""}},
      {"a value longer than every name", {"LOCALNETWORK"}},
      {"one letter", {"A"}},
      {"a blank in the value", {"A B"}},
      {"bytes above 127", {"\x82"}},
      {"a tab", {"\t"}},
      {"a double quote and a comma", {"\",", "\""}},
      {"a value repeating its letters", {"AA", "AAA"}},
      {"values that match no name", {"QQQ", "ZZZ", "XBCDXX"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> with_long = names;
    with_long.push_back(long_name);
    ExpectSameAsThePlainSearch(c.description, c.values, with_long);
  }
}

TEST(ExcludedAreasTest, ManyValuesAndNamesAnswerAsThePlainSearch) {
  // Names and values of two to six letters from an alphabet of three, so
  // that values overlap, repeat and lie inside each other; more names than
  // are remembered at once, asked in a random order.
  std::mt19937 random(24);
  const auto word = [&random](std::size_t shortest) {
    std::string text(shortest + random() % 5, ' ');
    for (char& c : text) c = static_cast<char>('A' + random() % 3);
    return text;
  };
  std::vector<std::string> values;
  for (int i = 0; i < 40; ++i) values.push_back(word(4));
  values.push_back("");
  values.push_back(values.front());
  // Few distinct short names, asked again and again, and more distinct
  // ones than are remembered.
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) names.push_back(word(2));
  for (std::size_t i = 0; i < ExcludedAreas::kMostRemembered + 3; ++i) names.push_back(word(2) + std::to_string(i));
  std::shuffle(names.begin(), names.end(), random);
  ExcludedAreas excluded(values);
  for (const std::string& name : names) {
    ASSERT_EQ(excluded.Excludes(name), PlainSearch(name, values)) << "area \"" << name << "\"";
  }
}

// A line that names no node distributes its area nowhere; as a record
// (the area name alone, or nothing) it would part the area's other lines
// into two rows of the reports.
TEST(ExamineReportLineTest, AnAreaLineThatNamesNoNodeMakesNoRecord) {
  struct Case {
    const char* description;
    std::string line;
    AreaShape shape;
    bool include_sender = false;
  } cases[] = {
      {"a path and an area", "C:/MSGS/ECHO ECHO", AreaShape::kPathFirst},
      {"a path alone", "C:/MSGS/ECHO", AreaShape::kPathFirst},
      {"one address only: it is the area number", "150/1", AreaShape::kNumberOnly},
      {"an area number and a name with a slash", "7 ECHO/X", AreaShape::kNumberOnly},
      {"two addresses: the second is the area name", "150/1 150/2", AreaShape::kNumberOnly},
      {"all node words skipped", "ECHO/X E ^1 # 1: E ^1", AreaShape::kFourDog},
      {"the zone word alone", "C:\\P/Q AREA 1:", AreaShape::kPathFirst},
      {"number and path without nodes", "12 D:/ECHO/TECH TECH", AreaShape::kNumberAndPath},
      {"the sender becomes the area name", "150/1", AreaShape::kNumberOnly, true},
  };
  for (const Case& c : cases) {
    FeedRules rules = ZoneOneRules();
    rules.include_sender = c.include_sender;
    rules.sender_node = "250/12";
    const LineVerdict verdict = ExamineReportLine(c.line, rules);
    EXPECT_EQ(verdict.outcome, LineOutcome::kNoNode) << c.description;
    EXPECT_EQ(verdict.shape, c.shape) << c.description;
  }
}

TEST(ExamineReportLineTest, ExclusionIsAPlainSubstringOfTheAreaName) {
  struct Case {
    const char* description;
    std::vector<std::string> excludes;
    std::string line;
    bool excluded;
    AreaShape shape = AreaShape::kNumberOnly;
    LineOutcome kept_as = LineOutcome::kRecord;  // when not excluded
  } cases[] = {
      {"exact name", {"LOCAL"}, "7 LOCAL 150/1", true},
      {"name holding the entry", {"LOCAL"}, "7 LOCALNET 150/1", true},
      {"entry inside the name", {"NET"}, "7 LOCALNET 150/1", true},
      {"other area kept", {"LOCAL"}, "7 FIDO 150/1", false},
      {"nodes are not looked at", {"150"}, "7 FIDO 150/1", false},
      {"path is not looked at", {"MSGS"}, "C:\\MSGS\\FIDO FIDO 150/1", false, AreaShape::kPathFirst},
      {"any entry of several, shape still told", {"XYZ", "FID"}, "C:\\P FIDO 150/1", true, AreaShape::kPathFirst},
      // An EXCLUDE line without a value names no area: it must not empty
      // the whole report.
      {"empty entry drops nothing", {""}, "7 FIDO 150/1", false},
      {"empty entry keeps an empty area name", {""}, "150/1", false, AreaShape::kNumberOnly, LineOutcome::kNoNode},
      {"empty entry beside a real one", {"", "FID"}, "7 FIDO 150/1", true},
      {"entry longer than the name", {"LOCALNETS"}, "7 LOCALNET 150/1", false},
  };
  for (const Case& c : cases) {
    FeedRules rules = ZoneOneRules();
    ExcludedAreas excluded(c.excludes);
    rules.excluded = &excluded;
    LineVerdict verdict = ExamineReportLine(c.line, rules);
    EXPECT_EQ(verdict.outcome, c.excluded ? LineOutcome::kExcluded : c.kept_as) << c.description;
    EXPECT_EQ(verdict.shape, c.shape) << c.description;
  }
}

// Lines are taken several bytes at a time; these put each byte, word end and
// mark at every place within such a group.
TEST(ExamineReportLineTest, EveryByteIsUpperCasedWhereverItStands) {
  // A line without "/" is towed as it was read, upper-cased: only a to z
  // change.
  std::string all_bytes;
  std::string folded;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // A slash would make this an area line, and the upper-cased text could no longer be read off
    // the towed line.
    if (c == '/') continue;
    all_bytes += c;
    // Where char is signed the bytes from 128 up are negative; they fall outside a to z and stay
    // as they are.
    folded += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // One to nine letters go in front, so each byte moves through nine neighbouring places. They
  // also keep the first byte a letter, so the line is not taken for a point line or a comment.
  for (std::size_t shift = 0; shift < 9; ++shift) {
    const LineVerdict verdict = ExamineReportLine(std::string(shift + 1, 'q') + all_bytes, ZoneOneRules());
    ASSERT_EQ(verdict.outcome, LineOutcome::kTowed) << shift;
    EXPECT_EQ(verdict.text,
              std::string(shift + 1, 'Q') + folded + "  [* THIS AREA ISN'T BEING DISTRIBUTED ANYWHERE FROM HERE! *]")
        << shift;
  }
}

// A word of one line with a slash is an area line, though one naming no
// node (its area name, word 2, is missing); without the slash it is towed.
TEST(ExamineReportLineTest, ASlashAnywhereMakesAnAreaLine) {
  for (std::size_t size = 2; size < 20; ++size) {
    EXPECT_EQ(ExamineReportLine(std::string(size, 'a'), ZoneOneRules()).outcome, LineOutcome::kTowed) << size;
    for (std::size_t at = 1; at < size; ++at) {
      std::string line(size, 'a');
      line[at] = '/';
      EXPECT_EQ(ExamineReportLine(line, ZoneOneRules()).outcome, LineOutcome::kNoNode) << size << " " << at;
    }
  }
}

// A tab is added and no blank is replaced, so deleting it gives back the first line and the record
// must stay the same, even when the tab splits a number such as 666666.
TEST(ExamineReportLineTest, ATabAnywhereIsDeleted) {
  const std::string line = "7 LOCAL 150/1 2 33 4444 55555 666666";
  const std::string record = "LOCAL 150/1 150/2 150/33 150/4444 150/55555 150/666666";
  // The last position is the end of the line, after the last digit, hence the <=.
  for (std::size_t at = 0; at <= line.size(); ++at) {
    std::string tabbed = line;
    tabbed.insert(at, "\t");
    const LineVerdict verdict = ExamineReportLine(tabbed, ZoneOneRules());
    ASSERT_EQ(verdict.outcome, LineOutcome::kRecord) << at;
    EXPECT_EQ(verdict.text, record) << at;
  }
}

// With size 2 the line is "7 AA 99/88 88" and the record "AA 99/88 99/88". Lengths up to 40 bytes
// make the words run over several groups, and the blanks in the tail must not add an empty node.
TEST(ExamineReportLineTest, WordsOfEveryLengthUpToTheLineEnd) {
  // Area names, nets and nodes of 1 to 40 bytes, the last word ending the
  // line or followed by blanks.
  for (std::size_t size = 1; size <= 40; ++size) {
    const std::string area(size, 'A');
    const std::string net(size, '9');
    const std::string node(size, '8');
    for (const std::string tail : {"", " ", "   "}) {
      const std::string line = "7 " + area + " " + net + "/" + node + " " + node + tail;
      const LineVerdict verdict = ExamineReportLine(line, ZoneOneRules());
      ASSERT_EQ(verdict.outcome, LineOutcome::kRecord) << size;
      EXPECT_EQ(verdict.text, area + " " + net + "/" + node + " " + net + "/" + node) << size;
    }
  }
}

// 150/1 and the bare nodes 2 to 100000 make a hundred thousand nodes, and the bare ones all depend
// on the net from the third word.
TEST(ExamineReportLineTest, LongLineIsReadInOnePass) {
  // A hundred thousand bare nodes of one net: the record holds them all.
  std::string line = "7 BIG 150/1";
  std::string expected = "BIG 150/1";
  for (int node = 2; node <= 100000; ++node) {
    line += " " + std::to_string(node);
    expected += " 150/" + std::to_string(node);
  }
  LineVerdict verdict = ExamineReportLine(line, ZoneOneRules());
  ASSERT_EQ(verdict.outcome, LineOutcome::kRecord);
  EXPECT_EQ(verdict.text, expected);

  // One examiner for long and short lines in turn, the long record taken
  // over as the feed phase does: each record is whole and alone.
  const FeedRules rules = ZoneOneRules();
  ReportLineExaminer examiner(rules);
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(examiner.Examine(line).text, expected) << round;
    // Moving the text out leaves the examiner's string in an unspecified state, so the next
    // Examine must build its result without relying on what was there. The second round repeats
    // this after a short line.
    const std::string taken = std::move(examiner.verdict_text());
    EXPECT_EQ(taken, expected) << round;
    EXPECT_EQ(examiner.Examine("7 SMALL 160/1 2").text, "SMALL 160/1 160/2") << round;
  }
}

TEST(ExamineReportLineTest, LongRecordsComeOutWholeWhateverTheOrderOfTheirWords) {
  // Long lines whose record grows faster than the line in one part and
  // slower (or not at all) in another, in either order: a long record is
  // built where its own line stands, and no node may be written over a
  // byte of the line not yet read. Each line is the head, then each piece
  // kTimes times as often as it says, which makes lines of hundreds of
  // kilobytes and records of megabytes; the record is built the same way.
  struct Piece {
    // The two texts belong together: what the piece adds to the line and what it must add to the
    // record, each with its leading blank. An empty record text stands for words that are dropped,
    // or for blanks alone.
    std::string line;
    std::string record;
    int times;
  };
  struct Case {
    const char* description;
    std::string head;
    std::string head_record;
    std::vector<Piece> pieces;
    bool include_sender = false;
  };
  // With 40000 for the piece " 2" this makes 200,000 repeats: 400,000 bytes of line that grow into
  // 1.2 million bytes of record.
  constexpr int kTimes = 5;
  // Makes the strongest growth in the table: each " 2" of 2 bytes becomes a blank, 40 digits and
  // "/2", which is 43 bytes.
  const std::string long_net(40, '9');
  // A string and not a literal, because joining on a literal would stop at the NUL and add
  // nothing.
  const std::string nul(1, '\0');
  // The pieces are chosen for how the record grows against the line. " 2" becomes " 150/2" and
  // grows, " 1:160/5" loses its zone and shrinks, and " # E ^1 1:" gives nothing. A later piece
  // takes the net that the one before it left, so " 3" after " 1:160/5" must be written as "
  // 160/3" in the table.
  const Case cases[] = {
      {"bare nodes first, full addresses later",
       "7 BIG 1:150/1",
       "BIG 150/1",
       {{" 2", " 150/2", 40000}, {" 1:160/5", " 160/5", 40000}}},
      {"full addresses first, bare nodes later",
       "7 BIG 1:150/1",
       "BIG 150/1",
       {{" 1:160/5", " 160/5", 20000}, {" 3", " 160/3", 40000}}},
      {"bare nodes, then words that are dropped",
       "7 BIG 1:150/1",
       "BIG 150/1",
       {{" 2", " 150/2", 40000}, {" # E ^1 1:", "", 20000}, {"     ", "", 20000}}},
      {"dropped words, then bare nodes",
       "7 BIG 1:150/1",
       "BIG 150/1",
       {{" # E ^1 1:", "", 20000}, {"   ", "", 10000}, {" 2", " 150/2", 40000}}},
      {"the record ends growing, then shrinking, then growing",
       "7 BIG 1:150/1",
       "BIG 150/1",
       {{" 2", " 150/2", 20000}, {" 1:160/5", " 160/5", 20000}, {" 3", " 160/3", 20000}}},
      {"a net changing at every other word", "7 BIG 150/1", "BIG 150/1", {{" 1:160/9 2 #", " 160/9 160/2", 20000}}},
      {"a long net given to bare nodes",
       "7 BIG 1:150/1",
       "BIG 150/1",
       {{" 1:" + long_net + "/1", " " + long_net + "/1", 1}, {" 2", " " + long_net + "/2", 30000}}},
      {"bare nodes with long numbers", "7 BIG 150/1", "BIG 150/1", {{" 123456789", " 150/123456789", 20000}}},
      {"tabs between and inside words",
       "7 BIG\t 1:150/1",
       "BIG 150/1",
       {{"\t 2\t", " 150/2", 30000}, {" 1\t2", " 150/12", 10000}}},
      {"NUL bytes as words and in them",
       "7 BIG 150/1",
       "BIG 150/1",
       {{" " + nul, " 150/" + nul, 30000},
        {" 16" + nul + "/" + nul + "2", " 16" + nul + "/" + nul + "2", 2000},
        {" 3", " 16" + nul + "/3", 20000}}},
      {"path first", "C:\\MSGS\\BIG BIG 1:150/1", "BIG 150/1", {{" 2", " 150/2", 40000}}},
      {"number and path", "7 C:\\MSGS\\BIG BIG 150/1", "BIG 150/1", {{" 2", " 150/2", 40000}}},
      {"four dog", "SYSOP E ^1 150/1", "SYSOP 150/1", {{" 2", " 150/2", 40000}}},
      {"in lower case, the sender added", "7 big 1:150/1", "BIG 150/1", {{" 2 x", " 150/2 150/X", 20000}}, true},
      {"a record shorter than its line",
       "7 BIG 1:150/1",
       "BIG 150/1",
       {{" 1:150/2", " 150/2", 40000}, {" # E", "", 20000}}},
  };
  for (const Case& c : cases) {
    FeedRules rules = ZoneOneRules();
    rules.include_sender = c.include_sender;
    std::string line = c.head;
    std::string expected = c.head_record;
    for (const Piece& piece : c.pieces) {
      for (int k = 0; k < piece.times * kTimes; ++k) {
        line += piece.line;
        expected += piece.record;
      }
    }
    // The sender comes once, at the very end, with its own net and not the net carried so far.
    if (c.include_sender) expected += " 250/12";
    // One examiner serves both rounds, so the second starts with whatever the first long line and
    // the short one left in it.
    ReportLineExaminer examiner(rules);
    for (int round = 0; round < 2; ++round) {
      // A line read in place, then one taken over, as the feed phase has
      // them; a short line after each must not see the long one.
      std::string taken = line;
      // ExamineTaking may change the string it is given, so it gets the copy and the line itself
      // stays whole. The verdict is a reference, so the checks on it come before the text is moved
      // out and the examiner is used again.
      const LineVerdict& verdict = round == 0 ? examiner.Examine(line) : examiner.ExamineTaking(taken);
      ASSERT_EQ(verdict.outcome, LineOutcome::kRecord) << c.description;
      // Reports the two sizes on failure, as printing texts of this length would bury the message.
      EXPECT_TRUE(verdict.text == expected) << c.description << ", round " << round << ": record of "
                                            << verdict.text.size() << " bytes, " << expected.size() << " expected";
      const std::string record = std::move(examiner.verdict_text());
      EXPECT_EQ(record.size(), expected.size()) << c.description;
      const std::string short_record = c.include_sender ? "SMALL 160/1 160/2 250/12" : "SMALL 160/1 160/2";
      EXPECT_EQ(examiner.Examine("7 SMALL 160/1 2").text, short_record) << c.description;
    }
  }
}

// The expected verdict comes from ExamineReportLine with the unchanged line. In the case with two
// tabs, "7 te\tch 150/1\t2" becomes "7 tech 150/12", so the record is "TECH 150/12 250/12".
TEST(ExamineReportLineTest, ALineTakenOverGetsTheVerdictOfItsCopy) {
  // The examiner works on a line taken over in place; the verdict must be
  // the one a copy of the line gets, and the next line must not see it.
  std::string long_line = "c:\\msgs\\big big\t 1:150/1";
  // Adds 4999 bare nodes, so the record needs far more room than the line gives, while the tab,
  // the path and the lower case near the start have to be dealt with as well.
  for (int node = 2; node <= 5000; ++node) long_line += " " + std::to_string(node);
  struct Case {
    const char* description;
    std::string line;
    bool include_sender;
  } cases[] = {
      {"an area line in lower case", "7 tech 1:150/1 2 3", false},
      {"a tab and the sender added", "7 te\tch 150/1\t2", true},
      {"a towed line", "; a comment", false},
      {"a blank line", "", false},
      {"a line shorter than a chunk", "a 1/2", false},
      {"a long line measured first", long_line, true},
  };
  for (const Case& c : cases) {
    FeedRules rules = ZoneOneRules();
    rules.include_sender = c.include_sender;
    const LineVerdict expected = ExamineReportLine(c.line, rules);
    ReportLineExaminer examiner(rules);
    std::string taken = c.line;
    const LineVerdict& verdict = examiner.ExamineTaking(taken);
    EXPECT_EQ(verdict.outcome, expected.outcome) << c.description;
    EXPECT_EQ(verdict.text, expected.text) << c.description;
    // The short line goes through the used examiner on one side and a separate call on the other,
    // so anything left over from the line taken before would make them differ.
    EXPECT_EQ(examiner.Examine("7 SMALL 160/1 2").text, ExamineReportLine("7 SMALL 160/1 2", rules).text)
        << c.description;
  }
}

}  // namespace
}  // namespace quorvane
