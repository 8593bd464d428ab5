// Users on POSIX: a root run takes on the hub directory's owner through
// initgroups (or setgroups), setgid and setuid; a refused file is described
// by its owner, group and mode as the user and group databases name them.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/path.h"
#include "host/users.h"

namespace quorvane::host {
namespace {

// An entry of the user database; nothing when it has none for the number.
// A lookup that fails (not merely finds nothing) says so in error.
struct UserEntry {
  std::string name;
  gid_t group = 0;
};
std::optional<UserEntry> LookUpUser(uid_t user, int& error) {
  error = 0;
  std::vector<char> buffer(1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int result = getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
    if (result == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // Some libraries say ENOENT (or the like) for a number they do not know;
    // a found entry is the only sure answer either way.
    if (found != nullptr) return UserEntry{found->pw_name, found->pw_gid};
    if (result != 0 && result != ENOENT && result != ESRCH && result != EBADF && result != EPERM) error = result;
    return std::nullopt;
  }
}

std::string UserName(uid_t user) {
  int error = 0;
  const std::optional<UserEntry> entry = LookUpUser(user, error);
  return entry ? entry->name : std::to_string(user);
}

std::string GroupName(gid_t group) {
  std::vector<char> buffer(1024);
  for (;;) {
    struct group entry {};
    struct group* found = nullptr;
    const int result = getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found);
    if (result == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return found != nullptr ? std::string(found->gr_name) : std::to_string(group);
  }
}

std::string Failure(const char* step, int error_number) {
  return std::string(step) + ": " + std::strerror(error_number);
}

// Sets the identity; the reason of the first step that failed, empty when
// all went through.
std::string TakeOn(uid_t user, gid_t group, const std::optional<UserEntry>& entry) {
  // The groups first, while the process may still set them; the user last,
  // since after it nothing more may be changed.
  if (entry) {
    if (initgroups(entry->name.c_str(), group) != 0) return Failure("initgroups", errno);
  } else if (setgroups(0, nullptr) != 0) {
    return Failure("setgroups", errno);
  }
  if (setgid(group) != 0) return Failure("setgid", errno);
  if (setuid(user) != 0) return Failure("setuid", errno);
  // A process that could still become root, or kept root's group, did not
  // let go of root.
  if (getuid() != user || geteuid() != user || getgid() != group || getegid() != group) {
    return "the user or group did not change";
  }
  if (setuid(0) == 0 || setgid(0) == 0) return "root could be taken back";
  return {};
}

}  // namespace

UserSwitch SwitchToOwnerOf(const std::string& directory) {
  if (geteuid() != 0) return {};
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) {
    return {UserSwitch::Outcome::kFailed, {}, Failure("cannot look at the hub directory", errno)};
  }
  if (status.st_uid == 0) return {};
  const uid_t user = status.st_uid;
  int error = 0;
  const std::optional<UserEntry> entry = LookUpUser(user, error);
  UserSwitch outcome{UserSwitch::Outcome::kFailed, entry ? entry->name : std::to_string(user), {}};
  // A user without an entry belongs to the group its directory belongs to,
  // with no other groups; root's group would leave the run what root's
  // group may do.
  const gid_t group = entry ? entry->group : status.st_gid;
  std::string why;
  if (error != 0) {
    // Without the entry the user's groups are not known: a guess could give
    // the run more than the user has, or less than it needs.
    why = Failure("the user database cannot be read", error);
  } else if (!entry && group == 0) {
    why = "it is not in the user database, and the hub directory's group is root's";
  } else {
    why = TakeOn(user, group, entry);
  }
  if (why.empty()) {
    outcome.outcome = UserSwitch::Outcome::kSwitched;
  } else {
    outcome.reason = "cannot act as user " + outcome.user + ", the hub directory's owner: " + why;
  }
  return outcome;
}

std::string RefusalReason(FileSystem& file_system, FileError error, const std::string& path) {
  if (error == FileError::kNotOrdinaryFile) {
    const std::optional<FileInfo> itself = file_system.StatLink(path);
    return itself && itself->kind == FileKind::kSymbolicLink ? "a symbolic link, not followed" : std::string();
  }
  if (error != FileError::kAccessDenied) return {};
  std::string reason = "permission denied: ";
  // The file a link names is the one refused; a name that is not there at
  // all was refused by its directory.
  std::optional<FileInfo> refused = file_system.Stat(path);
  if (!refused) {
    if (file_system.StatLink(path)) return {};
    refused = file_system.Stat(ParentPath(path));
    if (!refused) return {};
    reason += "directory ";
  }
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(refused->permissions & 07777));
  reason += "owned by " + UserName(static_cast<uid_t>(refused->owner)) + ":" +
            GroupName(static_cast<gid_t>(refused->group)) + ", mode " + mode + "; this run is " + UserName(geteuid()) +
            ":" + GroupName(getegid());
  return reason;
}

std::string CurrentUserName() { return UserName(geteuid()); }

std::string OwnerName(const FileInfo& info) { return UserName(static_cast<uid_t>(info.owner)); }

}  // namespace quorvane::host
