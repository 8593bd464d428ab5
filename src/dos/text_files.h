// Text files as handles that close themselves, and the table of the files a
// run has open, which keeps the "File already open" rule.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_files.h"
#include "util/dos_error.h"
#include "util/text_forms.h"

namespace quorvane {

// The files open through the handles below, by host path. A file being
// written cannot be opened again, and a file open at all cannot be opened
// for writing ("File already open"); several handles may read one file.
// The table must outlive every handle opened through it.
class OpenFiles {
 public:
  explicit OpenFiles(const DosFiles& files) : files_(files) {}
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  const DosFiles& files() const { return files_; }
  // How many handles are open through the table.
  std::size_t size() const { return open_.size(); }

  // A file's place in the table while a handle holds it open; it leaves the
  // table when the ticket goes. Moves with its handle.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept;
    Ticket& operator=(Ticket&& other) noexcept;
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() { Release(); }
    void Release();

   private:
    friend class OpenFiles;
    struct Entry {
      std::string host_path;
      bool writing = false;
      // What host_path named when the file was opened; nothing when it
      // named no file (a replacement of a file that is not there yet). An
      // open file stays the file it is, so it is not looked at again.
      std::optional<host::FileInfo> info;
    };
    Ticket(OpenFiles* table, std::list<Entry>::iterator entry) : table_(table), entry_(entry) {}
    OpenFiles* table_ = nullptr;
    std::list<Entry>::iterator entry_;
  };

  // Whether a file of that host path is open anywhere.
  bool OpenAnywhere(const std::string& host_path);
  // Whether a file that was just opened, as info says it is, is open for
  // writing under that host path or another.
  bool OpenForWriting(const std::string& host_path, const host::FileInfo& info);
  // info: what host_path names now; nothing when it names no file.
  Ticket Enter(std::string host_path, bool writing, std::optional<host::FileInfo> info);

 private:
  bool OpenAs(const std::string& host_path, const std::optional<host::FileInfo>& info, bool writing_only) const;

  const DosFiles& files_;
  std::list<Ticket::Entry> open_;
};

// A text file open for reading in the line, field and record forms. Closes
// itself when it goes.
class TextInputFile {
 public:
  TextInputFile() = default;
  // The handle moved from is closed: it holds nothing.
  TextInputFile(TextInputFile&& other) noexcept;
  TextInputFile& operator=(TextInputFile&&) = delete;

  // Opens an existing regular file by DOS name; a file another handle is
  // writing is "File already open", as is a handle that is open already.
  // Any failure stops the run (RunError) with the error's name and the file.
  void Open(OpenFiles& open_files, std::string_view name);
  // The same, but a file that cannot be opened is a normal answer: the
  // error comes back and the handle stays closed.
  [[nodiscard]] std::optional<DosError> TryOpen(OpenFiles& open_files, std::string_view name);
  // Releases the file; closing a closed handle does nothing.
  void Close();

  bool is_open() const { return reader_.has_value(); }
  // The host path of the open file.
  const std::string& host_path() const { return host_path_; }

  // End-of-file test, line form, field form and record form.
  bool AtEnd();
  std::string ReadLine();
  std::string ReadField();
  std::string ReadRecord();
  // The line and record forms as views, valid until the next call on the
  // file (see TextReader::ReadLineView).
  std::string_view ReadLineView();
  std::string_view ReadRecordView();
  // The line ReadLineView has just returned, taken over where it can be
  // (see TextReader::TakeLine).
  std::string TakeLine(std::string_view line);

 private:
  TextReader& Reader();

  std::optional<TextReader> reader_;  // held here: no allocation of its own
  std::string host_path_;
  OpenFiles::Ticket ticket_;
};

// How a text file is opened for writing.
enum class OutputMode {
  kOutput,  // created, or emptied
  kAppend,  // created, or kept and written at its end
  // As output, but an existing file is written over in place and cut to
  // what was written when it is closed or abandoned (DosFiles::OpenOverwrite):
  // for the work file, rewritten whole several times a run.
  kOverwrite,
  // As output, but the old file stays as it was until Close puts the new
  // one in its place, whole (DosFiles::OpenReplacement): for the files that
  // mailers and other systems read while the run may still be writing.
  kReplace,
};

// A text file open for writing in the print and write forms. Destroyed
// without Close, it is abandoned (see Abandon).
class TextOutputFile {
 public:
  TextOutputFile() = default;
  TextOutputFile(TextOutputFile&&) noexcept = default;
  TextOutputFile& operator=(TextOutputFile&&) = delete;
  ~TextOutputFile() { Abandon(); }

  // A file open anywhere, or a handle that is open already, is "File already
  // open". Any failure stops the run with the error's name and the file.
  // resolved: what DosFiles::ResolveForCreate gave for the name a moment
  // ago, when the caller asked it.
  void Open(OpenFiles& open_files, std::string_view name, OutputMode mode, const HostName* resolved = nullptr);
  // Writes out what is buffered and releases the file; a replacement takes
  // the old file's place. The file is released also when that fails ("Disk
  // full"; a replacement then leaves the old file as it was), and the error
  // stops the run. Closing a closed handle does nothing.
  void Close();
  // Releases the file of a run that was stopped: output and append keep
  // what was written, a replacement is dropped and its old file stays as it
  // was. Never fails; does nothing on a closed handle.
  void Abandon();

  bool is_open() const { return writer_ != nullptr; }
  // The host path of the open file; for a replacement, the file it replaces.
  const std::string& host_path() const { return host_path_; }

  // Print form and write form.
  void Print(std::string_view text);
  void PrintLine(std::string_view text);
  void PrintLines(const std::vector<std::string>& lines);
  void WriteRecord(std::string_view text);

 private:
  TextWriter& Writer();

  OutputMode mode_ = OutputMode::kOutput;
  std::unique_ptr<TextWriter> writer_;
  std::string host_path_;
  OpenFiles::Ticket ticket_;
};

// A file that OpenStartUpFiles opens.
struct OutputToOpen {
  TextOutputFile& file;
  std::string_view name;
  OutputMode mode;
};

// Opens the files in turn, as TextOutputFile::Open does, and then removes
// the temporary files that replacements of a killed run left in the current
// directory (DosFiles::RemoveStaleTemporaryFiles), all in one batch of
// lookups: what start-up makes and clears in a hub of thousands of report
// files costs at most one listing.
void OpenStartUpFiles(OpenFiles& open_files, std::initializer_list<OutputToOpen> outputs);

}  // namespace quorvane
