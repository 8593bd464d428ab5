// Symbolic links where the run writes its own files: followed only where
// nobody but the run's user and root can have made them, never for the
// lock; and no root process follows a report's link that another user may
// have made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "fakes/fakes.h"
#include "host/file_system.h"

namespace quorvane::testing {
namespace {

using Opener = std::function<host::FileStatus(host::FileSystem&, const std::string&)>;

// Takes over the opened file and gives back the first failure of opening, writing or closing. The
// result of Close is returned, not dropped, so an error that shows up only on closing still counts
// against the case.
host::FileStatus Written(host::FileResult<std::unique_ptr<host::OutputFile>> opened) {
  if (!opened.ok()) return opened.error();
  if (const host::FileStatus written = opened.value()->Write("new"); !written.ok()) return written;
  return opened.value()->Close();
}

TEST(LinksPosixTest, TheRunsOwnFilesFollowALinkOnlyWhereNobodyElseMayWrite) {
  const Opener create = [](host::FileSystem& fs, const std::string& path) {
    return Written(fs.CreateOrTruncate(path));
  };
  const Opener overwrite = [](host::FileSystem& fs, const std::string& path) {
    return Written(fs.CreateOrOverwrite(path));
  };
  // The lock's way of opening a file: it writes at offset 0 and never calls Close itself, so the
  // handle goes when opened leaves scope. "old" and "new" are both three bytes long, so the
  // content checks below hold whether an opener empties the file first or writes over it in place.
  const Opener update = [](host::FileSystem& fs, const std::string& path) -> host::FileStatus {
    auto opened = fs.OpenForUpdate(path, host::UpdateOpen::kExistingOrNew, host::kReadWriteForAll);
    if (!opened.ok()) return opened.error();
    return opened.value()->WriteAt(0, "new");
  };
  struct Case {
    const char* description;
    Opener open;
    // Set with chmod once the link is in place, so the umask has no part in it.
    mode_t directory_mode;
    bool followed;
  } cases[] = {
      {"created in a directory of our own", create, 0700, true},
      {"created in a directory others may read", create, 0755, true},
      {"created in a directory the group may write", create, 0770, false},
      {"created in a directory anyone may write", create, 01777, false},
      {"written over in a directory of our own", overwrite, 0700, true},
      {"written over in a directory the group may write", overwrite, 0770, false},
      {"a lock in a directory of our own", update, 0700, false},
      {"a lock in a directory the group may write", update, 0770, false},
  };
  for (const Case& c : cases) {
    ScratchDirectory outside;
    outside.Write("target", "old");
    // A new hub for each case, so that no link or PLAIN file is left over from the case before.
    ScratchDirectory hub;
    ASSERT_EQ(symlink(outside.PathOf("target").c_str(), hub.PathOf("LINK").c_str()), 0);
    ASSERT_EQ(chmod(hub.path().c_str(), c.directory_mode), 0);
    const host::FileStatus status = c.open(host::RealFileSystem(), hub.PathOf("LINK"));
    if (c.followed) {
      EXPECT_TRUE(status.ok()) << c.description;
      EXPECT_EQ(outside.Read("target"), "new") << c.description;
    } else {
      // An assertion, because error() on the next line makes sense only for a status that failed.
      ASSERT_FALSE(status.ok()) << c.description;
      EXPECT_EQ(status.error(), host::FileError::kNotOrdinaryFile) << c.description;
      // The refusal has to come before anything is emptied or written: an opener that truncated
      // the target and only then noticed the link would fail here.
      EXPECT_EQ(outside.Read("target"), "old") << c.description;
    }
    // Looks at the link itself, not at what it names. An opener that removed the link, or put a
    // plain file in its place, is caught here.
    const std::optional<host::FileInfo> link = host::RealFileSystem().StatLink(hub.PathOf("LINK"));
    ASSERT_TRUE(link) << c.description;
    EXPECT_EQ(link->kind, host::FileKind::kSymbolicLink) << c.description << ": the link stays a link";
    // A plain file is still made and written where links are refused.
    EXPECT_TRUE(c.open(host::RealFileSystem(), hub.PathOf("PLAIN")).ok()) << c.description;
    EXPECT_EQ(hub.Read("PLAIN"), "new") << c.description;
  }
}

TEST(LinksPosixTest, RootFollowsNoLinkAnotherUserMayHaveMade) {
  ScratchDirectory scratch;
  scratch.Write("store/report", "old");
  struct Case {
    const char* description;
    mode_t directory_mode;
    // True where FinalTarget should give the report's path, false where it should give the link's
    // own. The two shared directories depend on who runs the test: with effective user 0 the
    // link's own path is expected, with any other user the report's.
    bool followed;
  } cases[] = {
      {"a directory of our own", 0700, true},
      {"a directory the group may write", 0770, geteuid() != 0},
      {"a directory anyone may write", 01777, geteuid() != 0},
  };
  for (const Case& c : cases) {
    ScratchDirectory hub;
    ASSERT_EQ(symlink(scratch.PathOf("store/report").c_str(), hub.PathOf("250-10.QVL").c_str()), 0);
    ASSERT_EQ(chmod(hub.path().c_str(), c.directory_mode), 0);
    const host::FileResult<std::string> target = host::RealFileSystem().FinalTarget(hub.PathOf("250-10.QVL"));
    // A link that is not followed is no error: the call succeeds and answers with the path it was
    // given.
    ASSERT_TRUE(target.ok()) << c.description;
    EXPECT_EQ(target.value(), c.followed ? scratch.PathOf("store/report") : hub.PathOf("250-10.QVL")) << c.description;
  }
}

}  // namespace
}  // namespace quorvane::testing
