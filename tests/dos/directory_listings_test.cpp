// A kept listing answers by a pass over its names when used once and by its
// index afterwards: both ways give the same names in the listing's order.
#include "dos/directory_listings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/strings.h"

namespace quorvane::testing {
namespace {

TEST(DirectoryListingTest, AnswersAlikeBeforeAndAfterItsIndexIsMade) {
  // Sorted bytewise, as a listing is.
  const DirectoryListing listing({"1000-1.QVL", "1000-1.qvl", "1000-10.qvl", "ABC.", "Abc", "README", "a.B", "abc",
                                  "abc.", "zz\xE9.qvl"});
  struct Case {
    std::vector<std::string> folded;
    std::vector<std::string_view> names;
  };
  const std::vector<Case> cases = {
      {{"1000-1.QVL"}, {"1000-1.QVL", "1000-1.qvl"}},
      {{"ABC"}, {"Abc", "abc"}},
      {{"ABC", "ABC."}, {"ABC.", "Abc", "abc", "abc."}},
      {{"A.B"}, {"a.B"}},
      {{"ZZ\xE9.QVL"}, {"zz\xE9.qvl"}},
      {{"1000-2.QVL"}, {}},
      {{"1000-1"}, {}},
  };
  // The first round is the pass over the names; the others use the index.
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.folded.front() + " in round " + std::to_string(round));
      EXPECT_EQ(listing.FoldedTo(c.folded), c.names);
      const std::optional<std::string_view> first = listing.FirstFolded(c.folded.front());
      const std::vector<std::string_view> of_first = listing.FoldedTo({c.folded.front()});
      EXPECT_EQ(first, of_first.empty() ? std::nullopt : std::optional<std::string_view>(of_first.front()));
    }
    for (const std::string_view name : {"1000-1.qvl", "1000-1.QVL", "abc.", "ABC.", "README"}) {
      EXPECT_TRUE(listing.Has(name)) << name;
    }
    for (const std::string_view name : {"1000-1.Qvl", "ABC", "readme", "a.b", "", "zz"}) {
      EXPECT_FALSE(listing.Has(name)) << name;
    }
  }
}


// The index groups names as EqualIgnoringCase does, byte by byte: only a to
// z fold, never the bytes beside them nor those with the high bit set, in
// names shorter and longer than eight bytes and across their eighth byte.
TEST(DirectoryListingTest, IndexFoldsOnlyTheLettersAToZ) {
  std::vector<std::string> names = {"`",         "@",         "[",          "{",          "a",
                                    "A",         "z",         "Z",          "\xE1",       "\xC1",
                                    "\x81",      "\xFA\xDA",  "abcdefgh",   "ABCDEFGH",   "abcdefghi",
                                    "ABCDEFGHI", "abcdefgh\xE9", "ABCDEFGH\xC9", "ABCDEFGH\xE9", "report-file-name-x.qvl",
                                    "REPORT-FILE-NAME-X.QVL", "report-file-name-y.qvl", "Report-File-NamE-X.qvl"};
  std::sort(names.begin(), names.end());
  const DirectoryListing listing(names);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& wanted : names) {
      SCOPED_TRACE(wanted + " in round " + std::to_string(round));
      std::vector<std::string_view> expected;
      for (const std::string& name : names) {
        if (EqualIgnoringCase(name, wanted)) expected.emplace_back(name);
      }
      EXPECT_EQ(listing.FoldedTo({wanted}), expected);
      std::vector<std::string_view> visited;
      EXPECT_FALSE(listing.AnyFolded(wanted, [&](std::size_t place) {
        visited.emplace_back(listing.names()[place]);
        return false;
      }));
      EXPECT_EQ(visited, expected);
    }
  }
}

}  // namespace
}  // namespace quorvane::testing
