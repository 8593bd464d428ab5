// Who a run acts as on the host: a run started as root takes on the hub
// directory's owner, and a refused file is described by who owns it.
#pragma once

#include <string>

#include "host/file_system.h"

namespace quorvane::host {

// What SwitchToOwnerOf did.
struct UserSwitch {
  enum class Outcome {
    kNone,      // not root, or the directory is root's (or the host has no users): nothing changed
    kSwitched,  // the process now acts as the directory's owner, and cannot become root again
    kFailed,    // root, and the owner's identity could not be taken on: the run must not go on
  };
  Outcome outcome = Outcome::kNone;
  // kSwitched and kFailed: the owner's user name (its number when the user
  // database has no name for it).
  std::string user;
  // kFailed: which step failed and why, for standard error.
  std::string reason;

  bool switched() const { return outcome == Outcome::kSwitched; }
  bool failed() const { return outcome == Outcome::kFailed; }
};

// For a process whose effective user is root: when the directory (the hub,
// the current directory of the run) belongs to another user, gives the
// process that user's identity, before the run opens any file. The user's
// supplementary groups, primary group and user are set in that order, each
// checked, and then the way back to root is checked to be closed. A user
// the user database does not know gets the directory's group as its primary
// group and no supplementary groups, but never root's group (kFailed then).
// A process that is not root, a directory of root's: kNone. A directory
// that cannot be looked at: kFailed.
UserSwitch SwitchToOwnerOf(const std::string& directory);

// What the host adds to a refused file's error on standard error, by the
// path's look now; empty when it has nothing to add:
// - error kAccessDenied: who owns the file (or, when it does not exist, the
//   directory that would hold it), its mode and who this process is:
//   "permission denied: owned by root:root, mode 0600; this run is
//   ftn:ftn" ("directory owned by ..." for the directory); on a host
//   without owners the system's own words;
// - error kNotOrdinaryFile at a symbolic link: "a symbolic link, not
//   followed".
std::string RefusalReason(FileSystem& file_system, FileError error, const std::string& path);

// The name of the user this process acts as now (its effective user), as
// the user database names it, or its number when the database has none; on
// Windows the account the process runs under.
std::string CurrentUserName();

// The name of the user that owns a file, by the owner its status gives, as
// CurrentUserName names users; empty on a host whose file status names no
// owner (Windows).
std::string OwnerName(const FileInfo& info);

}  // namespace quorvane::host
