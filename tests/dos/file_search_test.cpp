// Looking files up by pattern and name: each answer of the directory search
// as its value.
#include "dos/file_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "host/path.h"

namespace quorvane::testing {
namespace {

TEST(FileSearchTest, EachAnswerOfTheSearch) {
  ScratchDirectory scratch;
  scratch.Write("250-12.qvl", "ECHO 250/12\r\n");
  scratch.Write("IN/260-5.QVL", "");
  scratch.MakeDirectory("SUB.QVL");
  DosFiles files(scratch.path());
  struct Case {
    const char* description;
    const char* pattern;
    FileSearch search;
    const char* name;  // of the file found
  } cases[] = {
      {"a name in another letter case", "250-12.QVL", FileSearch::kFound, "250-12.qvl"},
      {"a pattern", "*.QVL", FileSearch::kFound, "250-12.qvl"},
      {"in a directory", "IN\\260-5.QVL", FileSearch::kFound, "260-5.QVL"},
      {"a name with a blank is another name", "250-12.QVL ", FileSearch::kNoMatch, ""},
      {"no such file", "250-13.QVL", FileSearch::kNoMatch, ""},
      {"a directory is no ordinary file", "SUB.QVL", FileSearch::kNoMatch, ""},
      {"no such directory", "NODIR\\250-13.QVL", FileSearch::kNoDirectory, ""},
      {"another drive", "D:250-12.QVL", FileSearch::kNoDirectory, ""},
      {"ending in a backslash", "IN\\", FileSearch::kNoFile, ""},
      {"empty", "", FileSearch::kNoFile, ""},
  };
  for (const Case& c : cases) {
    const FoundFile found = FindFile(files, c.pattern);
    EXPECT_EQ(found.search, c.search) << c.description;
    EXPECT_EQ(MatchFile(files, c.pattern), c.search) << c.description << ": the search without its entry";
    if (c.search == FileSearch::kFound) {
      EXPECT_EQ(found.entry.name, c.name) << c.description;
      EXPECT_EQ(found.entry.size, std::string(c.name) == "250-12.qvl" ? 13u : 0u) << c.description;
    }
  }
  EXPECT_TRUE(FileExists(files, "250-12.QVL"));
  EXPECT_TRUE(FileExists(files, "SUB.QVL")) << "a directory exists too";
  EXPECT_FALSE(FileExists(files, "250-13.QVL"));
  EXPECT_FALSE(FileExists(files, ""));
}

// A search for the times alone finds what the full search finds and gives
// the same entry but for the attribute, which it never asks the host about.
TEST(FileSearchTest, TimesAloneLeaveTheAttributeUnasked) {
  MemoryFileSystem memory;
  memory.MakeDirectory("/hub");
  memory.WriteFile("/hub/250-12.qvl", "ECHO 250/12\r\n");
  memory.SetModified("/hub/250-12.qvl", DosDateTime{.year = 1991, .month = 2, .day = 3, .hour = 4, .minute = 5});
  memory.SetPermissions("/hub/250-12.qvl", 0444);
  const DosFiles files(memory, "/hub");
  const FoundFile full = FindFile(files, "250-12.QVL");
  ASSERT_EQ(full.search, FileSearch::kFound);
  EXPECT_EQ(full.entry.attribute, 0x21) << "read-only, archive";
  memory.ResetCounts();
  const FoundFile times = FindFileTimes(files, "250-12.QVL");
  ASSERT_EQ(times.search, FileSearch::kFound);
  EXPECT_EQ(memory.counts().writable_checks, 0);
  EXPECT_EQ(times.entry.attribute, 0);
  DirectoryEntry expected = full.entry;
  expected.attribute = 0;
  EXPECT_EQ(times.entry.Bytes(), expected.Bytes());
  EXPECT_EQ(times.entry.time_text, "04:05");
  EXPECT_EQ(times.entry.date_text, "02/03/91");
  EXPECT_EQ(FindFileTimes(files, "250-13.QVL").search, FileSearch::kNoMatch);
}

// The times of many files at once are what each search by itself gives:
// exact names first, other letter cases, links, directories and missing
// names, names with a directory or a pattern; one listing serves the plain
// names while the directory stays unchanged.
TEST(FileSearchTest, TimesOfManyFilesAreThoseOfEachSearch) {
  MemoryFileSystem memory;
  memory.MakeDirectory("/hub/IN");
  memory.WriteFile("/hub/250-1.QVL", "exact");
  memory.WriteFile("/hub/250-1.qvl", "other case");
  memory.WriteFile("/hub/250-2.Qvl", "x");
  memory.WriteFile("/hub/250-2.qvl", "xx");
  memory.MakeDirectory("/hub/250-3.QVL");
  memory.WriteFile("/hub/250-3.qvl", "behind a directory");
  memory.WriteFile("/hub/IN/260-1.qvl", "in a directory");
  memory.WriteFile("/hub/ab.", "no extension");
  memory.WriteFile("/hub/.HIDDEN", "");
  // Files of different times side by side, and of the same time apart.
  memory.SetModified("/hub/250-2.Qvl", MakeDateTime(2003, 1, 5, 7, 8));
  memory.SetModified("/hub/250-3.qvl", MakeDateTime(1999, 12, 31, 23, 59));
  memory.SetModified("/hub/ab.", MakeDateTime(2003, 1, 5, 7, 8));
  const DosFiles files(memory, "/hub");
  const std::vector<std::string> names = {"250-1.QVL", "250-2.QVL", "250-3.QVL", "250-4.QVL",   "IN\\260-1.QVL",
                                          "*.QVL",     "AB",        ".HIDDEN",   "C:250-2.qvl", "250-1.QVL"};
  memory.ResetCounts();
  const std::vector<FoundFile> found = FindFilesTimes(files, names);
  EXPECT_EQ(memory.counts().listings, 2) << "the hub's and IN's";
  ASSERT_EQ(found.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const FoundFile alone = FindFileTimes(files, names[i]);
    EXPECT_EQ(found[i].search, alone.search) << names[i];
    EXPECT_EQ(found[i].entry.Bytes(), alone.entry.Bytes()) << names[i];
    if (found[i].search == FileSearch::kFound) {
      const std::optional<host::FileInfo> info =
          memory.Stat("/hub/" + std::string(names[i].starts_with("IN") ? "IN/" : "") + found[i].entry.name);
      ASSERT_TRUE(info) << names[i];
      EXPECT_EQ(found[i].identity, info->identity) << names[i] << ": which file was found";
    }
  }
  EXPECT_EQ(found[1].entry.date_text + " " + found[1].entry.time_text, "01/05/03 07:08");
  EXPECT_EQ(found[2].entry.date_text + " " + found[2].entry.time_text, "12/31/99 23:59");
  EXPECT_EQ(found[0].entry.name, "250-1.QVL");
  EXPECT_EQ(found[1].entry.name, "250-2.Qvl");
  EXPECT_EQ(found[2].entry.name, "250-3.qvl");
  EXPECT_EQ(found[3].search, FileSearch::kNoMatch);
  EXPECT_EQ(found[6].entry.name, "ab.");
  EXPECT_EQ(found[7].search, FileSearch::kNoMatch) << "hidden";
}

// A host whose stamp moves with every look at the directory: no listing is
// ever shown valid after the names were looked up, and each name is searched
// by itself, with the same answers.
class RestlessStampFileSystem : public MemoryFileSystem {
 public:
  std::optional<host::DirectoryStamp> SettledStamp(const std::string& path) override {
    std::optional<host::DirectoryStamp> stamp = MemoryFileSystem::SettledStamp(path);
    if (stamp) stamp->marks[1] = ++looks_;
    return stamp;
  }

