// Reading DOS text files in the line, field and record forms, and writing
// them in the print and write forms.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

// Where a reader's bytes come from: a file, or a string in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to size bytes; returns how many, 0 at the physical end.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // How many bytes are left to read, as far as the source knows (a file may
  // still grow or shrink); 0 when it does not know. A reader sizes a long
  // line's room by it.
  virtual std::size_t BytesLeft() const { return 0; }
};

// A text and what a line form puts before and after it, written as one.
struct JoinedLine {
  std::string_view before;
  std::string_view text;
  std::string_view after;
  std::size_t size() const { return before.size() + text.size() + after.size(); }
};

// Where a writer's bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of bytes or stops the run (a full disk is "Disk full").
  virtual void Write(std::string_view bytes) = 0;
  // Writes the line's pieces one after another as one Write of their joined
  // bytes would; a sink that gathers its bytes puts each where it belongs.
  // This default joins them in scratch, which keeps its room from call to
  // call.
  virtual void WriteJoined(const JoinedLine& line, std::string& scratch);
  // Hands everything buffered to the host; stops the run on failure.
  virtual void Flush() = 0;
  // Flushes and releases the file; stops the run on failure. Nothing may be
  // written afterwards.
  virtual void Close() { Flush(); }
};

// Puts the line's pieces one after another in scratch (replacing what it
// held) and returns them so joined; scratch keeps its room for the next line.
std::string_view JoinedIn(const JoinedLine& line, std::string& scratch);

std::unique_ptr<ByteSource> StringSource(std::string bytes);
// A sink that appends every byte written to out, which must outlive it.
std::unique_ptr<ByteSink> StringSink(std::string& out);

// Reads a DOS text file. A line (and an unquoted field) ends at CR LF, at a
// lone CR or at a lone LF, so files from DOS and from Linux editors read
// alike; NUL bytes are dropped; a Ctrl-Z ends the file. Reading when AtEnd()
// is true stops the run with "Input past end of file". Only the current
// line and one buffer are held, whatever the size of the file.
class TextReader {
 public:
  // name is what an error report names.
  TextReader(std::unique_ptr<ByteSource> source, std::string name);

  // True when the next byte would be the physical end or a Ctrl-Z.
  bool AtEnd();

  // Line form: the bytes up to the line end, without it.
  std::string ReadLine();
  // The same line as a view that stays valid until the next call on the
  // reader (AtEnd included): most lines are handed on straight from the
  // read buffer, with no copy.
  std::string_view ReadLineView();
  // The line ReadLineView has just returned as a string of its own; one that
  // the reader put together from several reads is taken over, not copied, so
  // that a line of tens of megabytes is held once.
  std::string TakeLine(std::string_view line);

  // Field form: one item. Blanks before it are skipped; a quoted item runs to
  // the next double quote (commas and line ends included), and what follows
  // up to a comma or line end is consumed; an unquoted item runs to the next
  // comma or line end, loses leading tabs and trailing blanks.
  std::string ReadField();

  // One record written in the write form: the whole line with its enclosing
  // double quotes removed, the exact inverse of WriteRecord even when the
  // text itself holds double quotes or commas.
  std::string ReadRecord();
  // The same record as a view, valid as ReadLineView's.
  std::string_view ReadRecordView();

 private:
  int Peek();
  int Get();
  void CheckNotAtEnd();
  // Refills an empty buffer; false at the physical end.
  bool Refill();

  std::unique_ptr<ByteSource> source_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool exhausted_ = false;
  // A line that spans buffers or holds NUL bytes is put together here.
  std::string line_;
  // Appends [from, to) of the buffer to line_ without its NUL bytes, in
  // room sized for the rest of the source once the line is long.
  void Gather(const char* from, const char* to);
};

// Writes a DOS text file in the print form: strings byte for byte, lines
// ended by CR LF, never wrapped.
class TextWriter {
 public:
  explicit TextWriter(std::unique_ptr<ByteSink> sink);

  void Print(std::string_view text);
  void PrintLine(std::string_view text);
  // Write form: the text in double quotes (inner quotes unchanged), CR LF.
  void WriteRecord(std::string_view text);
  void Flush();
  void Close();

 private:
  // What a line form puts around its text.
  struct Enclosure {
    std::string_view before;
    std::string_view after;
  };
  // Hands the sink the text and what encloses it as one write, so that a
  // line costs one call; a long text goes in three, without a copy.
  void WriteEnclosed(std::string_view text, const Enclosure& enclosure);

  std::unique_ptr<ByteSink> sink_;
  // Where a sink without a buffer of its own joins a line (WriteJoined).
  std::string joined_;
};

}  // namespace quorvane
