// Looking up many report-file names at once (MatchFiles): the answers are
// those of each name searched by itself, whatever the directory does while
// they are found, and plain names in a settled directory cost no look each.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/file_search.h"
#include "fakes/fakes.h"
#include "fakes/memory_file_system.h"
#include "fakes/test_disk.h"
#include "host/path.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quorvane::testing {
namespace {

// A file system that hands every call to another one, counting the looks
// at files, the listings and the stamps, and that acts as another process
// at a chosen moment: just before the next listing, or at the stamp taken
// after the answers (the second stamp from when it was armed).
class MeddlingFileSystem : public host::FileSystem {
 public:
  explicit MeddlingFileSystem(host::FileSystem& inner) : inner_(inner) {}

  enum class Moment { kBeforeListing, kAfterAnswers };
  void Arm(Moment moment, std::function<void()> change) {
    moment_ = moment;
    change_ = std::move(change);
    stamps_since_armed_ = 0;
  }
  bool changed() const { return !change_; }
  // The directory gives no kinds, as some file systems do not.
  void HideKinds() { hide_kinds_ = true; }
  // No stamp ever settles.
  void NeverSettle() { never_settles_ = true; }

  int looks = 0;
  int listings = 0;

  std::optional<host::FileInfo> Stat(const std::string& path) override {
    ++looks;
    return inner_.Stat(path);
  }
  std::optional<host::FileInfo> StatLink(const std::string& path) override {
    ++looks;
    return inner_.StatLink(path);
  }
  host::ListedNames ListDirectoryWithKinds(const std::string& path) override {
    if (moment_ == Moment::kBeforeListing) Meddle();
    ++listings;
    host::ListedNames listed = inner_.ListDirectoryWithKinds(path);
    if (hide_kinds_) listed.kinds.assign(listed.names.size(), std::nullopt);
    return listed;
  }
  std::optional<host::DirectoryStamp> SettledStamp(const std::string& path) override {
    if (moment_ == Moment::kAfterAnswers && ++stamps_since_armed_ == 2) Meddle();
    if (never_settles_) return std::nullopt;
    return inner_.SettledStamp(path);
  }

  bool Writable(const std::string& path) override { return inner_.Writable(path); }
  std::string StoredName(const std::string& path) override { return inner_.StoredName(path); }
  std::vector<std::string> ListDirectory(const std::string& path) override {
    return std::move(ListDirectoryWithKinds(path).names);
  }
  DosDateTime LocalTime(std::int64_t seconds) override { return inner_.LocalTime(seconds); }
  std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
  host::FileResult<std::unique_ptr<host::InputFile>> OpenForReading(const std::string& path) override {
    return inner_.OpenForReading(path);
  }
  host::FileResult<std::unique_ptr<host::OutputFile>> CreateOrTruncate(const std::string& path) override {
    return inner_.CreateOrTruncate(path);
  }
  host::FileResult<std::unique_ptr<host::OutputFile>> CreateOrOverwrite(const std::string& path) override {
    return inner_.CreateOrOverwrite(path);
  }
  host::FileResult<std::unique_ptr<host::OutputFile>> CreateExclusive(const std::string& path,
                                                                      std::uint32_t permissions) override {
    return inner_.CreateExclusive(path, permissions);
  }
  host::FileResult<std::unique_ptr<host::UpdateFile>> OpenForUpdate(const std::string& path, host::UpdateOpen how,
                                                                    std::uint32_t permissions) override {
    return inner_.OpenForUpdate(path, how, permissions);
  }
  host::FileStatus Rename(const std::string& from, const std::string& to) override { return inner_.Rename(from, to); }
  host::FileStatus Remove(const std::string& path) override { return inner_.Remove(path); }
  host::FileStatus Link(const std::string& existing, const std::string& new_name) override {
    return inner_.Link(existing, new_name);
  }
  host::FileStatus SyncDirectory(const std::string& path) override { return inner_.SyncDirectory(path); }
  host::FileResult<std::string> FinalTarget(const std::string& path) override { return inner_.FinalTarget(path); }

 private:
  void Meddle() {
    if (!change_) return;
    const std::function<void()> change = std::move(change_);
    change_ = nullptr;
    change();
  }

