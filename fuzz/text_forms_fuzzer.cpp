// The text forms on arbitrary bytes: lines, fields and records read without
// a crash or a hang, a line never holds a line end, a NUL or a Ctrl-Z, and a
// record or line written by the writer reads back as written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "util/dos_error.h"
#include "util/text_forms.h"

namespace quorvane::fuzzing {
namespace {

constexpr char kCtrlZ = '\x1a';

enum class Form { kLine, kField, kRecord };

// Reads the bytes in one form to their end. Every read moves on, so there
// can be no more reads than bytes and one more.
void ReadAll(const std::string& bytes, Form form) {
  TextReader reader(StringSource(bytes), "FUZZ.TXT");
  std::size_t reads = 0;
  while (!reader.AtEnd()) {
    if (++reads > bytes.size() + 1) Fail("a reader does not move on", bytes);
    std::string item;
    switch (form) {
      case Form::kLine:
        item = reader.ReadLine();
        if (item.find_first_of(std::string("\r\n\0", 3) + kCtrlZ) != std::string::npos)
          Fail("a line holds a line end, NUL or Ctrl-Z", item);
        break;
      case Form::kField:
        item = reader.ReadField();
        if (item.find('\0') != std::string::npos) Fail("a field holds a NUL", item);
        break;
      case Form::kRecord:
        item = reader.ReadRecord();
        if (item.find('\0') != std::string::npos) Fail("a record holds a NUL", item);
        break;
    }
  }
  // Reading past the end stops the run, as the reader promises.
  bool stopped = false;
  try {
    reader.ReadLine();
  } catch (const RunError& error) {
    stopped = error.error() == DosError::kInputPastEnd;
  }
  if (!stopped) Fail("reading past the end did not stop with Input past end of file", bytes);
}

// The bytes without what a single line cannot hold.
std::string LineText(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c != '\r' && c != '\n' && c != '\0' && c != kCtrlZ) text += c;
  }
  return text;
}

void CheckRoundTrip(const std::string& bytes) {
  const std::string text = LineText(bytes);
  std::string written;
  {
    TextWriter writer(StringSink(written));
    writer.WriteRecord(text);
    writer.PrintLine(text);
    writer.Close();
  }
  TextReader reader(StringSource(written), "FUZZ.TXT");
  if (reader.AtEnd() || reader.ReadRecord() != text) Fail("a record does not read back as written", text);
  if (reader.AtEnd() || reader.ReadLine() != text) Fail("a line does not read back as written", text);
  if (!reader.AtEnd()) Fail("bytes after the written lines", written);
}

}  // namespace
}  // namespace quorvane::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvane::fuzzing;
  const std::string bytes = BytesOf(data, size);
  ReadAll(bytes, Form::kLine);
  ReadAll(bytes, Form::kField);
  ReadAll(bytes, Form::kRecord);
  CheckRoundTrip(bytes);
  return 0;
}
