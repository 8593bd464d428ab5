// The manual pages: groff renders them without a single warning, and the
// quorvane page lists every exit code, every cause a log's last line gives
// and every control-file keyword the program knows, taken from the
// program's own tables.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "control/control_file.h"
#include "driver/check.h"
#include "fakes/fakes.h"
#include "outbound/child_process.h"
#include "util/dos_error.h"
#include "util/product.h"
#include "util/run_log.h"

namespace quorvane::testing {
namespace {

// Checks the manual pages both by running groff over them and by parsing their source. For the
// parsing, PageLines reads a page, Section cuts out what stands under one heading, and Tags maps
// each entry's first word to the line after it, which the tests compare with the program's tables.
// A missing page or heading is recorded as a failure without stopping the test, and the empty
// result travels on to the later checks.
const std::string kManDirectory = QUORVANE_MAN_DIR;

std::vector<std::string> PageLines(const std::string& page) {
  std::ifstream in(kManDirectory + "/" + page);
  EXPECT_TRUE(in) << kManDirectory << "/" << page << " is missing";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of one section: after its .SH line, up to the next .SH.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& heading) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.rfind(".SH", 0) == 0) {
      if (inside) break;
      // The heading may stand bare or in quotes, but must otherwise match to the last character: a
      // trailing blank would hide the section.
      inside = line == ".SH " + heading || line == ".SH \"" + heading + "\"";
      continue;
    }
    if (inside) section.push_back(line);
  }
  EXPECT_FALSE(section.empty()) << "no section " << heading;
  return section;
}

// The first word of each .TP tag: ".BI \"ZONE \" zone" gives ZONE, with
// the line after the tag (the start of its text).
std::map<std::string, std::string> Tags(const std::vector<std::string>& section) {
  std::map<std::string, std::string> tags;
  // The bound keeps section[i + 1] in range, so a .TP on the last line, which has no tag, is
  // passed over.
  for (std::size_t i = 0; i + 1 < section.size(); ++i) {
    if (section[i] != ".TP") continue;
    std::string tag = section[i + 1];
    const std::size_t macro_end = tag.find(' ');
    // For .BI "ZONE " zone this drops the macro, the next step the opening quote, and the cut at
    // the first blank or quote leaves ZONE. A plain tag such as 0 comes through unchanged.
    if (tag[0] == '.' && macro_end != std::string::npos) tag = tag.substr(macro_end + 1);
    if (!tag.empty() && tag[0] == '"') tag = tag.substr(1);
    tag = tag.substr(0, tag.find_first_of(" \""));
    // A repeated tag overwrites the earlier one, so a count of 1 in the tests means present, not
    // unique.
    tags[tag] = i + 2 < section.size() ? section[i + 2] : "";
  }
  return tags;
}

TEST(ManPageTest, GroffRendersBothPagesWithoutAWarning) {
  const std::string groff = FindTool("groff");
  ASSERT_FALSE(groff.empty()) << "groff is not installed: this test needs it (apt-get install groff-base)";
  ScratchDirectory scratch;
  for (const std::string page : {"quorvane.1", "qvcmd.1"}) {
    const std::string output = scratch.PathOf(page + ".out");
    // With -z groff leaves out the formatted page and -ww turns on all its warnings. Warnings
    // alone do not change its exit status, so the output must be compared as well.
    const pid_t child =
        StartProcess({groff, "-man", "-Tutf8", "-ww", "-z", kManDirectory + "/" + page}, scratch.path(), output);
    EXPECT_EQ(WaitForProcess(child, 60), 0) << page;
    EXPECT_EQ(scratch.Read(page + ".out"), "") << page << ": groff's warnings";
  }
}

TEST(ManPageTest, PagesCarryTheRelease) {
  for (const std::string page : {"quorvane.1", "qvcmd.1"}) {
    const std::vector<std::string> lines = PageLines(page);
    std::string title;
    for (const std::string& line : lines) {
      if (line.rfind(".TH ", 0) == 0) title = line;
    }
    EXPECT_NE(title.find(std::string("\"Quorvane ") + kRelease + "\""), std::string::npos) << page << ": " << title;
  }
}

TEST(ManPageTest, EveryKeywordOfTheControlFileHasItsEntry) {
  const std::map<std::string, std::string> tags = Tags(Section(PageLines("quorvane.1"), "CONTROL FILE"));
  std::set<std::string> keywords;
  for (const ControlKeywordSpelling& spelling : kControlKeywords) {
    keywords.insert(std::string(spelling.word));
    EXPECT_EQ(tags.count(std::string(spelling.word)), 1u) << spelling.word << " has no entry";
  }
  // The other direction: an entry left behind after its keyword has gone from the table fails
  // here.
  for (const auto& [tag, text] : tags) {
    EXPECT_EQ(keywords.count(tag), 1u) << tag << " is in the manual but is no keyword";
  }
}

TEST(ManPageTest, EveryWordOfTheCheckHasItsEntry) {
  std::set<std::string> tags;
  for (const auto& [tag, text] : Tags(Section(PageLines("quorvane.1"), "CHECK"))) {
    tags.insert(tag.ends_with(':') ? tag.substr(0, tag.size() - 1) : tag);
  }
  std::set<std::string> words;
  for (const std::string_view word : kCheckLineWords) words.insert(std::string(word));
  EXPECT_EQ(tags, words);
}

TEST(ManPageTest, EveryExitCodeHasItsEntry) {
  const std::map<std::string, std::string> tags = Tags(Section(PageLines("quorvane.1"), "EXIT STATUS"));
  EXPECT_EQ(tags.count(std::to_string(kCompleteRunExitCode)), 1u) << "the code of a run that did all it was asked";
  EXPECT_EQ(tags.count(std::to_string(kIncompleteRunExitCode)), 1u) << "the code of a run without attach or archive";
  for (DosError error : kDosErrors) {
    const std::string code = std::to_string(DosErrorExitCode(error));
    const std::string name(DosErrorName(error));
    // This has to stop the test on failure, because tags.at below throws for a code that is not in
    // the map.
    ASSERT_EQ(tags.count(code), 1u) << code << " (" << name << ") has no entry";
    EXPECT_EQ(tags.at(code).rfind(name, 0), 0u) << code << " is explained as \"" << tags.at(code) << "\", not " << name;
  }
}

// The causes that a scheduled run's last log line gives are the program's
// table, each as the tag of an entry of its own, in the table's order.
TEST(ManPageTest, EveryExitCauseHasItsEntry) {
  const std::vector<std::string> section = Section(PageLines("quorvane.1"), "LOG");
  std::vector<std::string> listed;
  for (std::size_t i = 0; i + 1 < section.size(); ++i) {
    if (section[i] == ".TP" && section[i + 1].rfind(".B ", 0) == 0) listed.push_back(section[i + 1].substr(3));
  }
  std::vector<std::string> causes;
  for (const ExitCauseText& entry : kExitCauses) causes.emplace_back(entry.text);
  EXPECT_EQ(listed, causes);
}

}  // namespace
}  // namespace quorvane::testing