  host::FileSystem& inner_;
  Moment moment_ = Moment::kBeforeListing;
  std::function<void()> change_;
  int stamps_since_armed_ = 0;
  bool hide_kinds_ = false;
  bool never_settles_ = false;
};

std::vector<std::string_view> Views(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}

// Each name searched by itself, as the control file's lines were looked up
// one by one.
std::vector<FileSearch> EachAlone(const DosFiles& files, const std::vector<std::string>& names) {
  std::vector<FileSearch> searches;
  for (const std::string& name : names) searches.push_back(MatchFile(files, name));
  return searches;
}

// Report files 1000-1.qvl to 1000-<count>.qvl, and the names that ask for
// them in capitals.
std::vector<std::string> WriteReportFiles(TestDisk& disk, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    disk.Write("1000-" + std::to_string(i) + ".qvl", "x");
    names.push_back("1000-" + std::to_string(i) + ".QVL");
  }
  return names;
}

class MatchFilesTest : public ::testing::TestWithParam<DiskKind> {};

INSTANTIATE_TEST_SUITE_P(Disks, MatchFilesTest, ::testing::Values(DiskKind::kMemory, DiskKind::kReal),
                         [](const auto& info) { return DiskKindName(info.param); });

// Every kind of name a control file line can hold, among many plain ones:
// the answers of the names searched alone.
TEST_P(MatchFilesTest, AnswersAreThoseOfEachNameAlone) {
  TestDisk disk(GetParam());
  std::vector<std::string> names = WriteReportFiles(disk, 200);
  disk.Write("ab.", "no extension");
  disk.Write(".hidden", "x");
  disk.Write("IN/260-5.QVL", "in another directory");
  disk.MakeDirectory("SUB.QVL");
  disk.MakeDirectory("250-9.QVL");  // a directory of a report file's name
  disk.Write("250-9.qvl", "and a file of it in other letters");
  if (MemoryFileSystem* memory = disk.memory()) memory->MakeSpecial(disk.PathOf("FIFO.QVL"));
  names.insert(names.begin() + 100, {"AB", "AB.", ".HIDDEN", "IN\\260-5.QVL", "in/260-5.qvl", "*.QVL", "IN\\*.*",
                                     "NONE\\1000-1.QVL", "SUB.QVL", "250-9.QVL", "FIFO.QVL", "1000-999.QVL", "",
                                     "1000-1.QVL\\", "C:1000-2.QVL", "1000-3.QVL ", "\\1000-4.QVL", "IN"});
  ASSERT_TRUE(disk.WaitForSettledStamp());
  MeddlingFileSystem meddling(disk.file_system());
  const DosFiles files(meddling, disk.path());
  const std::vector<FileSearch> together = MatchFiles(files, Views(names));
  EXPECT_EQ(meddling.listings, 3) << "the hub's once for all its plain names, IN's for the names in it";
  // The 200 report files cost no look: only the names between them (in
  // another directory, patterns, the odd ones) cost what they cost alone.
  if (disk.memory() != nullptr) {
    EXPECT_LT(meddling.looks, 50);
  }
  const std::vector<FileSearch> alone = EachAlone(DosFiles(disk.file_system(), disk.path()), names);
  ASSERT_EQ(together.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(together[i], alone[i]) << "'" << names[i] << "'";
  EXPECT_EQ(together[0], FileSearch::kFound);
  EXPECT_EQ(together[100], FileSearch::kFound) << "AB finds ab.";
  EXPECT_EQ(together[102], FileSearch::kNoMatch) << "hidden";
  EXPECT_EQ(together[103], FileSearch::kFound) << "in another directory";
  EXPECT_EQ(together[109], FileSearch::kFound) << "a file beside the directory of the same name";
  EXPECT_EQ(together[111], FileSearch::kNoMatch);
  EXPECT_EQ(together[114], FileSearch::kFound) << "the current drive";
  EXPECT_EQ(together.back(), FileSearch::kFound);
}

// Plain names only: one listing and no look at any file; a directory that
// gives no kinds has each name that matches looked at instead.
TEST_P(MatchFilesTest, PlainNamesCostNoLookWhenKindsAreGiven) {
  for (const bool kinds_given : {true, false}) {
    TestDisk disk(GetParam());
    std::vector<std::string> names = WriteReportFiles(disk, 80);
    names.push_back("1000-81.QVL");
    ASSERT_TRUE(disk.WaitForSettledStamp());
    MeddlingFileSystem meddling(disk.file_system());
    if (!kinds_given) meddling.HideKinds();
    const DosFiles files(meddling, disk.path());
    const std::vector<FileSearch> found = MatchFiles(files, Views(names));
    EXPECT_EQ(meddling.listings, 1) << kinds_given;
    // A real file system may leave the kinds unknown: then it is looked at.
    if (disk.memory() != nullptr || !kinds_given) {
      EXPECT_EQ(meddling.looks, kinds_given ? 0 : 80) << kinds_given;
    }
    EXPECT_EQ(found, EachAlone(files, names)) << kinds_given;
    EXPECT_EQ(found.back(), FileSearch::kNoMatch) << kinds_given;
  }
}

// The other process adds, removes, renames or replaces a name just before
// the directory is listed, or after the answers were found from the listing
// and before the stamp that would show them valid: either way the answers
// are those of the directory as it is afterwards.
TEST_P(MatchFilesTest, AChangeWhileTheNamesAreFoundIsSeen) {
  using Moment = MeddlingFileSystem::Moment;
  struct Case {
    const char* description;
    std::function<void(TestDisk&)> change;
    std::vector<FileSearch> expected;  // for 1000-1.QVL, 1000-2.QVL, 1000-3.QVL
  };
  constexpr FileSearch kFound = FileSearch::kFound;
  constexpr FileSearch kNone = FileSearch::kNoMatch;
  const Case cases[] = {
      {"a name added", [](TestDisk& d) { d.Write("1000-3.qvl", "new"); }, {kFound, kFound, kFound}},
      {"a name removed", [](TestDisk& d) { ASSERT_TRUE(d.file_system().Remove(d.PathOf("1000-1.qvl")).ok()); },
       {kNone, kFound, kNone}},
      {"renamed to another case",
       [](TestDisk& d) { ASSERT_TRUE(d.file_system().Rename(d.PathOf("1000-2.qvl"), d.PathOf("1000-2.QVL")).ok()); },
       {kFound, kFound, kNone}},
      {"renamed to another name",
       [](TestDisk& d) { ASSERT_TRUE(d.file_system().Rename(d.PathOf("1000-2.qvl"), d.PathOf("1000-3.QvL")).ok()); },
       {kFound, kNone, kFound}},
      {"a file replaced by a directory",
       [](TestDisk& d) {
         ASSERT_TRUE(d.file_system().Remove(d.PathOf("1000-1.qvl")).ok());
         d.MakeDirectory("1000-1.qvl");
       },
       {kNone, kFound, kNone}},
  };
  for (const Moment moment : {Moment::kBeforeListing, Moment::kAfterAnswers}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.description) + (moment == Moment::kBeforeListing ? ", before" : ", after");
      TestDisk disk(GetParam());
      std::vector<std::string> names = WriteReportFiles(disk, 70);
      ASSERT_TRUE(disk.file_system().Remove(disk.PathOf("1000-3.qvl")).ok());
      ASSERT_TRUE(disk.WaitForSettledStamp()) << what;
      MeddlingFileSystem meddling(disk.file_system());
      const DosFiles files(meddling, disk.path());
      meddling.Arm(moment, [&] { c.change(disk); });
      const std::vector<FileSearch> found = MatchFiles(files, Views(names));
      EXPECT_TRUE(meddling.changed()) << what;
      ASSERT_EQ(found.size(), names.size()) << what;
      EXPECT_EQ(std::vector<FileSearch>(found.begin(), found.begin() + 3), c.expected) << what;
      EXPECT_EQ(found, EachAlone(DosFiles(disk.file_system(), disk.path()), names)) << what;
    }
  }
}

