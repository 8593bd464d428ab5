// Text files as handles that close themselves, and the table of open files.
#include "dos/text_files.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

#include "host/path.h"

namespace quorvane {

OpenFiles::Ticket::Ticket(Ticket&& other) noexcept
    : table_(std::exchange(other.table_, nullptr)), entry_(other.entry_) {}

OpenFiles::Ticket& OpenFiles::Ticket::operator=(Ticket&& other) noexcept {
  if (this != &other) {
    Release();
    table_ = std::exchange(other.table_, nullptr);
    entry_ = other.entry_;
  }
  return *this;
}

void OpenFiles::Ticket::Release() {
  if (table_ == nullptr) return;
  table_->open_.erase(entry_);
  table_ = nullptr;
}

bool OpenFiles::OpenAnywhere(const std::string& host_path) {
  return !open_.empty() && OpenAs(host_path, files_.file_system().Stat(host_path), false);
}

bool OpenFiles::OpenForWriting(const std::string& host_path, const host::FileInfo& info) {
  return OpenAs(host_path, info, true);
}

bool OpenFiles::OpenAs(const std::string& host_path, const std::optional<host::FileInfo>& info,
                       bool writing_only) const {
  // The same name, whatever file it names now, or the same file under
  // another name (a link, a second name of it).
  for (const Ticket::Entry& entry : open_) {
    if (!entry.writing && writing_only) continue;
    if (host::FileSystem::SameFile(entry.host_path, std::nullopt, host_path, std::nullopt)) return true;
    if (entry.info && info && entry.info->identity == info->identity) return true;
  }
  return false;
}

OpenFiles::Ticket OpenFiles::Enter(std::string host_path, bool writing, std::optional<host::FileInfo> info) {
  Ticket::Entry& entry = open_.emplace_back();
  entry.host_path = std::move(host_path);
  entry.writing = writing;
  entry.info = info;
  return Ticket(this, std::prev(open_.end()));
}

TextInputFile::TextInputFile(TextInputFile&& other) noexcept
    : reader_(std::move(other.reader_)), host_path_(std::move(other.host_path_)), ticket_(std::move(other.ticket_)) {
  other.reader_.reset();
}

void TextInputFile::Open(OpenFiles& open_files, std::string_view name) {
  if (is_open()) throw RunError(DosError::kFileAlreadyOpen, std::string(name));
  std::string host_path;
  host::FileInfo info;
  std::unique_ptr<ByteSource> source = open_files.files().OpenInput(name, &host_path, &info);
  // A file still being written is not read back at the same time: its
  // reader would see only what has been written out so far, and a phase
  // that writes what it reads (the junkyard listed as a report file) would
  // feed itself until the disk is full.
  if (open_files.OpenForWriting(host_path, info)) throw RunError(DosError::kFileAlreadyOpen, std::string(name));
  ticket_ = open_files.Enter(host_path, false, info);
  reader_.emplace(std::move(source), std::string(name));
  host_path_ = std::move(host_path);
}

std::optional<DosError> TextInputFile::TryOpen(OpenFiles& open_files, std::string_view name) {
  // The DOS layer below reports a failed open as the error that stops a
  // run; here it is turned into the answer once, for every caller.
  try {
    Open(open_files, name);
  } catch (const RunError& error) {
    return error.error();
  }
  return std::nullopt;
}

void TextInputFile::Close() {
  reader_.reset();
  ticket_.Release();
}

TextReader& TextInputFile::Reader() {
  assert(is_open() && "the file is not open");
  return *reader_;
}

bool TextInputFile::AtEnd() { return Reader().AtEnd(); }
std::string TextInputFile::ReadLine() { return Reader().ReadLine(); }
std::string TextInputFile::ReadField() { return Reader().ReadField(); }
std::string TextInputFile::ReadRecord() { return Reader().ReadRecord(); }
std::string_view TextInputFile::ReadRecordView() { return Reader().ReadRecordView(); }

std::string_view TextInputFile::ReadLineView() { return Reader().ReadLineView(); }

std::string TextInputFile::TakeLine(std::string_view line) { return Reader().TakeLine(line); }

namespace {

// resolved: what ResolveForCreate gave for name just before.
std::unique_ptr<ByteSink> OpenSink(const DosFiles& files, std::string_view name, OutputMode mode,
                                   std::string* host_path, const HostName& resolved) {
  switch (mode) {
    case OutputMode::kReplace:
      return files.OpenReplacement(name, host_path, &resolved);
    case OutputMode::kOverwrite:
      return files.OpenOverwrite(name, host_path, &resolved);
    case OutputMode::kOutput:
    case OutputMode::kAppend:
      break;
  }
  return files.OpenOutput(name, mode == OutputMode::kAppend, host_path, &resolved);
}

}  // namespace

void TextOutputFile::Open(OpenFiles& open_files, std::string_view name, OutputMode mode, const HostName* resolved) {
  std::string subject(name);
  if (is_open()) throw RunError(DosError::kFileAlreadyOpen, subject);
  const DosFiles& files = open_files.files();
  // The name is resolved and opened from one listing at most.
  const NameIndex::Batch batch = files.StartBatch();
  const HostName target = resolved != nullptr ? *resolved : files.ResolveForCreate(name);
  if (target.ok && open_files.OpenAnywhere(target.path)) throw RunError(DosError::kFileAlreadyOpen, subject);
  std::string host_path;
  auto writer = std::make_unique<TextWriter>(OpenSink(files, name, mode, &host_path, target));
  ticket_ = open_files.Enter(host_path, true, files.file_system().Stat(host_path));
  writer_ = std::move(writer);
  mode_ = mode;
  host_path_ = std::move(host_path);
}

void TextOutputFile::Close() {
  if (!is_open()) return;
  // The handle is closed even when the file cannot be closed cleanly.
  std::unique_ptr<TextWriter> writer = std::move(writer_);
  ticket_.Release();
  writer->Close();
}

void TextOutputFile::Abandon() {
  if (!is_open()) return;
  std::unique_ptr<TextWriter> writer = std::move(writer_);
  ticket_.Release();
  // Buffered output is written out, but errors can no longer be reported.
  // A replacement is never put in place here: the run did not finish it,
  // and its writer discards it as it goes.
  if (mode_ == OutputMode::kReplace) return;
  try {
    writer->Close();
  } catch (const RunError&) {
  }
}

TextWriter& TextOutputFile::Writer() {
  assert(is_open() && "the file is not open");
  return *writer_;
}

void TextOutputFile::Print(std::string_view text) { Writer().Print(text); }
void TextOutputFile::PrintLine(std::string_view text) { Writer().PrintLine(text); }
void TextOutputFile::WriteRecord(std::string_view text) { Writer().WriteRecord(text); }

void TextOutputFile::PrintLines(const std::vector<std::string>& lines) {
  TextWriter& writer = Writer();
  for (const std::string& line : lines) writer.PrintLine(line);
}

void OpenStartUpFiles(OpenFiles& open_files, std::initializer_list<OutputToOpen> outputs) {
  const DosFiles& files = open_files.files();
  const NameIndex::Batch batch = files.StartBatch();
  for (const OutputToOpen& output : outputs) output.file.Open(open_files, output.name, output.mode);
  files.RemoveStaleTemporaryFiles();
}

}  // namespace quorvane
