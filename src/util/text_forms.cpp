// Reading DOS text files in the line, field and record forms, and writing
// them in the print and write forms.
#include "util/text_forms.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "util/byte_chunks.h"
#include "util/dos_error.h"

namespace quorvane {
namespace {

constexpr std::size_t kBufferSize = 1 << 18;
// A line put together from more than this is given room for the rest of
// the source at once instead of doubling its room: a record of 150
// megabytes would otherwise be copied into room of 256 while its old room
// of 128 is still held. Room not written to costs address space only, not
// memory; room this large is given back after the line.
constexpr std::size_t kLongLineBytes = std::size_t{1} << 20;
// At most this much is asked for at once, so that a long line near the
// start of a file of gigabytes does not ask for room the system refuses;
// a longer line grows on from there as strings do.
constexpr std::size_t kMostRoomAtOnce = std::size_t{1} << 30;
constexpr int kCtrlZ = 0x1A;
// Lines up to this size reach the sink in one write.
constexpr std::size_t kJoinedBytes = 1 << 12;

// The first byte of [from, to) equal to c, or to.
const char* FindByte(const char* from, const char* to, char c) {
  const void* found = std::memchr(from, c, static_cast<std::size_t>(to - from));
  return found == nullptr ? to : static_cast<const char*>(found);
}

// Where the first CR, LF or Ctrl-Z in bytes stands, or bytes.size();
// has_nul tells whether a NUL comes before it. One pass, eight bytes at a
// time: the bytes below Ctrl-Z are looked at one by one, and in a line of
// text they are rare.
std::size_t LineStopIn(std::string_view bytes, bool& has_nul) {
  has_nul = false;
  const auto stops = [&has_nul](char c) {
    if (c == '\n' || c == '\r' || c == static_cast<char>(kCtrlZ)) return true;
    if (c == '\0') has_nul = true;
    return false;
  };
  std::size_t at = 0;
  while (bytes.size() - at >= sizeof(std::uint64_t)) {
    const std::uint64_t flags = chunks::BytesBelow(chunks::Load(bytes.data() + at), static_cast<unsigned>(kCtrlZ) + 1);
    if (flags == 0) {
      at += sizeof(std::uint64_t);
      continue;
    }
    at += chunks::BytesBeforeFlag(flags);
    if (stops(bytes[at])) return at;
    ++at;
  }
  for (; at < bytes.size(); ++at) {
    if (stops(bytes[at])) return at;
  }
  return bytes.size();
}

// Appends the bytes of [from, to) without their NUL bytes.
void AppendWithoutNul(std::string& out, const char* from, const char* to) {
  for (const char* nul = FindByte(from, to, '\0'); from < to; nul = FindByte(from, to, '\0')) {
    out.append(from, nul);
    from = nul == to ? to : nul + 1;
  }
}

class StringByteSource : public ByteSource {
 public:
  explicit StringByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  std::size_t BytesLeft() const override { return bytes_.size() - at_; }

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

bool TextReader::Refill() {
  if (exhausted_) return false;
  begin_ = 0;
  end_ = source_->Read(buffer_.get(), kBufferSize);
  if (end_ == 0) exhausted_ = true;
  return end_ != 0;
}

int TextReader::Peek() {
  if (begin_ == end_ && !Refill()) return -1;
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

std::string TextReader::ReadLine() { return TakeLine(ReadLineView()); }

std::string TextReader::TakeLine(std::string_view line) {
  if (line.data() != line_.data() || line.size() != line_.size()) return std::string(line);
  // The room a line put together here grew into is given back when it is
  // large, since the string lives on with the caller.
  std::string taken;
  taken.swap(line_);
  constexpr std::size_t kKeptRoom = std::size_t{1} << 16;
  if (taken.capacity() - taken.size() > kKeptRoom) taken.shrink_to_fit();
  return taken;
}

std::string_view TextReader::ReadLineView() {
  CheckNotAtEnd();
  // Each buffer is searched for the first CR, LF or Ctrl-Z in one pass; a
  // line that lies whole in the buffer and holds no NUL is handed on as it
  // stands there.
  if (line_.capacity() > kLongLineBytes) {
    line_ = std::string();
  } else {
    line_.clear();
  }
  bool gathered = false;
  while (begin_ != end_ || Refill()) {
    const char* from = buffer_.get() + begin_;
    const char* to = buffer_.get() + end_;
    bool has_nul = false;
    const char* stop = from + LineStopIn({from, static_cast<std::size_t>(to - from)}, has_nul);
    begin_ = static_cast<std::size_t>(stop - buffer_.get());
    // The line goes on in the next buffer, or ends at a CR that may have
    // its LF there: what the buffer holds of it is kept before the refill.
    const bool refill_follows = stop == to || (*stop == '\r' && begin_ + 1 == end_);
    if (gathered || has_nul || refill_follows) {
      Gather(from, stop);
      gathered = true;
    }
    if (stop == to) continue;
    // A Ctrl-Z stays where it is: it ends the file.
    if (*stop != kCtrlZ) {
      ++begin_;
      if (*stop == '\r' && Peek() == '\n') ++begin_;
    }
    if (!gathered) return {from, static_cast<std::size_t>(stop - from)};
    break;
  }
  return line_;
}

void TextReader::Gather(const char* from, const char* to) {
  const std::size_t wanted = line_.size() + static_cast<std::size_t>(to - from);
  if (wanted > line_.capacity() && wanted > kLongLineBytes) {
    line_.reserve(wanted + std::min(source_->BytesLeft(), kMostRoomAtOnce));
  }
  AppendWithoutNul(line_, from, to);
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

std::string TextReader::ReadRecord() { return std::string(ReadRecordView()); }

std::string_view TextReader::ReadRecordView() {
  std::string_view line = ReadLineView();
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"') return line.substr(1, line.size() - 2);
  if (!line.empty() && line.front() == '"') return line.substr(1);
  return line;
}

std::string_view JoinedIn(const JoinedLine& line, std::string& scratch) {
  scratch.assign(line.before);
  scratch.append(line.text);
  scratch.append(line.after);
  return scratch;
}

void ByteSink::WriteJoined(const JoinedLine& line, std::string& scratch) { Write(JoinedIn(line, scratch)); }

TextWriter::TextWriter(std::unique_ptr<ByteSink> sink) : sink_(std::move(sink)) {}

void TextWriter::Print(std::string_view text) { sink_->Write(text); }

void TextWriter::PrintLine(std::string_view text) { WriteEnclosed(text, {.before = {}, .after = "\r\n"}); }

void TextWriter::WriteRecord(std::string_view text) { WriteEnclosed(text, {.before = "\"", .after = "\"\r\n"}); }

void TextWriter::WriteEnclosed(std::string_view text, const Enclosure& enclosure) {
  if (text.size() > kJoinedBytes) {
    sink_->Write(enclosure.before);
    sink_->Write(text);
    sink_->Write(enclosure.after);
    return;
  }
  sink_->WriteJoined({.before = enclosure.before, .text = text, .after = enclosure.after}, joined_);
}

void TextWriter::Flush() { sink_->Flush(); }

void TextWriter::Close() { sink_->Close(); }

}  // namespace quorvane
