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

bool OpenFiles::OpenForWriting(const std::string& host_path, const host::FileInfo& info, const TakenStamp& taken) {
  return OpenAs(host_path, info, true, taken);
}

// The path asked about is looked at once by the callers, and the open files'
// paths only when their directories changed: every report file is checked
// against the run's open outputs.
bool OpenFiles::OpenAs(const std::string& host_path, const std::optional<host::FileInfo>& info, bool writing_only,
                       const TakenStamp& taken) {
  // Each question starts with no stamps, in room kept from the last one.
  Stamps& stamps = stamps_;
  stamps.of_directories.clear();
  if (!taken.directory.empty()) stamps.of_directories.emplace_back(taken.directory, taken.stamp);
  for (Ticket::Entry& entry : open_) {
    if (!entry.writing && writing_only) continue;
    if (host::FileSystem::SameFile(entry.host_path, LookAt(entry, stamps), host_path, info)) return true;
  }
  return false;
}

const std::optional<host::FileInfo>& OpenFiles::LookAt(Ticket::Entry& entry, Stamps& stamps) {
  host::FileSystem& file_system = files_.file_system();
  if (entry.directory.empty()) entry.directory = host::ParentPath(entry.host_path);
  const std::string& directory = entry.directory;
  auto stamped = std::find_if(stamps.of_directories.begin(), stamps.of_directories.end(),
                              [&](const auto& taken) { return taken.first == directory; });
  if (stamped == stamps.of_directories.end()) {
    stamps.of_directories.emplace_back(directory, file_system.SettledStamp(directory));
    stamped = std::prev(stamps.of_directories.end());
  }
  const std::optional<host::DirectoryStamp>& stamp = stamped->second;
  if (stamp && entry.looked_under == stamp) return entry.looked;
  // Looked at after the stamp was taken: a change after the stamp moves it.
  entry.looked = file_system.StatLink(entry.host_path);
  entry.looked_under = stamp;
  // A link can be pointed elsewhere without a change of the directory.
  if (entry.looked && entry.looked->kind == host::FileKind::kSymbolicLink) {
    entry.looked = file_system.Stat(entry.host_path);
    entry.looked_under.reset();
  }
  return entry.looked;
}

OpenFiles::Ticket OpenFiles::Enter(std::string host_path, bool writing) {
  Ticket::Entry& entry = open_.emplace_back();
  entry.host_path = std::move(host_path);
  entry.writing = writing;
  return Ticket(this, std::prev(open_.end()));
}

TextInputFile::TextInputFile(TextInputFile&& other) noexcept
    : reader_(std::move(other.reader_)),
      host_path_(std::move(other.host_path_)),
      ticket_(std::move(other.ticket_)) {
  other.reader_.reset();
}

void TextInputFile::Open(OpenFiles& open_files, std::string_view name) {
  if (is_open()) throw RunError(DosError::kFileAlreadyOpen, std::string(name));
  std::string host_path;
  host::FileInfo info;
  TakenStamp taken;
  std::unique_ptr<ByteSource> source = open_files.files().OpenInput(name, &host_path, &info, &taken);
  // A file still being written is not read back at the same time: its
  // reader would see only what has been written out so far, and a phase
  // that writes what it reads (the junkyard listed as a report file) would
  // feed itself until the disk is full.
  if (open_files.OpenForWriting(host_path, info, taken)) throw RunError(DosError::kFileAlreadyOpen, std::string(name));
  ticket_ = open_files.Enter(host_path, false);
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
  const HostName target = resolved != nullptr ? *resolved : files.ResolveForCreate(name);
  if (target.ok && open_files.OpenAnywhere(target.path)) throw RunError(DosError::kFileAlreadyOpen, subject);
  std::string host_path;
  auto writer = std::make_unique<TextWriter>(OpenSink(files, name, mode, &host_path, target));
  ticket_ = open_files.Enter(host_path, true);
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
  // The names are answered from one listing at one moment and acted on at
  // once. A spelling that another process adds after a listing has begun is
  // missed until the open either way; with a listing for each name, each
  // name's window was that listing's own span (milliseconds over thousands
  // of names), and here the later names' windows hold only the earlier
  // opens besides (microseconds each), with no wait and no other work in
  // between. The listing is not consulted again across the opens' own
  // changes: later lookups take it only while the directory's stamp shows
  // it valid, which those changes end, or with those changes taken in from
  // the directory's watch.
  const DirectoryListings::Listed listed = files.ListCurrentDirectory();
  std::vector<HostName> resolved;
  resolved.reserve(outputs.size());
  for (const OutputToOpen& output : outputs) resolved.push_back(files.ResolveForCreateFrom(output.name, listed));
  std::size_t next = 0;
  for (const OutputToOpen& output : outputs) output.file.Open(open_files, output.name, output.mode, &resolved[next++]);
  files.RemoveStaleTemporaryFiles(&listed);
}

}  // namespace quorvane
