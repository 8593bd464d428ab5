// The junkyard entries, line by line and byte by byte.
#include "control/junkyard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/junkyard_lines.h"

namespace quorvane {
namespace {

// Compares what the junkyard functions return, or fill into lines passed to them, with texts
// written out by hand. The banner and the missing-file entry take theirs from the shared
// expectation header, the other entries from literals in a table. The last test fills the same
// vectors twice, a long address before a short one, to show that reuse leaves neither old
// characters nor surplus lines.
TEST(JunkyardTest, BannerLinesHaveTheirExactWidthsAndTexts) {
  const std::vector<std::string> expected = testing::ExpectedJunkyardBanner();
  const std::vector<std::string> banner = JunkyardBanner();
  // Stops the test on a differing count, since the loops below index both vectors by position.
  ASSERT_EQ(banner.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(banner[i], expected[i]) << "banner line " << i + 1;
  // A second check that does not lean on the hand-built lines: a miscounted blank in them would
  // show here. Index 1 is left out because the version line is 46 wide, not 61.
  for (std::size_t i : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) EXPECT_EQ(banner[i].size(), 61u) << "banner line " << i + 1;
}

// The inputs pin what must pass through unchanged: the two blanks after FROBNICATE, the mixed case
// of the origin line, and an empty line that still takes a line of its own. Towed text gets its
// reason appended directly, except that LOCAL has two blanks before the bracket and a blank line
// is replaced by a whole sentence.
TEST(JunkyardTest, EntriesHaveTheirExactLines) {
  // The byte is written as an escape so that the expectation does not depend on the encoding of
  // this source.
  const std::string rule(55, '\xCD');
  struct Case {
    const char* description;
    std::vector<std::string> actual;
    // Functions that return a single string are wrapped in a one-element list, so one comparison
    // serves them all and also catches a missing or extra line.
    std::vector<std::string> expected;
  } cases[] = {
      {"missing-file entry", MissingFileEntry("250-99.QVL"), testing::ExpectedMissingFileEntry("250-99.QVL")},
      {"unrecognised-line entry on line 12",
       UnrecognisedLineEntry("FROBNICATE  ", 12),
       {
           "As I was cruising thru your control file, I came across this:",
           "FROBNICATE  ",
           "on line #12",
           "and had no idea what the heck you wanted me to do so it was",
           "tossed here on the scrap heap!",
           "     ",
       }},
      {"unrecognised blank line",
       UnrecognisedLineEntry("", 3),
       {
           "As I was cruising thru your control file, I came across this:",
           "",
           "on line #3",
           "and had no idea what the heck you wanted me to do so it was",
           "tossed here on the scrap heap!",
           "     ",
       }},
      {"stop line", {StopLine()}, {"You must have at least one .QVL in the control file. Processing terminated."}},
      {"section header", SectionHeader("250/12"), {" ", rule, "Lines towed to the junkyard from 250/12's file", rule}},
      {"origin note keeps the case",
       OriginNote(" * Origin: Hub (1:250/12)!"),
       {" *** Naturally, the Origin Line ***", " * Origin: Hub (1:250/12)!"}},
      {"towed point line",
       {TowedLine("-POINT 250/12.1", TowReason::kPointBoss)},
       {"-POINT 250/12.1[* Point/Boss node information is irrelevant *]"}},
      {"towed comment line",
       {TowedLine(";ECHOES", TowReason::kComment)},
       {";ECHOES[* Comment information isn't necessary *]"}},
      {"towed blank line", {TowedLine("", TowReason::kBlankLine)}, {"*** A BLANK LINE OF ALL THINGS!!! JEEZ! ***"}},
      {"towed undistributed area",
       {TowedLine("LOCAL", TowReason::kNoNodeAddress)},
       {"LOCAL  [* THIS AREA ISN'T BEING DISTRIBUTED ANYWHERE FROM HERE! *]"}},
      {"AREAS.BBS shape",
       ShapeNote(AreaShape::kPathFirst, "250/12"),
       {"[* Assuming an standard AREAS.BBS format file was sent from 250/12 *]", "[* and contained just a path *]"}},
      {"FOUR DOG shape",
       ShapeNote(AreaShape::kFourDog, "250/12"),
       {"[* Assuming an FOUR DOG format file was sent from 250/12 *]", "[* and contained just an area name *]"}},
      {"ECHO.CTL number and path",
       ShapeNote(AreaShape::kNumberAndPath, "250/12"),
       {"[* Assuming an ECHO.CTL format file was sent from 250/12 *]",
        "[* and contained both an area number and a path name  *]"}},
      {"ECHO.CTL number only",
       ShapeNote(AreaShape::kNumberOnly, "250/12"),
       {"[* Assuming an ECHO.CTL format file was sent from 250/12 *]", "[* and contained just an area number *]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.description;
}

// A run fills the same lines for every report file: what the last sender
// left in them, longer or more, never shows through.
TEST(JunkyardTest, LinesFilledAgainHoldOnlyTheNewSender) {
  const std::string rule(55, '\xCD');
  // Starts with more and longer lines than a header needs: nine of 120 characters against four, so
  // both the count and each length have to shrink.
  std::vector<std::string> lines(9, std::string(120, '?'));
  FillSectionHeader("2:5020/1000.1", lines);
  FillSectionHeader("250/12", lines);
  EXPECT_EQ(lines, (std::vector<std::string>{" ", rule, "Lines towed to the junkyard from 250/12's file", rule}));

  // The same for the note, where five lines must come down to two. The first fill also uses
  // another shape, whose second line is longer than the one expected at the end.
  std::vector<std::string> note(5, std::string(120, '?'));
  FillShapeNote(AreaShape::kNumberAndPath, "2:5020/1000.1", note);
  FillShapeNote(AreaShape::kPathFirst, "250/12", note);
  EXPECT_EQ(note, (std::vector<std::string>{"[* Assuming an standard AREAS.BBS format file was sent from 250/12 *]",
                                            "[* and contained just a path *]"}));
}

}  // namespace
}  // namespace quorvane