// A directory whose stamp never settles is never answered from a listing:
// each name is searched by itself, with the same answers.
TEST_P(MatchFilesTest, AnUnsettledDirectoryHasEachNameSearchedAlone) {
  TestDisk disk(GetParam());
  std::vector<std::string> names = WriteReportFiles(disk, 300);
  names.insert(names.begin() + 100, "1000-301.QVL");
  disk.Write("CAPS.QVL", "named in its own spelling");
  disk.MakeDirectory("DIR.QVL");
  disk.Write("dir.qvl", "beside a directory of the name itself");
  names.insert(names.begin() + 200, {"CAPS.QVL", "DIR.QVL", "caps.qvl"});
  MeddlingFileSystem meddling(disk.file_system());
  meddling.NeverSettle();
  const DosFiles files(meddling, disk.path());
  const std::vector<FileSearch> found = MatchFiles(files, Views(names));
  EXPECT_EQ(meddling.listings, 1) << "only DIR.QVL's own search, which lists a name of many spellings";
  EXPECT_GE(meddling.looks, static_cast<int>(names.size()) - 1) << "a look for each name";
  EXPECT_EQ(found, EachAlone(DosFiles(disk.file_system(), disk.path()), names));
  EXPECT_EQ(found[100], FileSearch::kNoMatch);
  EXPECT_EQ(std::vector<FileSearch>(found.begin() + 200, found.begin() + 203),
            std::vector<FileSearch>(3, FileSearch::kFound));
}

