// Which command tails ask for the usage or the version, and what the usage
// says.
#include "driver/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dos/environment.h"
#include "util/dos_error.h"

namespace quorvane {
namespace {

// Sends argument lists through BuildCommandTail and then AnswerToCommandTail, and expects the
// whole usage text, the whole version text or no answer. The other two tests read UsageText()
// itself, one for its exit code lines and two names it must mention, one for line width and line
// ends. No state is shared, so the tests can run in any order.
TEST(UsageTest, OnlyASingleExactOptionAsks) {
  enum class Answer { kNone, kUsage, kVersion };
  struct Case {
    const char* description;
    std::vector<const char*> arguments;
    Answer answer;
  } cases[] = {
      {"--help", {"--help"}, Answer::kUsage},
      {"-h", {"-h"}, Answer::kUsage},
      {"the DOS spelling", {"/?"}, Answer::kUsage},
      {"--version", {"--version"}, Answer::kVersion},
      {"-V", {"-V"}, Answer::kVersion},
      {"no argument: CRUISE.CTL", {}, Answer::kNone},
      {"a control file", {"WEEKLY.CTL"}, Answer::kNone},
      {"a path to a file named --help", {"./--help"}, Answer::kNone},
      {"a blank of its own in front", {" --help"}, Answer::kNone},
      {"a blank after", {"--help "}, Answer::kNone},
      {"another argument after", {"--help", "x"}, Answer::kNone},
      {"another argument before", {"x", "--help"}, Answer::kNone},
      {"the option twice", {"-h", "-h"}, Answer::kNone},
      {"other letter case", {"--HELP"}, Answer::kNone},
      {"-v is not -V", {"-v"}, Answer::kNone},
      {"an abbreviation", {"--hel"}, Answer::kNone},
      {"a DOS switch of another letter", {"/H"}, Answer::kNone},
      {"an empty argument", {""}, Answer::kNone},
  };
  for (const Case& c : cases) {
    // An empty list leaves argc at 1, while the list holding one empty string gives argc 2;
    // neither may ask for anything.
    std::vector<const char*> argv = {"quorvane"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const std::string tail = BuildCommandTail(static_cast<int>(argv.size()), argv.data());
    const std::optional<std::string> answer = AnswerToCommandTail(tail);
    switch (c.answer) {
      case Answer::kNone:
        EXPECT_FALSE(answer.has_value()) << c.description;
        break;
      case Answer::kUsage:
        // An optional without a value is unequal to any string, so a missing answer fails here
        // too.
        EXPECT_EQ(answer, UsageText()) << c.description;
        break;
      case Answer::kVersion:
        EXPECT_EQ(answer, VersionText()) << c.description;
        break;
    }
  }
}

TEST(UsageTest, ListsEveryExitCodeOnALineOfItsOwn) {
  const std::string usage = UsageText();
  EXPECT_NE(usage.find("\n   0  the run reached its end and did all it was asked"), std::string::npos);
  EXPECT_NE(usage.find("\n   1  the run reached its end without doing all it was asked"), std::string::npos);
  for (DosError error : kDosErrors) {
    const std::string code = std::to_string(DosErrorExitCode(error));
    // Codes stand flush right in four columns: 4 gets three blanks in front, 12 gets two. The line
    // feed at the end lets nothing follow the name.
    const std::string line = std::string(4 - code.size(), ' ') + code + "  " + std::string(DosErrorName(error)) + "\n";
    EXPECT_NE(usage.find("\n" + line), std::string::npos) << line;
  }
  EXPECT_NE(usage.find("man quorvane"), std::string::npos) << "names the manual";
  EXPECT_NE(usage.find("CRUISE.CTL"), std::string::npos);
}

TEST(UsageTest, FitsAnEightyColumnTerminal) {
  std::istringstream lines(UsageText());
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    EXPECT_LE(line.size(), 79u) << "line " << number << ": " << line;
    EXPECT_EQ(line.find_first_of("\t\r"), std::string::npos) << "line " << number;
  }
  // getline drops line ends and also returns a last line that has none, so the loop above can't
  // tell whether the text ends in a line feed.
  EXPECT_EQ(UsageText().back(), '\n');
}

}  // namespace
}  // namespace quorvane
