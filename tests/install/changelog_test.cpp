// CHANGELOG.md in the form of Keep a Changelog, and packaging/changelog (the
// Debian package's) naming the same releases on the same days, newest
// first, the newest being this build's release.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "util/product.h"

namespace quorvane {
namespace {

// Reads two release histories line by line into lists of Release and compares them. Both parsers
// report a broken line as a non-fatal failure and carry on, so one run can show several faults,
// and they return the releases they could still read. Dates become YYYY-MM-DD text on both sides,
// so plain string comparison settles order and equality. The tests at the end parse afresh and
// share no results, so a malformed line fails each test that reads its file.
const std::string kSourceDirectory = QUORVANE_SOURCE_DIR;

// A file that cannot be opened fails the test but still yields an empty list, so callers must cope
// with no lines. getline strips only the LF, so a CR stays at the end of its line for the caller
// to find.
std::vector<std::string> FileLines(const std::string& relative) {
  std::ifstream in(kSourceDirectory + "/" + relative);
  EXPECT_TRUE(in) << relative << " is missing";
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Release {
  std::string version;
  std::string date;  // YYYY-MM-DD
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month is checked before it indexes kDays. 29 February 2024 passes as 28 + 1, while 29
// February 2100 does not.
bool IsCalendarDate(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  return day <= kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// 0 for Sunday (Sakamoto's rule).
int DayOfWeek(int year, int month, int day) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day only shifts the dates
  // after it. 1 January 2024 gives 2023 + 505 - 20 + 5 + 0 + 1 = 2514, and 2514 % 7 = 1, a Monday.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// A section's entries are at most this long, the "- " not counted.
constexpr std::size_t kLongestEntry = 160;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such as
// C3 A9 counts once.
std::size_t CodePoints(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

// The releases of CHANGELOG.md, newest first, with a failure for each line
// that breaks the form: "# Changelog", a preamble, "## [Unreleased]", then
// "## [VERSION] - YYYY-MM-DD" for each release, newest first; under each
// the sections Added, Changed, Fixed and Security as needed, in that order,
// each holding one-line entries "- ..." and nothing else.
std::vector<Release> KeepAChangelogReleases() {
  static const std::regex kRelease(R"(## \[([0-9][A-Za-z0-9.+~]*)\] - ([0-9]{4})-([0-9]{2})-([0-9]{2}))");
  static const std::vector<std::string> kSections = {"Added", "Changed", "Fixed", "Security"};
  const std::vector<std::string> lines = FileLines("CHANGELOG.md");
  std::vector<Release> releases;
  EXPECT_FALSE(lines.empty());
  // The failure above does not end the function, and lines[0] must not be read from an empty list.
  if (lines.empty()) return releases;
  EXPECT_EQ(lines[0], "# Changelog");

  bool unreleased_seen = false;
  std::size_t next_section = 0;  // the first of kSections still allowed
  std::string section;           // the section entries go to; empty outside one
  bool section_has_entries = false;
  std::set<std::string> versions;
  // Called at each new heading and once after the last line, because only then is it known that a
  // section got no entries. The number it reports is that of the closing line, not of the
  // section's own heading.
  const auto close_section = [&](std::size_t number) {
    if (!section.empty()) {
      EXPECT_TRUE(section_has_entries) << "line " << number << ": ### " << section << " is empty";
    }
    section.clear();
    section_has_entries = false;
  };
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t number = i + 1;
    EXPECT_TRUE(line.find('\r') == std::string::npos && line.find('\t') == std::string::npos)
        << "line " << number << " holds a CR or a tab";
    // "### " does not match this prefix, since its third character is not a blank; the section
    // branch below takes it.
    if (line.rfind("## ", 0) == 0) {
      close_section(number);
      // Each release may start again from Added.
      next_section = 0;
      std::smatch match;
      if (line == "## [Unreleased]") {
        EXPECT_FALSE(unreleased_seen) << "line " << number << ": a second [Unreleased]";
        EXPECT_TRUE(releases.empty()) << "line " << number << ": [Unreleased] comes before every release";
        unreleased_seen = true;
      } else if (std::regex_match(line, match, kRelease)) {
        EXPECT_TRUE(unreleased_seen) << "line " << number << ": a release before [Unreleased]";
        const int year = std::stoi(match[2]);
        const int month = std::stoi(match[3]);
        const int day = std::stoi(match[4]);
        EXPECT_TRUE(IsCalendarDate(year, month, day)) << "line " << number << ": no such day";
        // The regex fixes the digits of each part, so the joined date keeps its leading zeros and
        // sorts as text in calendar order.
        const Release release{match[1],
                              std::string(match[2]) + "-" + std::string(match[3]) + "-" + std::string(match[4])};
        EXPECT_TRUE(versions.insert(release.version).second)
            << "line " << number << ": " << release.version << " a second time";
        // Equal dates pass: two releases may share a day.
        if (!releases.empty()) {
          EXPECT_LE(release.date, releases.back().date) << "line " << number << ": not newest first";
        }
        releases.push_back(release);
      } else {
        ADD_FAILURE() << "line " << number << " is neither [Unreleased] nor [VERSION] - YYYY-MM-DD: " << line;
      }
      continue;
    }
    if (line.rfind("### ", 0) == 0) {
      close_section(number);
      EXPECT_TRUE(unreleased_seen) << "line " << number << ": a section before [Unreleased]";
      const std::string name = line.substr(4);
      // The search starts after the last section accepted, which enforces order and uniqueness
      // together. After Changed, next_section is 2, so a later Added or second Changed is not
      // found. The section then stays empty, and entries below it are reported as well.
      std::size_t k = next_section;
      while (k < kSections.size() && kSections[k] != name) ++k;
      if (k == kSections.size()) {
        ADD_FAILURE() << "line " << number << ": ### " << name
                      << " is not Added, Changed, Fixed or Security, in that order, each once";
      } else {
        next_section = k + 1;
        section = name;
      }
      continue;
    }
    EXPECT_NE(line.rfind('#', 0), 0u) << "line " << number << ": a heading of another level: " << line;
    if (line.empty()) continue;
    // Must come before the section test, or the preamble's text would count as standing outside a
    // section.
    if (!unreleased_seen) continue;  // the preamble
    if (section.empty()) {
      ADD_FAILURE() << "line " << number << " stands outside a section: " << line;
      continue;
    }
    // A wrapped entry fails here, as its second line does not start with "- ".
    if (line.rfind("- ", 0) != 0) {
      ADD_FAILURE() << "line " << number << " is no entry of its own (one line each): " << line;
      continue;
    }
    section_has_entries = true;
    EXPECT_LE(CodePoints(line.substr(2)), kLongestEntry) << "line " << number << " is too long: " << line;
  }
  // No heading follows the last section, so it is closed here.
  close_section(lines.size());
  EXPECT_TRUE(unreleased_seen) << "no [Unreleased]";
  return releases;
}

// The releases of packaging/changelog in Debian's form, newest first: the
// version of each entry's first line and the day of its trailer line.
std::vector<Release> DebianReleases() {
  static const std::regex kHead(R"(quorvane \(([^) ]+)\) [a-z-]+; urgency=[a-z]+)");
  static const std::regex kTrailer(
      R"( -- [^<>]+ <[^<>@]+@[^<>]+>  (Mon|Tue|Wed|Thu|Fri|Sat|Sun), ([0-9]{2}) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ([0-9]{4}) [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4})");
  static const std::vector<std::string> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Sunday first, to match what DayOfWeek returns.
  static const std::vector<std::string> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::vector<Release> releases;
  bool in_entry = false;
  const std::vector<std::string> lines = FileLines("packaging/changelog");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t number = i + 1;
    std::smatch match;
    if (!in_entry) {
      if (line.empty()) continue;
      if (!std::regex_match(line, match, kHead)) {
        ADD_FAILURE() << "packaging/changelog line " << number << " should open an entry: " << line;
        continue;
      }
      // The date stays empty until the trailer is read. If the trailer is malformed it remains so,
      // and the comparison with CHANGELOG.md fails too.
      releases.push_back({match[1], ""});
      in_entry = true;
      continue;
    }
    // Inside an entry, anything but the trailer must be blank or indented by two blanks. A new
    // head line met before the trailer is therefore reported as not indented.
    if (line.rfind(" -- ", 0) != 0) {
      EXPECT_TRUE(line.empty() || line.rfind("  ", 0) == 0)
          << "packaging/changelog line " << number << " is not indented: " << line;
      continue;
    }
    // Cleared before the trailer is checked, so a malformed one does not make the next entry read
    // as part of this one.
    in_entry = false;
    if (!std::regex_match(line, match, kTrailer)) {
      ADD_FAILURE() << "packaging/changelog line " << number << " is no trailer line: " << line;
      continue;
    }
    const int day = std::stoi(match[2]);
    // The loop needs no bound, because kTrailer admits only the twelve names in kMonths.
    int month = 1;
    while (kMonths[month - 1] != match[3]) ++month;
    const int year = std::stoi(match[4]);
    EXPECT_TRUE(IsCalendarDate(year, month, day)) << "packaging/changelog line " << number << ": no such day";
    EXPECT_EQ(kWeekdays[DayOfWeek(year, month, day)], match[1])
        << "packaging/changelog line " << number << ": the wrong day of the week";
    // The day keeps the two digits it was matched with, and only the month needs padding: "05 Mar
    // 2024" becomes "2024-03-05".
    releases.back().date =
        std::string(match[4]) + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" + std::string(match[2]);
  }
  EXPECT_FALSE(in_entry) << "packaging/changelog: the last entry has no trailer line";
  return releases;
}

// The form is checked inside the parser, whose failures count against this test.
TEST(ChangelogTest, ChangelogFollowsKeepAChangelog) {
  const std::vector<Release> releases = KeepAChangelogReleases();
  EXPECT_FALSE(releases.empty()) << "CHANGELOG.md names no release";
}

// The sizes must agree before the loop, which indexes both lists by the same position.
TEST(ChangelogTest, DebianChangelogNamesTheSameReleasesOnTheSameDays) {
  const std::vector<Release> markdown = KeepAChangelogReleases();
  const std::vector<Release> debian = DebianReleases();
  ASSERT_EQ(markdown.size(), debian.size()) << "CHANGELOG.md and packaging/changelog name different releases";
  for (std::size_t i = 0; i < markdown.size(); ++i) {
    EXPECT_EQ(debian[i].version, markdown[i].version) << "release " << i + 1 << ", newest first";
    EXPECT_EQ(debian[i].date, markdown[i].date) << markdown[i].version;
  }
}

// kRelease here is not the regex of that name, which is local to KeepAChangelogReleases.
TEST(ChangelogTest, NewestReleaseIsThisBuilds) {
  const std::vector<Release> releases = KeepAChangelogReleases();
  ASSERT_FALSE(releases.empty());
  EXPECT_EQ(releases.front().version, kRelease) << "cut the release in CHANGELOG.md, or bump it in CMakeLists.txt";
}

}  // namespace
}  // namespace quorvane