 private:
  int looks_ = 0;
};

TEST(FileSearchTest, TimesOfManyFilesInAChangingDirectory) {
  RestlessStampFileSystem memory;
  memory.MakeDirectory("/hub");
  memory.WriteFile("/hub/250-1.qvl", "x");
  memory.WriteFile("/hub/250-2.QVL", "xx");
  const DosFiles files(memory, "/hub");
  const std::vector<FoundFile> found = FindFilesTimes(files, {"250-1.QVL", "250-2.QVL", "250-3.QVL"});
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].entry.name, "250-1.qvl");
  EXPECT_EQ(found[1].entry.name, "250-2.QVL");
  EXPECT_EQ(found[2].search, FileSearch::kNoMatch);
}

// A host that counts the looks at files, and can take a file away the
// moment after the directory is listed (as another process might).
class LookCountingFileSystem : public MemoryFileSystem {
 public:
  // Looks at the files in the hub, not at the hub itself (its stamp); the
  // twin's StatLink looks through its Stat, which is not counted again.
  std::optional<host::FileInfo> Stat(const std::string& path) override {
    if (InHub(path) && !in_stat_link_) ++stats;
    return MemoryFileSystem::Stat(path);
  }
  std::optional<host::FileInfo> StatLink(const std::string& path) override {
    if (InHub(path)) ++link_stats;
    in_stat_link_ = true;
    std::optional<host::FileInfo> info = MemoryFileSystem::StatLink(path);
    in_stat_link_ = false;
    return info;
  }
  // Listings are taken with the kinds of the names.
  host::ListedNames ListDirectoryWithKinds(const std::string& path) override {
    host::ListedNames listed = MemoryFileSystem::ListDirectoryWithKinds(path);
    if (!gone_after_listing.empty()) {
      EXPECT_TRUE(Remove(std::exchange(gone_after_listing, std::string())).ok());
    }
    return listed;
  }
  int stats = 0;
  int link_stats = 0;
  // A path in the hub, as the host joins it.
  static bool InHub(const std::string& path) { return path.starts_with(host::JoinPath("/hub", "")); }
  std::string gone_after_listing;

