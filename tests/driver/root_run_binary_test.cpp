// The real quorvane binary run by root in a hub that belongs to the mailer's
// user (nobody stands in for it): the run acts as that user, leaves every
// file the user's, and no link in the hub makes it write elsewhere.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fakes.h"
#include "util/dos_error.h"

namespace quorvane::testing {
namespace {

struct Identity {
  uid_t user = 0;
  gid_t group = 0;
};

struct Ending {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs quorvane in the hub under the umask, as root or as the given user;
// its output is caught outside the hub. COMSPEC is a copy of qvcmd that any
// user may run, wherever the build tree lies.
Ending RunQuorvaneIn(const std::string& hub, mode_t mask, const std::string& comspec,
                     std::optional<Identity> as = std::nullopt) {
  ScratchDirectory streams;
  const std::string out_path = streams.PathOf("stdout");
  const std::string err_path = streams.PathOf("stderr");
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);  // a hung run is killed and fails the test
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    if (as && (setgroups(0, nullptr) != 0 || setgid(as->group) != 0 || setuid(as->user) != 0)) _exit(125);
    if (chdir(hub.c_str()) != 0) _exit(126);
    umask(mask);
    setenv("COMSPEC", comspec.c_str(), 1);
    execl(QUORVANE_BINARY, QUORVANE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  Ending ending;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return ending;
  ending.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ending.out = streams.Read("stdout");
  ending.err = streams.Read("stderr");
  return ending;
}

struct Owned {
  uid_t user = 0;
  gid_t group = 0;
  mode_t mode = 0;
  bool operator==(const Owned&) const = default;
};

// Every name below the directory with its owner, group and permission bits,
// links as themselves.
std::map<std::string, Owned> OwnersBelow(const std::string& directory) {
  std::map<std::string, Owned> owners;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    struct stat status {};
    if (lstat(entry.path().c_str(), &status) != 0) continue;
    owners[std::filesystem::relative(entry.path(), directory).string()] =
        Owned{status.st_uid, status.st_gid, static_cast<mode_t>(status.st_mode & 07777)};
  }
  return owners;
}

// Gives the directory and everything in it away.
void GiveAway(const std::string& directory, const Identity& to) {
  ASSERT_EQ(lchown(directory.c_str(), to.user, to.group), 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    ASSERT_EQ(lchown(entry.path().c_str(), to.user, to.group), 0) << entry.path();
  }
}

// A user number the user database does not know.
uid_t UnknownUser() {
  uid_t user = 4242;
  while (getpwuid(user) != nullptr) ++user;
  return user;
}

// Whether every directory on the way to path may be passed by any user.
bool ReachableByAnyone(const std::string& path) {
  for (std::filesystem::path at = std::filesystem::path(path).parent_path(); !at.empty(); at = at.parent_path()) {
    struct stat status {};
    if (stat(at.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
    if (at == at.root_path()) break;
  }
  return true;
}

const char kOutsideBytes[] = "root's own file\n";

class RootRunBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a root run needs root";
    const passwd* entry = getpwnam("nobody");
    if (entry == nullptr) GTEST_SKIP() << "no user nobody to stand in for the mailer's user";
    mailer = Identity{entry->pw_uid, entry->pw_gid};
    if (!ReachableByAnyone(scratch.path())) GTEST_SKIP() << "the temporary directory is closed to other users";
    std::filesystem::copy(std::string(QUORVANE_SOURCE_DIR) + "/examples/hub", hub(),
                          std::filesystem::copy_options::recursive);
    scratch.MakeDirectory("bin");
    std::filesystem::copy_file(QVCMD_BINARY, comspec());
    chmod(scratch.PathOf("bin").c_str(), 0755);
    chmod(comspec().c_str(), 0755);
    // A file of root's outside the hub, which no link in the hub may let a
    // run write.
    scratch.Write("root/secret", kOutsideBytes);
    chmod(scratch.PathOf("root").c_str(), 0755);
    chmod(outside().c_str(), 0644);
    chmod(scratch.path().c_str(), 0755);
  }
  std::string hub() const { return scratch.PathOf("hub"); }
  std::string comspec() const { return scratch.PathOf("bin/qvcmd"); }
  std::string outside() const { return scratch.PathOf("root/secret"); }
  Ending Run(mode_t mask = 007, std::optional<Identity> as = std::nullopt) const {
    return RunQuorvaneIn(hub(), mask, comspec(), as);
  }

  ScratchDirectory scratch;
  Identity mailer;
};

TEST_F(RootRunBinaryTest, ARootRunLeavesTheHubTheMailersAndTheNextNightWorks) {
  GiveAway(hub(), mailer);
  chmod(hub().c_str(), 0770);
  const std::map<std::string, Owned> before = OwnersBelow(hub());
  const Ending root_run = Run();
  ASSERT_EQ(root_run.exit_code, 0) << root_run.out << root_run.err;
  EXPECT_EQ(root_run.err, "");
  // The log's first line says whom the run became.
  const std::string first_line = root_run.out.substr(0, root_run.out.find('\n'));
  EXPECT_TRUE(first_line.ends_with(", as user " + std::string(getpwuid(mailer.user)->pw_name))) << first_line;
  const std::map<std::string, Owned> after = OwnersBelow(hub());
  // The lock, the work file, the junkyard, both reports, the flow file and
  // the archive: each the mailer's, and open to its group under umask 007.
  int made = 0;
  for (const auto& [name, owned] : after) {
    EXPECT_EQ(owned.user, mailer.user) << name;
    EXPECT_EQ(owned.group, mailer.group) << name;
    if (before.count(name) != 0) {
      EXPECT_EQ(owned, before.at(name)) << name << " was not changed";
      continue;
    }
    ++made;
    EXPECT_EQ(owned.mode, 0660u) << name;
  }
  EXPECT_EQ(after.count("QUORVANE.LCK"), 1u);
  EXPECT_EQ(after.count("MASTER.QVL"), 1u);
  EXPECT_EQ(after.count("250-10.QVL"), 1u);
  EXPECT_GE(made, 7) << "lock, work file, junkyard, two reports, flow file, archive";

  // The mailer's own run the night after, under its umask: nothing of the
  // root run is in its way.
  const Ending next = Run(007, mailer);
  EXPECT_EQ(next.exit_code, 0) << next.out << next.err;
  EXPECT_EQ(next.err, "");
  EXPECT_EQ(next.out.substr(0, next.out.find('\n')).find(", as user "), std::string::npos) << "no switch, no word";
  for (const auto& [name, owned] : OwnersBelow(hub())) EXPECT_EQ(owned.user, mailer.user) << name;
}

TEST_F(RootRunBinaryTest, NoLinkInTheHubLetsARootRunWriteElsewhere) {
  struct Case {
    const char* description;
    bool mailers_hub;  // the mailer's hub (the run acts as the mailer), or root's that the mailer's group may write
    const char* link;
    int exit_code;
    std::string error;
  } cases[] = {
      {"the lock file in the mailer's hub", true, "QUORVANE.LCK", DosErrorExitCode(DosError::kAccessError),
       "Path/File access error: QUORVANE.LCK is not an ordinary file (a symbolic link, not followed)"},
      {"the junkyard in the mailer's hub: written as the mailer, who may not", true, "JUNKYARD.QVL",
       DosErrorExitCode(DosError::kAccessError),
       "Path/File access error: JUNKYARD.QVL (permission denied: owned by root:root, mode 0644; this run is "},
      {"the work file in the mailer's hub", true, "MASTER.QVL", DosErrorExitCode(DosError::kAccessError),
       "Path/File access error: MASTER.QVL (permission denied: owned by root:root, mode 0644; this run is "},
      {"the uplink report in the mailer's hub, replaced at its target as the mailer", true, "250-10.QVL",
       DosErrorExitCode(DosError::kAccessError),
       "Path/File access error: 250-10.QVL (permission denied: directory owned by root:root, mode 0755; this run "
       "is "},
      {"the lock file in root's hub", false, "QUORVANE.LCK", DosErrorExitCode(DosError::kAccessError),
       "Path/File access error: QUORVANE.LCK is not an ordinary file (a symbolic link, not followed)"},
      {"the junkyard in root's hub", false, "JUNKYARD.QVL", DosErrorExitCode(DosError::kAccessError),
       "Path/File access error: JUNKYARD.QVL (a symbolic link, not followed)"},
      {"the work file in root's hub", false, "MASTER.QVL", DosErrorExitCode(DosError::kAccessError),
       "Path/File access error: MASTER.QVL (a symbolic link, not followed)"},
      {"the uplink report in root's hub", false, "250-10.QVL", DosErrorExitCode(DosError::kAccessError),
       "Path/File access error: 250-10.QVL (a symbolic link, not followed)"},
  };
  const std::string pristine = scratch.PathOf("pristine");
  std::filesystem::copy(hub(), pristine, std::filesystem::copy_options::recursive);
  for (const Case& c : cases) {
    std::filesystem::remove_all(hub());
    std::filesystem::copy(pristine, hub(), std::filesystem::copy_options::recursive);
    ASSERT_EQ(symlink(outside().c_str(), (hub() + "/" + c.link).c_str()), 0) << c.description;
    if (c.mailers_hub) {
      GiveAway(hub(), mailer);
      chmod(hub().c_str(), 0700);
    } else {
      // Root's hub, which the mailer's group may write: the mailer made
      // the link, and the run stays root.
      ASSERT_EQ(lchown((hub() + "/" + c.link).c_str(), mailer.user, mailer.group), 0);
      ASSERT_EQ(chown(hub().c_str(), 0, mailer.group), 0);
      chmod(hub().c_str(), 0770);
    }
    const Ending ending = Run();
    EXPECT_EQ(ending.exit_code, c.exit_code) << c.description << "\n" << ending.out << ending.err;
    EXPECT_EQ(ending.err.rfind("quorvane: " + c.error, 0), 0u) << c.description << "\n" << ending.err;
    const std::string::size_type reason_at = c.error.find(" (");
    EXPECT_NE(ending.out.find(c.error.substr(0, reason_at)), std::string::npos) << c.description << "\n" << ending.out;
    EXPECT_EQ(ending.out.find(c.error.substr(reason_at)), std::string::npos)
        << c.description << ": the screen names the error and the file alone\n"
        << ending.out;
    EXPECT_EQ(ReadHostFile(outside()), kOutsideBytes) << c.description;
    const Owned target = OwnersBelow(scratch.PathOf("root")).at("secret");
    EXPECT_EQ(target, (Owned{0, 0, 0644})) << c.description;
    EXPECT_EQ(OwnersBelow(scratch.PathOf("root")).size(), 1u) << c.description << ": nothing made beside it";
  }
}

// A lock file or a junkyard left by a root run of an older release, owned by
// root: the stop says whose it is and who the run is.
TEST_F(RootRunBinaryTest, FilesOfRootInTheMailersHubAreNamedWithTheirOwner) {
  struct Case {
    const char* name;
    mode_t mode;
    std::string error;
  } cases[] = {
      {"QUORVANE.LCK", 0600, "Path/File access error: QUORVANE.LCK (permission denied: owned by root:root, mode 0600"},
      {"JUNKYARD.QVL", 0644, "Path/File access error: JUNKYARD.QVL (permission denied: owned by root:root, mode 0644"},
  };
  GiveAway(hub(), mailer);
  const passwd* user = getpwuid(mailer.user);
  const group* primary = getgrgid(mailer.group);
  ASSERT_TRUE(user != nullptr && primary != nullptr);
  const std::string run_is = std::string("; this run is ") + user->pw_name + ":" + primary->gr_name + ")\n";
  for (const Case& c : cases) {
    const std::string path = hub() + "/" + c.name;
    scratch.Write(std::string("hub/") + c.name, "1\n");
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    const Ending ending = Run();
    EXPECT_EQ(ending.exit_code, DosErrorExitCode(DosError::kAccessError)) << c.name << ending.err;
    EXPECT_EQ(ending.err, "quorvane: " + c.error + run_is) << c.name;
    EXPECT_NE(ending.out.find(c.error.substr(0, c.error.find(" (")) + "\n"), std::string::npos) << ending.out;
    EXPECT_EQ(ending.out.find("permission denied"), std::string::npos) << "the reason is not on the screen";
    EXPECT_EQ(ReadHostFile(path), "1\n") << c.name;
    std::filesystem::remove(path);
  }
}

// A hub owned by a number the user database does not know: the run takes it
// on with the hub's group and no other groups, but never root's group.
TEST_F(RootRunBinaryTest, AnOwnerWithoutAnEntryGetsTheHubsGroupButNeverRoots) {
  const uid_t unknown = UnknownUser();
  GiveAway(hub(), Identity{unknown, mailer.group});
  const Ending switched = Run();
  EXPECT_EQ(switched.exit_code, 0) << switched.out << switched.err;
  for (const auto& [name, owned] : OwnersBelow(hub())) {
    EXPECT_EQ(owned.user, unknown) << name;
    EXPECT_EQ(owned.group, mailer.group) << name;
  }

  std::filesystem::remove_all(hub());
  std::filesystem::copy(std::string(QUORVANE_SOURCE_DIR) + "/examples/hub", hub(),
                        std::filesystem::copy_options::recursive);
  GiveAway(hub(), Identity{unknown, 0});
  const std::map<std::string, Owned> before = OwnersBelow(hub());
  const Ending refused = Run();
  EXPECT_EQ(refused.exit_code, DosErrorExitCode(DosError::kPermissionDenied)) << refused.out << refused.err;
  EXPECT_EQ(refused.err, "quorvane: Permission denied (cannot act as user " + std::to_string(unknown) +
                             ", the hub directory's owner: it is not in the user database, and the hub "
                             "directory's group is root's)\n");
  EXPECT_NE(refused.out.find("Permission denied\n"), std::string::npos) << refused.out;
  EXPECT_EQ(OwnersBelow(hub()), before) << "nothing made, nothing changed";
}

}  // namespace
}  // namespace quorvane::testing
