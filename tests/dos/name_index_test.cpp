// Finding a file by its DOS name: what the rule finds as the directory
// changes under the run, and what a lookup may cost (upper bounds on looks
// and listings, not the counts of one design).
#include "dos/name_index.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "fakes/memory_file_system.h"
#include "host/path.h"

namespace quorvane::testing {
namespace {

// The in-memory disk, counting the looks at names (status and opens) and
// the ones that found nothing.
class CountingDisk : public MemoryFileSystem {
 public:
  int looks = 0;
  int failed_looks = 0;
  int opens = 0;
  void Reset() {
    looks = failed_looks = opens = 0;
    ResetCounts();
  }
  std::optional<host::FileInfo> Stat(const std::string& path) override { return Counted(MemoryFileSystem::Stat(path)); }
  std::optional<host::FileInfo> StatLink(const std::string& path) override {
    return Counted(MemoryFileSystem::StatLink(path));
  }
  host::FileResult<std::unique_ptr<host::InputFile>> OpenForReading(const std::string& path) override {
    ++opens;
    host::FileResult<std::unique_ptr<host::InputFile>> opened = MemoryFileSystem::OpenForReading(path);
    ++looks;
    if (!opened.ok()) ++failed_looks;
    return opened;
  }

 private:
  std::optional<host::FileInfo> Counted(std::optional<host::FileInfo> info) {
    ++looks;
    if (!info) ++failed_looks;
    return info;
  }
};

class NameIndexTest : public ::testing::Test {
 protected:
  NameIndexTest() { disk.MakeDirectory("/hub"); }
  void Put(const std::string& name) { disk.WriteFile(host::JoinPath("/hub", name), name); }
  void Drop(const std::string& name) { ASSERT_TRUE(disk.Remove(host::JoinPath("/hub", name)).ok()) << name; }
  // The name on disk that a search for name finds; empty for none.
  std::string Found(const std::string& name) {
    const FoundFile found = files.Search(name);
    return found.found() ? std::string(host::LastPathComponent(found.path)) : "";
  }
  // The name on disk that opening name for reading opens; empty for none.
  std::string Opened(const std::string& name) {
    std::string host_path;
    try {
      (void)files.OpenInput(name, &host_path);
    } catch (const RunError&) {
      return "";
    }
    return std::string(host::LastPathComponent(host_path));
  }
  CountingDisk disk;
  DosFiles files{disk, "/hub"};
};

// The rule, on a directory as it stands: the name's own spelling first, then
// its other spellings in byte order, NAME matching NAME. too; wildcards take
// the first match in byte order, never a name beginning with a point.
TEST_F(NameIndexTest, TheRuleOnAStandingDirectory) {
  struct Case {
    const char* description;
    std::vector<std::string> present;
    std::string name;
    std::string found;
  } cases[] = {
      {"its own spelling", {"250-1.QVL", "250-1.qvl"}, "250-1.QVL", "250-1.QVL"},
      {"its own spelling, lower case", {"250-1.QVL", "250-1.qvl"}, "250-1.qvl", "250-1.qvl"},
      {"another spelling only", {"250-1.qvl"}, "250-1.QVL", "250-1.qvl"},
      {"two others: the first in byte order", {"250-1.qvl", "250-1.Qvl"}, "250-1.QVL", "250-1.Qvl"},
      {"NAME finds name.", {"readme."}, "README", "readme."},
      {"NAME. finds name", {"readme"}, "README.", "readme"},
      {"NAME and name. in byte order", {"readme.", "Readme"}, "README", "Readme"},
      {"an extension is part of the name", {"250-1.qvl"}, "250-1", ""},
      {"a point after the extension makes another name", {"250-1.qvl"}, "250-1.QVL.", ""},
      {"no such name", {"250-2.qvl"}, "250-1.QVL", ""},
      {"a directory is no file", {"250-1.qvl/inner"}, "250-1.QVL", ""},
      {"a directory passed for a file of another spelling", {"250-1.QVL/inner", "250-1.qvl"}, "250-1.QVL", "250-1.qvl"},
      {"a wildcard: the first match in byte order", {"250-2.qvl", "250-10.QVL", "CRUISE.CTL"}, "*.QVL", "250-10.QVL"},
      {"a wildcard skips hidden names", {".quorvane-x.QVL.1.tmp", "b.qvl"}, "*.QVL", "b.qvl"},
      {"a wildcard with no match", {"250-2.txt"}, "*.QVL", ""},
  };
  for (const Case& c : cases) {
    CountingDisk here;
    here.MakeDirectory("/hub");
    for (const std::string& name : c.present) here.WriteFile(host::JoinPath("/hub", name), "x");
    const DosFiles dos(here, "/hub");
    const FoundFile found = dos.Search(c.name);
    EXPECT_EQ(found.found() ? std::string(host::LastPathComponent(found.path)) : "", c.found) << c.description;
    // Asked again, with the directory's index made by the first lookup.
    const FoundFile again = dos.Search(c.name);
    EXPECT_EQ(again.found() ? std::string(host::LastPathComponent(again.path)) : "", c.found)
        << c.description << ", asked again";
  }
}

// The directory changes between lookups, as the mailer changes it while a
// run works: each later lookup finds the file as the directory holds it,
// with no clock and no stamp, because a miss, or a spelling that is gone,
// lists the directory again.
TEST(NameIndexChangeTest, LookupsFollowTheDirectory) {
  using Change = std::function<void(MemoryFileSystem&)>;
  auto put = [](std::string name) { return [name](MemoryFileSystem& disk) { disk.WriteFile("/hub/" + name, "x"); }; };
  auto drop = [](std::string name) {
    return [name](MemoryFileSystem& disk) { ASSERT_TRUE(disk.Remove("/hub/" + name).ok()) << name; };
  };
  auto both = [](Change first, Change second) {
    return [first, second](MemoryFileSystem& disk) {
      first(disk);
      second(disk);
    };
  };
  struct Case {
    const char* description;
    std::vector<std::string> present;
    Change change;
    std::string before;  // what 250-1.QVL opens before the change
    std::string after;
  } cases[] = {
      {"appears in its own spelling after a miss", {"250-2.qvl"}, put("250-1.QVL"), "", "250-1.QVL"},
      {"appears in another spelling after a miss", {"250-2.qvl"}, put("250-1.qvl"), "", "250-1.qvl"},
      {"goes", {"250-1.qvl"}, drop("250-1.qvl"), "250-1.qvl", ""},
      {"goes, another spelling stays", {"250-1.Qvl", "250-1.qvl"}, drop("250-1.Qvl"), "250-1.Qvl", "250-1.qvl"},
      {"replaced by another spelling",
       {"250-1.qvl"},
       both(drop("250-1.qvl"), put("250-1.qVl")),
       "250-1.qvl",
       "250-1.qVl"},
      {"its own spelling replaces another",
       {"250-1.qvl"},
       both(drop("250-1.qvl"), put("250-1.QVL")),
       "250-1.qvl",
       "250-1.QVL"},
      // The spelling found stays the answer while it is there: only a miss
      // lists the directory again.
      {"a second spelling beside the one found", {"250-1.qvl"}, put("250-1.Qvl"), "250-1.qvl", "250-1.qvl"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk;
    disk.MakeDirectory("/hub");
    for (const std::string& name : c.present) disk.WriteFile("/hub/" + name, "x");
    const DosFiles files(disk, "/hub");
    auto opened = [&] {
      std::string host_path;
      try {
        (void)files.OpenInput("250-1.QVL", &host_path);
      } catch (const RunError&) {
        return std::string();
      }
      return std::string(host::LastPathComponent(host_path));
    };
    // A miss first, so that the directory has an index before the change.
    EXPECT_FALSE(files.Search("NOT-THERE.QVL").found()) << c.description;
    EXPECT_EQ(opened(), c.before) << c.description;
    c.change(disk);
    EXPECT_EQ(opened(), c.after) << c.description;
    EXPECT_EQ(opened(), c.after) << c.description << ", opened again";
  }
}

// What a lookup may cost. A report file in its own spelling costs one open
// before its directory has an index; once it has one, a name the index holds
// in another spelling costs no failed look; a batch of lookups lists a
// directory at most once, however many names it misses.
TEST_F(NameIndexTest, CostContract) {
  for (int node = 1; node <= 200; ++node) Put("250-" + std::to_string(node) + ".QVL");
  disk.Reset();
  EXPECT_EQ(Opened("250-7.QVL"), "250-7.QVL");
  EXPECT_EQ(disk.looks, 1) << "one open, nothing else";
  EXPECT_EQ(disk.counts().listings, 0);

  // Report files in small letters, named in capitals by the control file.
  CountingDisk lower;
  lower.MakeDirectory("/hub");
  for (int node = 1; node <= 200; ++node) lower.WriteFile("/hub/250-" + std::to_string(node) + ".qvl", "x");
  const DosFiles hub(lower, "/hub");
  {
    const NameIndex::Batch batch = hub.StartBatch();
    for (int node = 1; node <= 200; ++node) {
      ASSERT_TRUE(hub.Search("250-" + std::to_string(node) + ".QVL").found()) << node;
    }
    for (int node = 201; node <= 300; ++node) {
      ASSERT_FALSE(hub.Search("250-" + std::to_string(node) + ".QVL").found()) << node;
    }
  }
  EXPECT_EQ(lower.counts().listings, 1) << "one listing for the whole batch, misses included";
  lower.Reset();
  {
    const NameIndex::Batch batch = hub.StartBatch();
    for (int node = 1; node <= 200; ++node) {
      std::string host_path;
      (void)hub.OpenInput("250-" + std::to_string(node) + ".QVL", &host_path);
    }
  }
  EXPECT_EQ(lower.failed_looks, 0) << "each opened under the spelling the index holds";
  EXPECT_EQ(lower.opens, 200);
  EXPECT_EQ(lower.counts().listings, 0) << "nothing missed, nothing listed";

  // Outside a batch each lookup is one of its own: a miss may list again.
  lower.Reset();
  EXPECT_FALSE(hub.Search("250-999.QVL").found());
  EXPECT_LE(lower.counts().listings, 1);
}

// What the run makes and removes keeps the index in step, and the
// directory's listing says which other spellings of a name stand beside it.
TEST_F(NameIndexTest, TheRunsOwnFilesAndOtherSpellings) {
  Put("250-1.qvl");
  Put("250-1.QVL");
  Put("250-2.qvl");
  // The names of the files that stand under a name's spellings, the one it
  // finds first; a directory whose names were all found as written is
  // listed for it.
  auto spellings = [&](const std::string& name) {
    std::vector<std::string> names;
    for (const FoundFile& found : files.SpellingsOf(name)) names.emplace_back(host::LastPathComponent(found.path));
    return names;
  };
  EXPECT_EQ(spellings("250-1.QVL"), (std::vector<std::string>{"250-1.QVL", "250-1.qvl"}));
  EXPECT_EQ(spellings("250-1.qvl"), (std::vector<std::string>{"250-1.qvl", "250-1.QVL"}));
  EXPECT_EQ(spellings("250-1.Qvl"), (std::vector<std::string>{"250-1.QVL", "250-1.qvl"})) << "neither exact";
  EXPECT_EQ(spellings("250-2.QVL"), std::vector<std::string>{"250-2.qvl"}) << "one spelling only";
  EXPECT_TRUE(spellings("250-3.QVL").empty()) << "none";
  disk.MakeDirectory("/hub/250-2.QVL");
  EXPECT_EQ(spellings("250-2.qvl"), std::vector<std::string>{"250-2.qvl"}) << "a directory is no report file";

  {
    const NameIndex::Batch batch = files.StartBatch();
    files.OpenOutput("JUNKYARD.QVL", false, nullptr)->Close();
    disk.Reset();
    EXPECT_EQ(Found("JUNKYARD.QVL"), "JUNKYARD.QVL") << "made by the run, known without a listing";
    EXPECT_EQ(disk.counts().listings, 0);
    files.DeleteFiles("JUNKYARD.QVL");
    EXPECT_EQ(Found("JUNKYARD.QVL"), "");
  }
}

}  // namespace
}  // namespace quorvane::testing