 private:
  bool in_stat_link_ = false;
};

// The times of many report files in another letter case than the control
// file's cost one listing and one look at each file found, with the answers
// each search by itself gives (the exact spelling first, then the listing's
// order over a name with and without a point at its end).
TEST(FileSearchTest, TimesOfManyFilesCostOneLookEach) {
  LookCountingFileSystem memory;
  memory.MakeDirectory("/hub");
  for (int node = 1; node <= 5; ++node) memory.WriteFile("/hub/250-" + std::to_string(node) + ".qvl", "x");
  memory.WriteFile("/hub/250-6.QVL", "exact");
  memory.WriteFile("/hub/ab", "no point");
  memory.WriteFile("/hub/AB.", "a point, first in bytewise order");
  memory.SetModified("/hub/250-3.qvl", MakeDateTime(2003, 1, 5, 7, 8));
  const DosFiles files(memory, "/hub");
  const std::vector<std::string> names = {"250-1.QVL", "250-2.QVL", "250-3.QVL", "250-4.QVL",
                                          "250-5.QVL", "250-6.QVL", "250-7.QVL", "AB"};
  memory.ResetCounts();
  std::vector<std::string> spellings;
  const std::vector<FileTime> times = files.FindFilesModified(names, &spellings);
  EXPECT_EQ(memory.counts().listings, 1);
  EXPECT_EQ(memory.link_stats, 7) << "one look at each file found, none for a name that has none";
  EXPECT_EQ(memory.stats, 0);
  ASSERT_EQ(times.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string alone_spelling;
    const FileTime alone = files.FindFileModified(names[i], &alone_spelling);
    EXPECT_EQ(times[i].code, alone.code) << names[i];
    EXPECT_EQ(spellings[i], alone_spelling) << names[i];
    EXPECT_EQ(times[i].info.modified, alone.info.modified) << names[i];
    EXPECT_EQ(times[i].info.identity, alone.info.identity) << names[i];
  }
  EXPECT_EQ(spellings[2], "250-3.qvl");
  EXPECT_EQ(spellings[5], "250-6.QVL");
  EXPECT_FALSE(times[6].found());
  EXPECT_EQ(spellings[7], "AB.");
}

// A report file taken away after the listing that names it is found by no
// name: the answers come from the names searched by themselves.
TEST(FileSearchTest, AFileGoneAfterTheListingIsNotFound) {
  LookCountingFileSystem memory;
  memory.MakeDirectory("/hub");
  for (int node = 1; node <= 3; ++node) memory.WriteFile("/hub/250-" + std::to_string(node) + ".qvl", "x");
  memory.gone_after_listing = "/hub/250-2.qvl";
  const DosFiles files(memory, "/hub");
  const std::vector<FoundFile> found = FindFilesTimes(files, {"250-1.QVL", "250-2.QVL", "250-3.QVL"});
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].entry.name, "250-1.qvl");
  EXPECT_EQ(found[1].search, FileSearch::kNoMatch);
  EXPECT_EQ(found[2].entry.name, "250-3.qvl");
}

}  // namespace
}  // namespace quorvane::testing
