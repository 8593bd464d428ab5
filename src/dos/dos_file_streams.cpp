// Files by DOS name opened for reading, writing, adding and replacing: the
// byte streams of the text forms on the host file system.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "dos/dos_files.h"
#include "host/path.h"
#include "host/process_ids.h"
#include "host/signals.h"
#include "host/users.h"
#include "util/strings.h"

namespace quorvane {
namespace {

constexpr char kCtrlZ = 0x1A;
// Writing added to a file continues at a Ctrl-Z among its last bytes.
constexpr std::size_t kAppendTailBytes = 128;
// What is gathered before it is written to a file being added to.
constexpr std::size_t kAppendBufferBytes = 1 << 16;

// What a sink gathers before it writes to its file: each write goes to the
// host in pieces of about this size, not record by record.
constexpr std::size_t kGatherBytes = 1 << 18;

// The bytes a sink gathers for its file.
class Gathering {
 public:
  Gathering() : bytes_(std::make_unique<char[]>(kGatherBytes)) {}
  // Whether bytes of this size are gathered at once, without a write.
  bool Takes(std::size_t size) const { return size_ + size < kGatherBytes; }
  // Adds bytes; put writes out what was gathered first when the bytes
  // would fill the gathering, and a long text straight from where it is,
  // without another copy.
  template <typename Put>
  void Add(std::string_view bytes, Put&& put) {
    if (!Takes(bytes.size())) {
      Drain(put);
      if (bytes.size() >= kGatherBytes) {
        put(bytes);
        return;
      }
    }
    Append(bytes);
  }
  // Adds bytes that Takes said fit.
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(bytes_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  // Hands what is gathered to put, emptied also when put stops the run:
  // nothing is written twice.
  template <typename Put>
  void Drain(Put&& put) {
    if (size_ == 0) return;
    struct Emptied {
      std::size_t& size;
      ~Emptied() { size = 0; }
    } emptied{size_};
    put(std::string_view(bytes_.get(), size_));
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

[[noreturn]] void Stop(host::FileError error, DosError not_found, const std::string& subject) {
  throw RunError(host::ToDosError(error, not_found), subject);
}

// The same for a file the host refused at path, with the host's reason.
[[noreturn]] void StopAt(host::FileSystem& file_system, host::FileError error, DosError not_found,
                         const std::string& subject, const std::string& path) {
  throw RunError(host::ToDosError(error, not_found), subject, host::RefusalReason(file_system, error, path));
}

class InputSource : public ByteSource {
 public:
  InputSource(std::unique_ptr<host::InputFile> file, std::string subject)
      : file_(std::move(file)), subject_(std::move(subject)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (ended_) return 0;
    host::FileResult<std::size_t> got = file_->Read(buffer, size);
    if (!got.ok()) Stop(got.error(), DosError::kAccessError, subject_);
    read_ += got.value();
    // A read that came short of what was asked, with the file read to the
    // size it had when it was opened, met the file's end: the read that
    // would find it is spared (one call for every report file of a hub of
    // thousands). Bytes added after that read are not read; the file is
    // read as the open saw it. A file that grew before it is read on until
    // a read finds its end, and one that shrank ends where a read finds it.
    ended_ = got.value() < size && read_ == file_->info().size;
    return got.value();
  }
  // From the size the file had when it was opened.
  std::size_t BytesLeft() const override {
    const std::uint64_t size = file_->info().size;
    return size > read_ ? static_cast<std::size_t>(size - read_) : 0;
  }

 private:
  std::unique_ptr<host::InputFile> file_;
  std::string subject_;
  std::uint64_t read_ = 0;
  bool ended_ = false;  // the end was met: no read is made
};

class OutputSink : public ByteSink {
 public:
  OutputSink(std::unique_ptr<host::OutputFile> file, std::string subject)
      : file_(std::move(file)), subject_(std::move(subject)) {}
  // What is gathered is still written; a failure can no longer be reported.
  ~OutputSink() override {
    if (file_ != nullptr) gathering_.Drain([this](std::string_view bytes) { (void)file_->Write(bytes); });
  }
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;
  void Write(std::string_view bytes) override {
    gathering_.Add(bytes, [this](std::string_view piece) { Put(piece); });
  }
  // A line that fits is gathered piece by piece; one that does not goes as
  // its joined bytes would.
  void WriteJoined(const JoinedLine& line, std::string& scratch) override {
    if (!gathering_.Takes(line.size())) {
      ByteSink::WriteJoined(line, scratch);
      return;
    }
    gathering_.Append(line.before);
    gathering_.Append(line.text);
    gathering_.Append(line.after);
  }
  void Flush() override {
    gathering_.Drain([this](std::string_view piece) { Put(piece); });
    Check(file_->Flush());
  }
  // A file system may report a full disk only when the file is closed.
  void Close() override {
    if (file_ == nullptr) return;
    gathering_.Drain([this](std::string_view piece) { Put(piece); });
    const host::FileStatus closed = file_->Close();
    file_.reset();
    Check(closed);
  }

 private:
  void Put(std::string_view bytes) { Check(file_->Write(bytes)); }
  void Check(const host::FileStatus& status) const {
    if (!status.ok()) Stop(status.error(), DosError::kAccessError, subject_);
  }
  std::unique_ptr<host::OutputFile> file_;
  std::string subject_;
  Gathering gathering_;
};

// Output added at the end of an existing file, gathered and written at its
// place.
class AppendSink : public ByteSink {
 public:
  AppendSink(std::unique_ptr<host::UpdateFile> file, std::uint64_t end, std::string subject)
      : file_(std::move(file)), end_(end), subject_(std::move(subject)) {}
  // What is gathered is still written; a failure can no longer be reported.
  ~AppendSink() override {
    if (file_ != nullptr) (void)WriteGathered();
  }
  void Write(std::string_view bytes) override {
    gathered_ += bytes;
    if (gathered_.size() >= kAppendBufferBytes) Flush();
  }
  void Flush() override { Check(WriteGathered()); }
  void Close() override {
    if (file_ == nullptr) return;
    const host::FileStatus written = WriteGathered();
    const host::FileStatus closed = file_->Close();
    file_.reset();
    Check(written);
    Check(closed);
  }

 private:
  host::FileStatus WriteGathered() {
    if (gathered_.empty()) return {};
    const host::FileStatus written = file_->WriteAt(end_, gathered_);
    if (written.ok()) {
      end_ += gathered_.size();
      gathered_.clear();
    }
    return written;
  }
  void Check(const host::FileStatus& status) const {
    if (!status.ok()) Stop(status.error(), DosError::kAccessError, subject_);
  }
  std::unique_ptr<host::UpdateFile> file_;
  std::uint64_t end_;
  std::string gathered_;
  std::string subject_;
};

// A replacement being written: the temporary file, and the final file it
// is renamed over when complete.
class ReplacementSink : public ByteSink {
 public:
  ReplacementSink(host::FileSystem& file_system, std::unique_ptr<host::OutputFile> file, std::string target,
                  std::string temporary, std::unique_ptr<host::ScopedRemoveOnSignal> removal, std::string subject)
      : file_system_(file_system),
        file_(std::move(file)),
        target_(std::move(target)),
        temporary_(std::move(temporary)),
        removal_(std::move(removal)),
        subject_(std::move(subject)) {}
  ~ReplacementSink() override { Discard(); }
  ReplacementSink(const ReplacementSink&) = delete;
  ReplacementSink& operator=(const ReplacementSink&) = delete;

  // Written through at once: a full disk is reported at the write that met it.
  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;
    const host::FileStatus written = file_->Write(bytes);
    if (!written.ok()) Fail(written.error());
  }
  void WriteJoined(const JoinedLine& line, std::string& scratch) override {
    const host::FileStatus written = file_->WriteJoined(line, scratch);
    if (!written.ok()) Fail(written.error());
  }
  void Flush() override {
    const host::FileStatus flushed = file_->Flush();
    if (!flushed.ok()) Fail(flushed.error());
  }
  // Every failure here leaves the old file as it was.
  void Close() override {
    if (done_) return;
    // A file that lost a write is never put in place.
    if (failed_) FailClosing(*failed_);
    Closing(file_->Flush());
    // The mailer often runs as another user: the new file keeps the old
    // one's owner, group and mode.
    if (const std::optional<host::FileInfo> old = file_system_.Stat(target_)) Closing(file_->CopyModeAndOwner(*old));
    Closing(file_->Sync());
    const host::FileStatus closed = file_->Close();
    file_.reset();
    Closing(closed);
    Closing(file_system_.Rename(temporary_, target_));
    done_ = true;
    removal_.reset();
    // The rename itself reaches the disk with the directory.
    const host::FileStatus synced = file_system_.SyncDirectory(host::ParentPath(target_));
    if (!synced.ok()) Stop(synced.error(), DosError::kAccessError, subject_);
  }

 private:
  // Nothing of the replacement stays: the old file is as it was.
  void Discard() {
    file_.reset();
    if (!done_) (void)file_system_.Remove(temporary_);
    done_ = true;
    removal_.reset();
  }
  // A failed write leaves the file open: the run stops, and the channels
  // discard the replacement as they are freed.
  [[noreturn]] void Fail(host::FileError error) {
    failed_ = error;
    Stop(error, DosError::kAccessError, subject_);
  }
  void Closing(const host::FileStatus& status) {
    if (!status.ok()) FailClosing(status.error());
  }
  [[noreturn]] void FailClosing(host::FileError error) {
    Discard();
    Fail(error);
  }

  host::FileSystem& file_system_;
  std::unique_ptr<host::OutputFile> file_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<host::ScopedRemoveOnSignal> removal_;
  std::string subject_;
  bool done_ = false;
  std::optional<host::FileError> failed_;
};

// The sink of a file made (or opened to be written from its start), or the
// stop for why it could not be.
std::unique_ptr<ByteSink> CreateOutput(host::FileSystem& file_system, const std::string& subject,
                                       const std::string& path,
                                       host::FileResult<std::unique_ptr<host::OutputFile>> created) {
  if (!created.ok()) StopAt(file_system, created.error(), DosError::kPathNotFound, subject, path);
  return std::make_unique<OutputSink>(std::move(created.value()), subject);
}

// Whether an open failed for want of the file itself (or of a directory on
// its way), not for what the file is.
bool Missing(host::FileError error) {
  return error == host::FileError::kNotFound || error == host::FileError::kNotDirectory;
}

}  // namespace

std::unique_ptr<ByteSource> DosFiles::OpenInput(std::string_view name, std::string* host_path,
                                                host::FileInfo* info) const {
  if (!name.empty() && name.back() == '\0') name.remove_suffix(1);
  std::string subject(name);
  if (HasWildcard(name)) throw RunError(DosError::kBadFileName, subject);
  if (!name.empty() && (name.back() == '\\' || name.back() == '/')) throw RunError(DosError::kBadFileName, subject);
  const Split split = SplitName(name);
  if (!split.ok) throw RunError(split.error, subject);
  const HostName directory = ResolveDirectory(split);
  if (!directory.ok) throw RunError(directory.error, subject, "from " + HostPathShown(split.start));
  if (split.last.empty() || split.last == "." || split.last == "..") {
    throw RunError(DosError::kFileNotFound, subject);
  }
  // Each spelling is tried by opening it, which is the look at it as well.
  // Only a regular file is read: a FIFO would wait for a writer (at the
  // open and at every read) and a device may never end. The open refuses
  // them, and a directory, before a byte is read; a name that is there but
  // cannot be read gives the open's reason.
  std::unique_ptr<host::InputFile> file;
  const std::optional<std::string> spelling =
      shared_->index.Find(directory.path, split.last, [&](const std::string& candidate) {
        const std::string path = host::JoinPath(directory.path, candidate);
        host::FileResult<std::unique_ptr<host::InputFile>> opened = file_system_->OpenForReading(path);
        if (opened.ok()) {
          file = std::move(opened.value());
          return Look::kTaken;
        }
        // A name the host will not open and cannot look at either (a
        // device name, a name it does not take) is no file there.
        if (Missing(opened.error()) || !file_system_->StatLink(path)) return Look::kMissing;
        Stop(opened.error(), DosError::kFileNotFound, subject);
      });
  if (!spelling) throw RunError(DosError::kFileNotFound, subject, "in " + HostPathShown(directory.path));
  if (host_path != nullptr) *host_path = StoredPath(directory.path, *spelling, split.last);
  if (info != nullptr) *info = file->info();
  return std::make_unique<InputSource>(std::move(file), std::move(subject));
}

std::string DosFiles::WritablePath(std::string_view name, const HostName* resolved_name) const {
  const HostName resolved = resolved_name != nullptr ? *resolved_name : ResolveForCreate(name);
  if (!resolved.ok) throw RunError(resolved.error, std::string(name));
  if (file_system_->IsDirectory(resolved.path)) throw RunError(DosError::kAccessError, std::string(name));
  NoteAdded(resolved.path);
  return resolved.path;
}

std::unique_ptr<ByteSink> DosFiles::OpenOutput(std::string_view name, bool append, std::string* host_path,
                                               const HostName* resolved_name) const {
  std::string subject(name);
  const std::string path = WritablePath(name, resolved_name);
  std::unique_ptr<ByteSink> sink;
  if (append && file_system_->Exists(path)) {
    host::FileResult<std::unique_ptr<host::UpdateFile>> opened =
        file_system_->OpenForUpdate(path, host::UpdateOpen::kExisting, host::kReadWriteForAll);
    if (!opened.ok()) StopAt(*file_system_, opened.error(), DosError::kFileNotFound, subject, path);
    std::unique_ptr<host::UpdateFile> file = std::move(opened.value());
    // Writing continues at a Ctrl-Z among the last bytes, which is dropped
    // with everything after it.
    std::uint64_t end = file->info().size;
    const std::uint64_t tail_start = end > kAppendTailBytes ? end - kAppendTailBytes : 0;
    char tail[kAppendTailBytes];
    const host::FileResult<std::size_t> got =
        file->ReadAt(tail_start, tail, static_cast<std::size_t>(end - tail_start));
    const void* ctrl_z = got.ok() ? std::memchr(tail, kCtrlZ, got.value()) : nullptr;
    if (ctrl_z != nullptr) {
      end = tail_start + static_cast<std::uint64_t>(static_cast<const char*>(ctrl_z) - tail);
      const host::FileStatus cut = file->Truncate(end);
      if (!cut.ok()) Stop(cut.error(), DosError::kAccessError, subject);
    }
    sink = std::make_unique<AppendSink>(std::move(file), end, subject);
  } else {
    sink = CreateOutput(*file_system_, subject, path, file_system_->CreateOrTruncate(path));
  }
  if (host_path != nullptr) *host_path = path;
  return sink;
}

std::unique_ptr<ByteSink> DosFiles::OpenOverwrite(std::string_view name, std::string* host_path,
                                                  const HostName* resolved_name) const {
  std::string subject(name);
  const std::string path = WritablePath(name, resolved_name);
  std::unique_ptr<ByteSink> sink = CreateOutput(*file_system_, subject, path, file_system_->CreateOrOverwrite(path));
  if (host_path != nullptr) *host_path = path;
  return sink;
}

std::unique_ptr<ByteSink> DosFiles::OpenReplacement(std::string_view name, std::string* host_path,
                                                    const HostName* resolved_name) const {
  // The name and the leftovers beside it are found from one listing at most.
  const NameIndex::Batch batch = StartBatch();
  std::string subject(name);
  const std::string path = WritablePath(name, resolved_name);
  // A link is replaced at its target: the link itself stays a link.
  host::FileResult<std::string> followed = file_system_->FinalTarget(path);
  if (!followed.ok()) Stop(followed.error(), DosError::kPathNotFound, subject);
  const std::string& target = followed.value();
  const std::optional<host::FileInfo> existing = file_system_->StatLink(target);
  if (existing && existing->kind != host::FileKind::kOrdinary) {
    throw RunError(DosError::kAccessError, subject,
                   host::RefusalReason(*file_system_, host::FileError::kNotOrdinaryFile, target));
  }
  const std::string directory = host::ParentPath(target);
  const std::string final_name(host::LastPathComponent(target));
  // What a killed run left beside a target outside the hub directory, or in
  // it before start-up cleared it.
  if (directory != working_directory_ || !shared_->temporaries_cleared) RemoveTemporaries(directory, final_name);
  const std::string temporary =
      host::JoinPath(directory, ReplacementTemporaryName(final_name, host::CurrentProcessId()));
  // Registered before it exists: a signal at any moment leaves no file.
  auto removal = std::make_unique<host::ScopedRemoveOnSignal>(temporary);
  host::FileResult<std::unique_ptr<host::OutputFile>> created =
      file_system_->CreateExclusive(temporary, host::kReadWriteForAll);
  if (!created.ok()) StopAt(*file_system_, created.error(), DosError::kPathNotFound, subject, temporary);
  if (host_path != nullptr) *host_path = path;
  return std::make_unique<ReplacementSink>(*file_system_, std::move(created.value()), target, temporary,
                                           std::move(removal), subject);
}

int DosFiles::RemoveTemporaries(const std::string& directory, std::string_view final_name) const {
  int removed = 0;
  // The names are copied: removing one changes the index's listing.
  const std::vector<std::string> names = shared_->index.Names(directory);
  for (const std::string& name : names) {
    if (!IsReplacementTemporaryName(name, final_name)) continue;
    const std::string path = host::JoinPath(directory, name);
    const std::optional<host::FileInfo> info = file_system_->StatLink(path);
    if (info && info->kind == host::FileKind::kOrdinary && !RemoveFile(path)) ++removed;
  }
  return removed;
}

int DosFiles::RemoveStaleTemporaryFiles() const {
  const int removed = RemoveTemporaries(working_directory_, {});
  shared_->temporaries_cleared = true;
  return removed;
}

}  // namespace quorvane
