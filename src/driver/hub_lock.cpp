// The hub lock: the advisory lock on the lock file, the holder's number in
// it, and the words of the stop when another run holds it.
#include "driver/hub_lock.h"

#include <chrono>
#include <thread>

#include "host/path.h"
#include "host/process_ids.h"
#include "host/users.h"
#include "util/dos_error.h"

namespace quorvane {
namespace {

// A run that has just taken the lock writes its number a moment later; the
// second run looks a few times before it stops without the number.
constexpr int kHolderReadAttempts = 20;
constexpr std::chrono::milliseconds kHolderReadPause{10};

std::optional<long long> ReadHolder(host::UpdateFile& file) {
  char buffer[kLockHolderBytes];
  const host::FileResult<std::size_t> got = file.ReadAt(0, buffer, sizeof buffer);
  if (!got.ok()) return std::nullopt;
  const std::optional<long long> holder = LockHolderNumber(std::string_view(buffer, got.value()));
  // A number left by an earlier holder names no live process.
  if (!holder || host::ProcessIsGone(*holder)) return std::nullopt;
  return holder;
}

}  // namespace

std::optional<long long> LockHolderNumber(std::string_view start) {
  long long holder = 0;
  std::size_t at = 0;
  for (; at < start.size() && start[at] >= '0' && start[at] <= '9'; ++at) {
    holder = holder * 10 + (start[at] - '0');
    if (holder > host::LargestProcessId()) return std::nullopt;
  }
  if (at == 0 || at == start.size() || start[at] != '\n' || holder == 0) return std::nullopt;
  return holder;
}

std::string LockHeldSubject(std::string_view lock_name, std::optional<long long> holder) {
  std::string subject = std::string(lock_name) + " is held by another run";
  if (holder) subject += ", process " + std::to_string(*holder);
  return subject;
}

HubLock::~HubLock() = default;

void HubLock::Take(const DosFiles& files) {
  if (file_ != nullptr) return;
  const HostName resolved = files.ResolveForCreate(kHubLockFileName);
  if (!resolved.ok) throw RunError(resolved.error, kHubLockFileName);
  const std::string name(host::LastPathComponent(resolved.path));
  // Not blocking on a FIFO put in its place, not written through a link;
  // kept from the archiver, so that nothing it leaves running holds the
  // hub. Made as every other output of the run is, for the mailer's group
  // under the umask.
  host::FileResult<std::unique_ptr<host::UpdateFile>> opened =
      files.file_system().OpenForUpdate(resolved.path, host::UpdateOpen::kExistingOrNew, host::kReadWriteForAll);
  if (!opened.ok()) {
    const host::FileError error = opened.error();
    std::string reason = host::RefusalReason(files.file_system(), error, resolved.path);
    if (error == host::FileError::kNotOrdinaryFile) {
      throw RunError(DosError::kAccessError, name + " is not an ordinary file", std::move(reason));
    }
    throw RunError(host::ToDosError(error, DosError::kPathNotFound), name, std::move(reason));
  }
  std::unique_ptr<host::UpdateFile> file = std::move(opened.value());
  const host::FileResult<host::LockOutcome> locked = file->TryLock();
  if (!locked.ok()) throw RunError(host::ToDosError(locked.error(), DosError::kAccessError), name);
  if (locked.value() == host::LockOutcome::kHeldElsewhere) {
    std::optional<long long> holder;
    for (int attempt = 0; attempt < kHolderReadAttempts && !holder; ++attempt) {
      if (attempt > 0) std::this_thread::sleep_for(kHolderReadPause);
      holder = ReadHolder(*file);
    }
    throw RunError(DosError::kPermissionDenied, LockHeldSubject(name, holder));
  }
  // Written over the old number and then cut to length, so that the file
  // never stands empty for a second run to read. Should the cut fail, the
  // number is still at the start, and a longer old one follows it after a
  // line end, which the reader does not look past.
  const std::string text = std::to_string(host::CurrentProcessId()) + "\n";
  if (file->WriteAt(0, text).ok()) (void)file->Truncate(text.size());
  file_ = std::move(file);
}

}  // namespace quorvane
