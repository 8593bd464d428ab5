// Who a run acts as on POSIX: the switch of a root run to the owner of its
// directory, seen from a child process, and the words for a refused file.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "host/users.h"

namespace quorvane::testing {
namespace {

// What a child process became: the switch's outcome and user, its real and
// effective user and group, its supplementary groups in order, and whether
// it could become root again.
std::string Identity(const host::UserSwitch& outcome) {
  // Describes the calling process as one line of text, so that a child can send it through a pipe
  // and a test can compare it whole. The attempt to become root comes last because it would change
  // the user numbers printed before it.
  std::ostringstream said;
  // Indexed by the number of the outcome, so the words must stay in the order of the enumeration's
  // values.
  const char* kOutcomes[] = {"none", "switched", "failed"};
  said << kOutcomes[static_cast<int>(outcome.outcome)] << " '" << outcome.user << "' uid " << getuid() << "/"
       << geteuid() << " gid " << getgid() << "/" << getegid() << " groups";
  // Asked with size 0, getgroups only tells how many groups there are; the second call fills them
  // in. A failure gives -1, which max turns into an empty list instead of a huge size.
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
  groups.resize(static_cast<std::size_t>(std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
  std::sort(groups.begin(), groups.end());
  for (gid_t group : groups) said << " " << group;
  said << (setuid(0) == 0 ? " root again" : "");
  return said.str();
}

// Runs before and then the switch in a child; what it became.
std::string SwitchInChild(
    const std::string& directory, const std::function<void()>& before = [] {}) {
  // The switch acts on the whole process and is not meant to be undone, so it runs in a forked
  // child and the test process stays root for the next case. The child sends its Identity text
  // back through the pipe.
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    before();
    const std::string said = Identity(host::SwitchToOwnerOf(directory));
    const ssize_t ignored = write(pipe_ends[1], said.data(), said.size());
    (void)ignored;
    // Ends the child at once: plain exit would run the exit handlers and flush the output buffers
    // that fork copied from the test process.
    _exit(0);
  }
  // The parent has to give up its own write end, or read would never see the end of the data and
  // the loop would wait for ever.
  close(pipe_ends[1]);
  std::string said;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  // Collects the child so that it does not stay a zombie. Its status is not looked at: a child
  // that died before writing shows up as an empty string, which matches no expectation.
  waitpid(child, &status, 0);
  return said;
}

// What Identity says of a process that is the user with exactly the groups.
std::string Expected(const std::string& outcome, const std::string& name, uid_t user, gid_t group,
                     std::vector<gid_t> groups) {
  // Must build its text just as Identity does. Expected("switched", "4242", 4242, 50, {}) gives
  // "switched '4242' uid 4242/4242 gid 50/50 groups". It never adds " root again", so a child that
  // could get root back fails the comparison.
  std::ostringstream said;
  said << outcome << " '" << name << "' uid " << user << "/" << user << " gid " << group << "/" << group << " groups";
  std::sort(groups.begin(), groups.end());
  for (gid_t each : groups) said << " " << each;
  return said.str();
}

TEST(UserSwitchTest, ARootProcessBecomesTheOwnerWithTheOwnersGroupsOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  // Copied out at once, because getpwnam may return static storage that the getpwuid calls below
  // overwrite.
  const uid_t user = nobody->pw_uid;
  const gid_t group = nobody->pw_gid;
  const std::string name = nobody->pw_name;
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // count goes in as the room in the list and comes out as the number of groups found, the primary
  // one included. With more than 64 groups the call returns -1 and the test stops here.
  ASSERT_GE(getgrouplist(name.c_str(), group, groups.data(), &count), 0);
  groups.resize(static_cast<std::size_t>(count));
  // Searches upwards from 4242 for a user number without an entry in the database.
  uid_t unknown = 4242;
  while (getpwuid(unknown) != nullptr) ++unknown;

  ScratchDirectory scratch;
  for (const char* directory : {"roots", "nobodys", "unknowns", "unknown-in-roots-group"}) {
    scratch.MakeDirectory(directory);
  }
  ASSERT_EQ(chown(scratch.PathOf("nobodys").c_str(), user, group), 0);
  ASSERT_EQ(chown(scratch.PathOf("unknowns").c_str(), unknown, group), 0);
  ASSERT_EQ(chown(scratch.PathOf("unknown-in-roots-group").c_str(), unknown, 0), 0);
  // The test process's own groups, which a switch must not keep.
  const std::function<void()> with_root_groups = [] {
    // Given to the child before the switch, so that a switch which forgot to drop the
    // supplementary groups would show them in the text.
    const gid_t extra[] = {0, 4};
    (void)setgroups(2, extra);
  };

  struct Case {
    const char* description;
    const char* directory;
    std::function<void()> before;
    // Empty stands for the text of a child that nothing changed, which is known only once
    // unchanged is worked out below.
    std::string expected;
  } cases[] = {
      {"a directory of root's: nothing changes", "roots", [] {}, ""},
      {"another user's directory: that user, its primary group and its groups, root's groups gone", "nobodys",
       with_root_groups, Expected("switched", name, user, group, groups)},
      {"a user the database does not know: the directory's group, no other group", "unknowns", with_root_groups,
       Expected("switched", std::to_string(unknown), unknown, group, {})},
      {"not root: nothing changes", "roots",
       [&] {
         (void)setgroups(0, nullptr);
         (void)setgid(group);
         (void)setuid(user);
       },
       Expected("none", "", user, group, {})},
  };
  // A child left as it was: root, with the groups of this process.
  const std::string unchanged = Identity(host::UserSwitch{});
  // rfind with position 0 matches only at the start, so this is a test for a prefix. The groups
  // that follow differ from machine to machine and are left out.
  ASSERT_EQ(unchanged.rfind("none '' uid 0/0", 0), 0u) << unchanged;
  for (const Case& c : cases) {
    EXPECT_EQ(SwitchInChild(scratch.PathOf(c.directory), c.before), c.expected.empty() ? unchanged : c.expected)
        << c.description;
  }

  const std::string refused = SwitchInChild(scratch.PathOf("unknown-in-roots-group"));
  EXPECT_EQ(refused.rfind("failed '" + std::to_string(unknown) + "' uid 0/0", 0), 0u)
      << "root's group is never taken on, and the process stays as it was: " << refused;
  const std::string missing = SwitchInChild(scratch.PathOf("gone"));
  EXPECT_EQ(missing.rfind("failed '' uid 0/0", 0), 0u) << "a directory that cannot be looked at: " << missing;
}

TEST(UserSwitchTest, AFailedSwitchSaysWhichStepAndWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "switching users needs root";
  uid_t unknown = 4242;
  while (getpwuid(unknown) != nullptr) ++unknown;
  ScratchDirectory scratch;
  ASSERT_EQ(chown(scratch.path().c_str(), unknown, 0), 0);
  // Called in the test process itself, unlike the cases above, because both switches here are
  // expected to fail and leave it root. The geteuid check below confirms that for the first one.
  const host::UserSwitch refused = host::SwitchToOwnerOf(scratch.path());
  EXPECT_TRUE(refused.failed());
  EXPECT_EQ(refused.user, std::to_string(unknown));
  EXPECT_EQ(refused.reason, "cannot act as user " + std::to_string(unknown) +
                                ", the hub directory's owner: it is not in the user database, and the hub "
                                "directory's group is root's");
  EXPECT_EQ(geteuid(), 0u);
  const host::UserSwitch unseen = host::SwitchToOwnerOf(scratch.PathOf("gone"));
  EXPECT_TRUE(unseen.failed());
  EXPECT_EQ(unseen.reason, "cannot look at the hub directory: No such file or directory");
}

std::string NameOfUser(uid_t user) {
  const passwd* entry = getpwuid(user);
  return entry != nullptr ? entry->pw_name : std::to_string(user);
}
std::string NameOfGroup(gid_t group) {
  // The word struct is needed, since the parameter group hides the type of the same name.
  const struct group* entry = getgrgid(group);
  return entry != nullptr ? entry->gr_name : std::to_string(group);
}

TEST(RefusalReasonTest, OwnerModeAndWhoTheRunIs) {
  ScratchDirectory scratch;
  scratch.Write("LOCKED", "x");
  // The errors are handed to RefusalReason, not provoked by opening files, so the test also works
  // for root, whom mode 0400 would not stop.
  ASSERT_EQ(chmod(scratch.PathOf("LOCKED").c_str(), 0400), 0);
  ASSERT_EQ(chmod(scratch.path().c_str(), 0750), 0);
  // Both link targets are relative, so they are looked up in the scratch directory, where LOCKED
  // exists and NOWHERE does not.
  ASSERT_EQ(symlink("LOCKED", scratch.PathOf("LINK").c_str()), 0);
  ASSERT_EQ(symlink("NOWHERE", scratch.PathOf("DANGLING").c_str()), 0);
  ASSERT_EQ(mkfifo(scratch.PathOf("FIFO").c_str(), 0644), 0);
  // Serves as owner and as run in the expected texts, because this process made the files itself.
  const std::string me = NameOfUser(geteuid()) + ":" + NameOfGroup(getegid());
  struct Case {
    const char* description;
    host::FileError error;
    const char* name;
    std::string reason;
  } cases[] = {
      {"a file that is there", host::FileError::kAccessDenied, "LOCKED",
       "permission denied: owned by " + me + ", mode 0400; this run is " + me},
      {"a link: the file it names", host::FileError::kAccessDenied, "LINK",
       "permission denied: owned by " + me + ", mode 0400; this run is " + me},
      {"a name not there: its directory", host::FileError::kAccessDenied, "NEW",
       "permission denied: directory owned by " + me + ", mode 0750; this run is " + me},
      {"a link to nothing: nothing sure to say", host::FileError::kAccessDenied, "DANGLING", ""},
      {"a link refused", host::FileError::kNotOrdinaryFile, "LINK", "a symbolic link, not followed"},
      {"a FIFO refused: the name says it", host::FileError::kNotOrdinaryFile, "FIFO", ""},
      {"a full disk: nothing to add", host::FileError::kDiskFull, "LOCKED", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::RefusalReason(host::RealFileSystem(), c.error, scratch.PathOf(c.name)), c.reason) << c.description;
  }
}

}  // namespace
}  // namespace quorvane::testing