// A directory listed once and changing since: the names its last listing
// offers are looked at as they are now, and those it cannot answer are
// searched as each would be by itself.
TEST_P(MatchFilesTest, AnOldListingOffersNamesToLookAt) {
  TestDisk disk(GetParam());
  std::vector<std::string> names = WriteReportFiles(disk, 100);
  ASSERT_TRUE(disk.WaitForSettledStamp());
  MeddlingFileSystem meddling(disk.file_system());
  const DosFiles files(meddling, disk.path());
  ASSERT_EQ(MatchFiles(files, Views(names)), std::vector<FileSearch>(names.size(), FileSearch::kFound));
  host::FileSystem& fs = disk.file_system();
  ASSERT_TRUE(fs.Rename(disk.PathOf("1000-5.qvl"), disk.PathOf("1000-5.QvL")).ok());
  ASSERT_TRUE(fs.Remove(disk.PathOf("1000-6.qvl")).ok());
  ASSERT_TRUE(fs.Remove(disk.PathOf("1000-7.qvl")).ok());
  disk.MakeDirectory("1000-7.qvl");
  disk.Write("1000-101.qvl", "new");
  names.push_back("1000-101.QVL");
  meddling.NeverSettle();
  meddling.looks = 0;
  const std::vector<FileSearch> found = MatchFiles(files, Views(names));
  EXPECT_EQ(found, EachAlone(DosFiles(disk.file_system(), disk.path()), names));
  EXPECT_EQ(std::vector<FileSearch>(found.begin() + 4, found.begin() + 7),
            (std::vector<FileSearch>{FileSearch::kFound, FileSearch::kNoMatch, FileSearch::kNoMatch}));
  EXPECT_EQ(found.back(), FileSearch::kFound);
  // One look at each name the old listing offers, a few more for each name
  // it cannot answer.
  EXPECT_LT(meddling.looks, static_cast<int>(names.size()) + 40);
}

// A few names in a directory of many: not worth a listing of their own, so
// they are looked up one by one; a listing still valid serves them.
TEST(MatchFilesMemoryTest, FewNamesListNoLargeDirectory) {
  TestDisk disk(DiskKind::kMemory);
  WriteReportFiles(disk, 400);
  MeddlingFileSystem meddling(disk.file_system());
  const DosFiles files(meddling, disk.path());
  const std::vector<std::string> few = {"1000-7.QVL", "1000-8.QVL", "1000-401.QVL"};
  EXPECT_EQ(MatchFiles(files, Views(few)), EachAlone(files, few));
  const int listings = meddling.listings;  // the miss's lookup lists the directory
  meddling.looks = 0;
  EXPECT_EQ(MatchFiles(files, Views(few)), (std::vector<FileSearch>{FileSearch::kFound, FileSearch::kFound,
                                                             FileSearch::kNoMatch}));
  EXPECT_EQ(meddling.listings, listings) << "the kept listing serves";
  EXPECT_EQ(meddling.looks, 0);
}

#ifndef _WIN32
// A link is what it leads to: looked at, unlike the files the directory
// says are files.
TEST(MatchFilesLinkTest, LinksAreLookedAt) {
  TestDisk disk(DiskKind::kReal);
  std::vector<std::string> names = WriteReportFiles(disk, 70);
  disk.MakeDirectory("folder");
  ASSERT_EQ(symlink("1000-1.qvl", disk.PathOf("link.qvl").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", disk.PathOf("gone.qvl").c_str()), 0);
  ASSERT_EQ(symlink("folder", disk.PathOf("dir.qvl").c_str()), 0);
  names.insert(names.end(), {"LINK.QVL", "GONE.QVL", "DIR.QVL"});
  ASSERT_TRUE(disk.WaitForSettledStamp());
  MeddlingFileSystem meddling(disk.file_system());
  const DosFiles files(meddling, disk.path());
  const std::vector<FileSearch> found = MatchFiles(files, Views(names));
  EXPECT_EQ(std::vector<FileSearch>(found.end() - 3, found.end()),
            (std::vector<FileSearch>{FileSearch::kFound, FileSearch::kNoMatch, FileSearch::kNoMatch}));
  EXPECT_EQ(found, EachAlone(DosFiles(disk.file_system(), disk.path()), names));
}
#endif

}  // namespace
}  // namespace quorvane::testing
