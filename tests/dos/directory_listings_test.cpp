// A kept listing answers by a pass over its names when used once and by its
// index afterwards: both ways give the same names in the listing's order.
// Kept listings of a watched directory follow its changes; without a watch
// the directory's stamp decides.
#include "dos/directory_listings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/test_disk.h"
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

// The disk of a test of kept listings, on which every change of the
// directory's entries is as young as the one just made: the memory disk
// gives no settled stamp, as the real one does not for the first moments
// after a change, so that only a watch can keep a listing.
class KeptListingTest : public ::testing::TestWithParam<DiskKind> {
 protected:
  static std::unique_ptr<TestDisk> YoungDisk() {
    auto disk = std::make_unique<TestDisk>(GetParam());
    if (disk->memory() != nullptr) disk->memory()->UnsettleStamps();
    return disk;
  }
};

// What a listing made now gives.
std::vector<std::string> Now(TestDisk& disk, const std::string& relative = "") {
  return disk.file_system().ListDirectory(relative.empty() ? disk.path() : disk.PathOf(relative));
}

INSTANTIATE_TEST_SUITE_P(BothDisks, KeptListingTest, ::testing::Values(DiskKind::kReal, DiskKind::kMemory),
                         [](const ::testing::TestParamInfo<DiskKind>& info) { return DiskKindName(info.param); });

