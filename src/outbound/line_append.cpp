// Adding a line to the end of a file another program edits in place.
#include "outbound/line_append.h"

#include <memory>

#include "host/file_system.h"

namespace quorvane {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::string_view kLineEnd = "\r\n";
// What the plan needs to see of the old end of the file.
constexpr std::size_t kTailBytes = 2;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

using UpdateFileResult = host::FileResult<std::unique_ptr<host::UpdateFile>>;

// Opens the file for writing without blocking on a FIFO; created tells
// whether this call made it.
UpdateFileResult OpenForAppend(host::FileSystem& file_system, const std::string& path, bool& created) {
  for (;;) {
    UpdateFileResult existing = file_system.OpenForUpdate(path, host::UpdateOpen::kExisting, host::kReadWriteForAll);
    if (existing.ok() || existing.error() != host::FileError::kNotFound) return existing;
    UpdateFileResult made = file_system.OpenForUpdate(path, host::UpdateOpen::kNew, host::kReadWriteForAll);
    if (made.ok()) created = true;
    // Another program made it in between: open what is there now.
    if (made.ok() || made.error() != host::FileError::kExists) return made;
  }
}

// Puts the file back as it was before the append: a file this append made
// goes again; an old one gets its old length and, where the new bytes began
// over a final Ctrl-Z, that byte. file: the append's file while still open.
void Restore(host::FileSystem& file_system, const std::string& path, host::UpdateFile* file, bool created,
             std::uint64_t old_size, std::uint64_t write_at) {
  if (created) {
    (void)file_system.Remove(path);
    return;
  }
  std::unique_ptr<host::UpdateFile> reopened;
  if (file == nullptr) {
    UpdateFileResult again = file_system.OpenForUpdate(path, host::UpdateOpen::kExisting, host::kReadWriteForAll);
    if (!again.ok()) return;
    reopened = std::move(again.value());
    file = reopened.get();
  }
  if (file->Truncate(old_size).ok() && write_at < old_size) (void)file->WriteAt(write_at, std::string_view(&kCtrlZ, 1));
  (void)file->Sync();
}

// Adds the line to the file at a resolved path; subject names the file in
// an error.
void AppendLineAt(host::FileSystem& file_system, const std::string& path, std::string_view line,
                  const std::string& subject) {
  // Opening without blocking keeps a FIFO put in the flow file's place from
  // hanging the run; only an ordinary file is then written to.
  bool created = false;
  UpdateFileResult opened = OpenForAppend(file_system, path, created);
  if (!opened.ok()) throw RunError(host::ToDosError(opened.error(), DosError::kPathNotFound), subject);
  std::unique_ptr<host::UpdateFile> file = std::move(opened.value());

  const std::uint64_t old_size = file->info().size;
  char tail[kTailBytes] = {};
  const std::uint64_t tail_start = old_size > kTailBytes ? old_size - kTailBytes : 0;
  const host::FileResult<std::size_t> got =
      file->ReadAt(tail_start, tail, static_cast<std::size_t>(old_size - tail_start));
  if (!got.ok()) throw RunError(host::ToDosError(got.error(), DosError::kAccessError), subject);

  const LineAppendPlan plan =
      PlanLineAppend({.size = old_size, .last_bytes = std::string_view(tail, got.value())}, line);
  host::FileStatus status = file->WriteAt(plan.write_at, plan.bytes);
  if (status.ok()) status = file->Sync();
  if (status.ok()) {
    status = file->Close();
    file.reset();
  }
  if (!status.ok()) {
    Restore(file_system, path, file.get(), created, old_size, plan.write_at);
    throw RunError(host::ToDosError(status.error(), DosError::kAccessError), subject);
  }
}

}  // namespace

LineAppendPlan PlanLineAppend(const FileEnd& end, std::string_view line) {
  std::string_view last_bytes = end.last_bytes;
  LineAppendPlan plan;
  plan.write_at = end.size;
  if (!last_bytes.empty() && last_bytes.back() == kCtrlZ) {
    --plan.write_at;
    last_bytes.remove_suffix(1);
  }
  // Only a file that holds something before our line can have an unended line.
  if (plan.write_at > 0 && !last_bytes.empty() && !IsLineEnd(last_bytes.back())) plan.bytes += kLineEnd;
  plan.bytes += line;
  plan.bytes += kLineEnd;
  return plan;
}

void AppendLine(const NamedFile& file, std::string_view line) {
  const std::string subject(file.name);
  const HostName resolved = file.files.ResolveForCreate(file.name);
  if (!resolved.ok) throw RunError(resolved.error, subject);
  AppendLineAt(file.files.file_system(), resolved.path, line, subject);
}

}  // namespace quorvane
