// Reading DOS text files in the line, field and record forms, and writing
// them in the print and write forms.
#include "util/text_forms.h"

#include <cstring>

#include "util/dos_error.h"

namespace quorvane {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kCtrlZ = 0x1A;

class StringByteSource : public ByteSource {
 public:
  explicit StringByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<ByteSink> StringSink(std::string& out) {
  class Appender : public ByteSink {
   public:
    explicit Appender(std::string& target) : target_(target) {}
    void Write(std::string_view bytes) override { target_.append(bytes); }
    void Flush() override {}

   private:
    std::string& target_;
  };
  return std::make_unique<Appender>(out);
}

std::unique_ptr<ByteSource> StringSource(std::string bytes) {
  return std::make_unique<StringByteSource>(std::move(bytes));
}

TextReader::TextReader(std::unique_ptr<ByteSource> source, std::string name)
    : source_(std::move(source)), name_(std::move(name)), buffer_(new char[kBufferSize]) {}

int TextReader::Peek() {
  if (begin_ == end_) {
    if (exhausted_) return -1;
    begin_ = 0;
    end_ = source_->Read(buffer_.get(), kBufferSize);
    if (end_ == 0) {
      exhausted_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[begin_]);
}

int TextReader::Get() {
  int c = Peek();
  if (c >= 0) ++begin_;
  return c;
}

bool TextReader::AtEnd() {
  int c = Peek();
  return c < 0 || c == kCtrlZ;
}

void TextReader::CheckNotAtEnd() {
  if (AtEnd()) throw RunError(DosError::kInputPastEnd, name_);
}

std::string TextReader::ReadLine() {
  CheckNotAtEnd();
  std::string line;
  while (!AtEnd()) {
    int c = Get();
    if (c == '\r') {
      if (Peek() == '\n') Get();
      break;
    }
    if (c == '\n') break;
    if (c != 0) line.push_back(static_cast<char>(c));
  }
  return line;
}

std::string TextReader::ReadField() {
  CheckNotAtEnd();
  while (Peek() == ' ') Get();
  std::string item;
  if (Peek() == '"') {
    Get();
    while (!AtEnd()) {
      int c = Get();
      if (c == '"') break;
      if (c != 0) item.push_back(static_cast<char>(c));
    }
    while (Peek() == ' ') Get();
    int c = Peek();
    if (c == ',' || c == '\n') {
      Get();
    } else if (c == '\r') {
      Get();
      if (Peek() == '\n') Get();
    }
    return item;
  }
  while (!AtEnd()) {
    int c = Get();
    if (c == ',' || c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') Get();
      break;
    }
    if (c != 0) item.push_back(static_cast<char>(c));
  }
  std::size_t first = item.find_first_not_of("\t\n");
  if (first == std::string::npos) return {};
  std::size_t last = item.find_last_not_of(' ');
  if (last == std::string::npos || last < first) return {};
  return item.substr(first, last - first + 1);
}

std::string TextReader::ReadRecord() {
  std::string line = ReadLine();
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"') return line.substr(1, line.size() - 2);
  if (!line.empty() && line.front() == '"') return line.substr(1);
  return line;
}

TextWriter::TextWriter(std::unique_ptr<ByteSink> sink) : sink_(std::move(sink)) {}

void TextWriter::Print(std::string_view text) { sink_->Write(text); }

void TextWriter::PrintLine(std::string_view text) {
  sink_->Write(text);
  sink_->Write("\r\n");
}

void TextWriter::WriteRecord(std::string_view text) {
  sink_->Write("\"");
  sink_->Write(text);
  sink_->Write("\"\r\n");
}

void TextWriter::Flush() { sink_->Flush(); }

void TextWriter::Close() { sink_->Close(); }

}  // namespace quorvane