TEST_P(KeptListingTest, AWatchedListingTakesInEachChangeAtOnce) {
  struct Case {
    const char* description;
    std::function<void(host::FileSystem&, TestDisk&)> change;
  } cases[] = {
      {"the run's own file made",
       [](host::FileSystem& fs, TestDisk& disk) {
         host::FileResult<std::unique_ptr<host::OutputFile>> made =
             fs.CreateExclusive(disk.PathOf(".quorvane-250-1.358.1.tmp"), host::kReadWriteForAll);
         ASSERT_TRUE(made.ok() && made.value()->Close().ok());
       }},
      {"another's file made", [](host::FileSystem&, TestDisk& disk) { disk.Write("250-3.qvl", "x"); }},
      {"a file removed",
       [](host::FileSystem& fs, TestDisk& disk) { ASSERT_TRUE(fs.Remove(disk.PathOf("250-1.Qvl")).ok()); }},
      {"a file renamed in another case",
       [](host::FileSystem& fs, TestDisk& disk) {
         ASSERT_TRUE(fs.Rename(disk.PathOf("250-2.qvl"), disk.PathOf("250-2.QVL")).ok());
       }},
      {"a name added in the exact spelling of another's",
       [](host::FileSystem&, TestDisk& disk) { disk.Write("250-1.QVL", "x"); }},
      {"names that sort first and last",
       [](host::FileSystem&, TestDisk& disk) {
         disk.Write("\xE9.qvl", "x");
         disk.Write("!", "x");
         disk.Write("250-10.qvl", "x");
       }},
      {"a file renamed in from below and one made there and removed",
       [](host::FileSystem& fs, TestDisk& disk) {
         ASSERT_TRUE(fs.Rename(disk.PathOf("sub/x"), disk.PathOf("x")).ok());
         disk.Write("y", "x");
         ASSERT_TRUE(fs.Remove(disk.PathOf("y")).ok());
       }},
      {"a file removed and made again",
       [](host::FileSystem& fs, TestDisk& disk) {
         ASSERT_TRUE(fs.Remove(disk.PathOf("250-1.Qvl")).ok());
         disk.Write("250-1.Qvl", "x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const std::unique_ptr<TestDisk> young = YoungDisk();
    TestDisk& disk = *young;
    disk.Write("250-1.Qvl", "x");
    disk.Write("250-2.qvl", "x");
    disk.Write("sub/x", "x");
    DirectoryListings listings(disk.file_system());
    const DirectoryListings::Listed first = listings.Of(disk.path(), false);
    ASSERT_FALSE(first.kept);
    c.change(disk.file_system(), disk);
    // Looked up at once, the stamp young.
    const DirectoryListings::Listed valid = listings.Valid(disk.path());
    ASSERT_NE(valid.listing, nullptr);
    EXPECT_TRUE(valid.kept);
    EXPECT_EQ(valid.listing->names(), Now(disk));
    EXPECT_EQ(first.listing->names().size(), 3U) << "a listing handed out stays as it was";
    const DirectoryListings::Listed again = listings.Of(disk.path(), false);
    EXPECT_TRUE(again.kept);
    EXPECT_EQ(again.listing, valid.listing) << "nothing changed since";
    EXPECT_TRUE(listings.Of(disk.path(), true).listing != valid.listing) << "listed anew when asked";
  }
}

// The path names another directory: neither the watch nor the stamp of the
// one listed says anything about it.
TEST_P(KeptListingTest, AnotherDirectoryAtThePathIsListed) {
  struct Case {
    const char* description;
    const char* moved;  // renamed away, with the listed directory in it or as it
  } cases[] = {
      {"the directory itself renamed away", "a/hub"},
      {"the directory above it renamed away", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const std::string moved_to = std::string(c.moved) + "-old";
    const std::unique_ptr<TestDisk> young = YoungDisk();
    TestDisk& disk = *young;
    host::FileSystem& fs = disk.file_system();
    disk.Write("a/hub/250-1.qvl", "x");
    DirectoryListings listings(fs);
    ASSERT_EQ(listings.Of(disk.PathOf("a/hub"), false).listing->names(), std::vector<std::string>{"250-1.qvl"});
    ASSERT_TRUE(fs.Rename(disk.PathOf(c.moved), disk.PathOf(moved_to)).ok());
    disk.Write("a/hub/250-2.qvl", "x");
    EXPECT_EQ(listings.Valid(disk.PathOf("a/hub")).listing, nullptr);
    const DirectoryListings::Listed listed = listings.Of(disk.PathOf("a/hub"), false);
    EXPECT_FALSE(listed.kept);
    EXPECT_EQ(listed.listing->names(), std::vector<std::string>{"250-2.qvl"});
    disk.Write("a/hub/250-3.qvl", "x");
    EXPECT_EQ(listings.Valid(disk.PathOf("a/hub")).listing->names(), Now(disk, "a/hub")) << "watched in its turn";
  }
}

// Only a real directory's descriptors can leak; the memory disk counts its
// watches.
int OpenDescriptors() {
  return static_cast<int>(
      std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
}

int OpenWatches(TestDisk& disk) { return disk.memory() != nullptr ? disk.memory()->OpenWatches() : OpenDescriptors(); }

TEST_P(KeptListingTest, AWatchIsClosedWithItsListing) {
  const std::unique_ptr<TestDisk> young = YoungDisk();
  TestDisk& disk = *young;
  constexpr int kDirectories = 40;
  for (int i = 0; i < kDirectories; ++i) disk.Write("d" + std::to_string(i) + "/f", "x");
  const int before = OpenWatches(disk);
  {
    DirectoryListings listings(disk.file_system());
    for (int i = 0; i < kDirectories; ++i) {
      const std::string directory = disk.PathOf("d" + std::to_string(i));
      ASSERT_NE(listings.Of(directory, false).listing, nullptr);
      ASSERT_NE(listings.Of(directory, true).listing, nullptr) << "listed anew with the same watch";
      disk.Write("d" + std::to_string(i) + "/g", "x");
      ASSERT_TRUE(listings.Valid(directory).kept);
    }
    // The listings of a few directories are kept: the others' watches are
    // closed with them.
    EXPECT_GT(OpenWatches(disk), before);
    EXPECT_LT(OpenWatches(disk), before + kDirectories / 2);
  }
  EXPECT_EQ(OpenWatches(disk), before);
}

// Without a watch the stamp alone keeps a listing, as it would with none to
// be had: a change, or a stamp not settled, has the directory listed anew.
// A watch that overflowed is let go, and the next listing is watched anew.
TEST(KeptListingFallbackTest, WithoutAWatchTheStampDecides) {
  struct Case {
    const char* description;
    bool refused;  // no watch given, else the one given overflows after the first listing
    bool settled;  // stamps
    bool kept_after_listed_anew;
  } cases[] = {
      {"no watch to be had", true, true, true},
      {"no watch to be had, unsettled", true, false, false},
      {"the watch overflowed", false, true, true},
      {"the watch overflowed, unsettled", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    MemoryFileSystem memory;
    memory.UnsettleStamps(!c.settled);
    memory.WriteFile("/hub/250-1.qvl", "x");
    if (c.refused) memory.RefuseWatches();
    DirectoryListings listings(memory);
    ASSERT_FALSE(listings.Of("/hub", false).kept);
    if (!c.refused) memory.OverflowWatches();
    if (c.settled) {
      EXPECT_TRUE(listings.Of("/hub", false).kept) << "unchanged, as the stamp shows";
    }
    memory.WriteFile("/hub/250-2.qvl", "x");
    EXPECT_EQ(listings.Valid("/hub").listing, nullptr) << "changed";
    const DirectoryListings::Listed listed = listings.Of("/hub", false);
    EXPECT_FALSE(listed.kept);
    EXPECT_EQ(listed.listing->names(), memory.ListDirectory("/hub"));
    memory.WriteFile("/hub/250-3.qvl", "x");
    EXPECT_EQ(listings.Of("/hub", false).kept, !c.refused) << "changed again";
    EXPECT_EQ(listings.Of("/hub", false).kept, c.kept_after_listed_anew) << "unchanged since";
  }
}

// A caller that skips a directory still changing answers names from a
// listing and then asks whether it is still current: it gets one only where
// a settled stamp or a watch can tell, and StillCurrent says no once the
// directory changes again.
TEST(KeptListingFallbackTest, AnUnstampedDirectoryIsSkippedOnlyWithoutAWatch) {
  struct Case {
    const char* description;
    bool watched;
    bool settled;
    bool listed;  // whether the skipping caller gets a listing
  } cases[] = {
      {"watched, still changing", true, false, true},
      {"watched, settled", true, true, true},
      {"no watch, still changing", false, false, false},
      {"no watch, settled", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    MemoryFileSystem memory;
    if (!c.watched) memory.RefuseWatches();
    memory.WriteFile("/hub/250-1.qvl", "x");
    DirectoryListings listings(memory);
    ASSERT_NE(listings.Of("/hub", false).listing, nullptr);
    memory.UnsettleStamps(!c.settled);
    memory.WriteFile("/hub/250-2.qvl", "x");
    const DirectoryListings::Listed listed = listings.Of("/hub", false, DirectoryListings::Unstamped::kSkip);
    ASSERT_EQ(listed.listing != nullptr, c.listed);
    if (!c.listed) continue;
    EXPECT_EQ(listed.listing->names(), memory.ListDirectory("/hub"));
    EXPECT_TRUE(listings.StillCurrent("/hub", listed.listing)) << "nothing changed since";
    memory.WriteFile("/hub/250-3.qvl", "x");
    EXPECT_FALSE(listings.StillCurrent("/hub", listed.listing)) << "a name added since";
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
