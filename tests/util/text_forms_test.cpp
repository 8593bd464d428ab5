// The line, field and record forms on byte fixtures, and the print and
// write forms.
#include "util/text_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/dos_error.h"
#include "util/numbers.h"

namespace quorvane {
namespace {

using Lines = std::vector<std::string>;

std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

// Reads with the given form until the end-of-file test is true.
Lines ReadAll(const std::string& bytes, const std::function<std::string(TextReader&)>& read) {
  TextReader reader(StringSource(bytes), "TEST.TXT");
  Lines items;
  while (!reader.AtEnd()) {
    items.push_back(read(reader));
    if (items.size() > 100000) break;  // a reader that never ends must fail, not hang
  }
  return items;
}

TEST(TextFormsTest, LineForm) {
  const std::string long_line(70000, 'x');
  const std::string boundary_line(65535, 'y');  // its CR is the last byte of a 64K read, the LF the first of the next
  struct Case {
    const char* description;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF with an empty line and no final line end", "a\r\n\r\nb", {"a", "", "b"}},
      {"LF-only line ends", "a\nb\n", {"a", "b"}},
      {"lone CR", "x\ry", {"x", "y"}},
      {"LF then CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"lone CR at the end", "a\r\n\r", {"a", ""}},
      {"NUL bytes dropped", Bytes("a\0b\0\r\n\0", 7), {"ab", ""}},
      {"Ctrl-Z in mid-file ends it", "one\r\ntw\x1Ao\r\nthree", {"one", "tw"}},
      {"Ctrl-Z right after a line end", "one\r\n\x1A\r\ntwo", {"one"}},
      {"Ctrl-Z first",
       "\x1A"
       "abc",
       {}},
      {"empty file", "", {}},
      {"no empty line after the final CR LF", "a\r\n", {"a"}},
      {"blanks, tabs and high bytes kept", "  a\t\xE9  \r\n", {"  a\t\xE9  "}},
      {"quotes and commas are line bytes", "\"a\",b\r\n", {"\"a\",b"}},
      {"no limit on a line's length", long_line + "\r\nz", {long_line, "z"}},
      {"CR LF split across reads", boundary_line + "\r\nz", {boundary_line, "z"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes, [](TextReader& r) { return r.ReadLine(); }), c.lines) << c.description;
  }
}

// A line is searched several bytes at a time: each byte that ends a line,
// is dropped or is kept, at every place within such a group.
TEST(TextFormsTest, LineEndsAndControlBytesWhereverTheyStand) {
  struct Case {
    const char* description;
    std::string mark;
    // The lines of prefix + mark + "tail".
    std::function<Lines(const std::string&)> lines;
  } cases[] = {
      {"CR LF", "\r\n", [](const std::string& p) { return Lines{p, "tail"}; }},
      {"lone LF", "\n", [](const std::string& p) { return Lines{p, "tail"}; }},
      {"lone CR", "\r", [](const std::string& p) { return Lines{p, "tail"}; }},
      // A Ctrl-Z first is the end of the file: no line at all.
      {"Ctrl-Z", "\x1A", [](const std::string& p) { return p.empty() ? Lines{} : Lines{p}; }},
      {"NUL", Bytes("\0", 1), [](const std::string& p) { return Lines{p + "tail"}; }},
      {"tab", "\t", [](const std::string& p) { return Lines{p + "\ttail"}; }},
      {"Ctrl-A", "\x01", [](const std::string& p) { return Lines{p + "\x01tail"}; }},
      {"Ctrl-Y", "\x19", [](const std::string& p) { return Lines{p + "\x19tail"}; }},
      {"Escape", "\x1B", [](const std::string& p) { return Lines{p + "\x1Btail"}; }},
      {"high byte", "\x9A", [](const std::string& p) { return Lines{p + "\x9Atail"}; }},
  };
  for (const Case& c : cases) {
    for (std::size_t size = 0; size < 20; ++size) {
      const std::string prefix(size, 'x');
      EXPECT_EQ(ReadAll(prefix + c.mark + "tail", [](TextReader& r) { return r.ReadLine(); }), c.lines(prefix))
          << c.description << " after " << size << " bytes";
    }
  }
}

// Hands out its bytes a few at a time, as a slow file or a pipe would, so
// that every place a read can break at is met.
class ChunkedSource : public ByteSource {
 public:
  ChunkedSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, bytes_.size() - at_});
    bytes_.copy(buffer, n, at_);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

TEST(TextFormsTest, LinesReadAlikeWhereverTheReadsBreak) {
  struct Case {
    const char* description;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"CR LF, lone CR, lone LF", "ab\r\ncd\ref\n\r\ngh", {"ab", "cd", "ef", "", "gh"}},
      {"NUL bytes anywhere", Bytes("\0a\0\0b\r\0\n\0", 9), {"ab", "", ""}},
      {"Ctrl-Z after a CR", "one\r\x1A\ntwo", {"one"}},
      {"Ctrl-Z in a long line", std::string(40, 'x') + "\x1A" + "y", {std::string(40, 'x')}},
      {"a line over many reads", std::string(100, 'q') + "\r\n" + std::string(3, 'r'), {std::string(100, 'q'), "rrr"}},
      {"quoted records", "\"A 1/1\"\r\n\"\"\r\n", {"\"A 1/1\"", "\"\""}},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{64}}) {
      TextReader reader(std::make_unique<ChunkedSource>(c.bytes, chunk), "TEST.TXT");
      Lines lines;
      // A view lasts until the next call on the reader: each is kept as a copy.
      while (!reader.AtEnd() && lines.size() < 1000) lines.emplace_back(reader.ReadLineView());
      EXPECT_EQ(lines, c.lines) << c.description << ", read " << chunk << " bytes at a time";
    }
  }
}

TEST(TextFormsTest, LongLinesAreReadWholeWhetherTheSourceKnowsItsSizeOrNot) {
  // Lines of some megabytes, put together from many reads: room for one is
  // sized by what the source says is left, and given back after it.
  std::string first(3 << 20, 'a');
  first[1000] = '\0';
  std::string second(2 << 20, 'b');
  const std::string bytes = first + "\r\nshort\n" + second;
  first.erase(1000, 1);
  const Lines expected = {first, "short", second};
  const auto read_all = [](TextReader& reader) {
    Lines lines;
    // Both line forms in turn: each must give the whole line.
    while (!reader.AtEnd() && lines.size() < 10) {
      lines.push_back(lines.size() % 2 == 0 ? reader.ReadLine() : std::string(reader.ReadLineView()));
    }
    return lines;
  };
  TextReader sized(StringSource(bytes), "TEST.TXT");
  EXPECT_TRUE(read_all(sized) == expected) << "a source that knows its size";
  TextReader unsized(std::make_unique<ChunkedSource>(bytes, std::size_t{1} << 16), "TEST.TXT");
  EXPECT_TRUE(read_all(unsized) == expected) << "a source that does not";
}

TEST(TextFormsTest, FieldForm) {
  struct Case {
    const char* description;
    std::string bytes;
    Lines items;
  } cases[] = {
      {"blanks before skipped, blank after removed", "  one , two", {"one", "two"}},
      {"three items on a line, then the next line", "a,b,c\r\nd", {"a", "b", "c", "d"}},
      {"inner blanks kept", "a b c\r\n", {"a b c"}},
      {"empty item between commas", "a,,b", {"a", "", "b"}},
      {"leading tabs removed", "\t\tx  ,y", {"x", "y"}},
      {"unquoted item ends at a lone LF", "a\nb", {"a", "b"}},
      {"unquoted item ends at a lone CR", "a\rb", {"a", "b"}},
      {"NUL dropped in an unquoted item", Bytes("a\0b", 3), {"ab"}},
      {"Ctrl-Z ends the file",
       "a,b\x1A"
       "c",
       {"a", "b"}},
      {"quoted item holds commas", "\"a,b\",c", {"a,b", "c"}},
      {"blanks and a comma after the closing quote", "\"x\"  ,y", {"x", "y"}},
      {"quoted items on CR LF lines", "\"x\"\r\n\"y\"\r\n", {"x", "y"}},
      {"quoted item then a lone LF", "\"x\"\ny", {"x", "y"}},
      {"byte after the closing quote begins the next item", "\"x\"z", {"x", "z"}},
      {"line ends inside quotes belong to the item", "\"a\r\nb\"", {"a\r\nb"}},
      {"quoted blanks kept", "\"  a  \"", {"  a  "}},
      {"end of file before the closing quote", "\"abc", {"abc"}},
      {"NUL dropped in a quoted item", Bytes("\"a\0b\"", 5), {"ab"}},
      {"Ctrl-Z inside quotes ends the file",
       "\"ab\x1A"
       "cd\"",
       {"ab"}},
      {"a record in the write form reads back whole", "\"a,b\"\r\n", {"a,b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.bytes, [](TextReader& r) { return r.ReadField(); }), c.items) << c.description;
  }
}

TEST(TextFormsTest, ReadingAtTheEndStopsTheRun) {
  struct Case {
    const char* description;
    std::string bytes;
    int reads_before;  // line reads that succeed first
    std::function<std::string(TextReader&)> read;
  } cases[] = {
      {"line from an empty file", "", 0, [](TextReader& r) { return r.ReadLine(); }},
      {"field from an empty file", "", 0, [](TextReader& r) { return r.ReadField(); }},
      {"record from an empty file", "", 0, [](TextReader& r) { return r.ReadRecord(); }},
      {"line after the last line", "a\r\nb\r\n", 2, [](TextReader& r) { return r.ReadLine(); }},
      {"field after a Ctrl-Z",
       "a\r\n\x1A"
       "b\r\n",
       1, [](TextReader& r) { return r.ReadField(); }},
  };
  for (const Case& c : cases) {
    TextReader reader(StringSource(c.bytes), "ADDINFO.TXT");
    for (int i = 0; i < c.reads_before; ++i) reader.ReadLine();
    EXPECT_TRUE(reader.AtEnd()) << c.description;
    try {
      c.read(reader);
      ADD_FAILURE() << c.description << ": no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.error(), DosError::kInputPastEnd) << c.description;
      EXPECT_EQ(error.subject(), "ADDINFO.TXT") << c.description;
      EXPECT_STREQ(error.what(), "Input past end of file: ADDINFO.TXT") << c.description;
    }
  }
}

TEST(TextFormsTest, RecordFormRoundTrip) {
  const Lines texts = {
      "ECHO 150/1 150/2",      "a,b",       "say \"hi\" twice",    "\"", "", "  blanks around  ", "ends in a quote\"",
      "\"starts with a quote", "tab\there", "\xB3\xC4 high bytes",
  };
  std::string bytes;
  TextWriter writer(StringSink(bytes));
  for (const std::string& text : texts) writer.WriteRecord(text);
  writer.Close();
  EXPECT_EQ(bytes.substr(0, 20), "\"ECHO 150/1 150/2\"\r\n") << "quoted, then CR LF";
  EXPECT_EQ(ReadAll(bytes, [](TextReader& r) { return r.ReadRecord(); }), texts);
  EXPECT_EQ(ReadAll(bytes, [](TextReader& r) { return std::string(r.ReadRecordView()); }), texts) << "as views";
}

TEST(TextFormsTest, WriteFormKeepsInnerQuotes) {
  std::string bytes;
  TextWriter writer(StringSink(bytes));
  writer.WriteRecord("a \"b\" c");
  EXPECT_EQ(bytes, "\"a \"b\" c\"\r\n") << "an inner double quote is not doubled";
}

TEST(TextFormsTest, LinesOfAnyLengthAreWrittenWhole) {
  // Short lines are put together in room the writer keeps, long ones
  // written in pieces: around the size where one turns into the other, and
  // a short line after a long one.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                 std::size_t{4097}, std::size_t{100000}}) {
    const std::string text(size, 'r');
    std::string bytes;
    TextWriter writer(StringSink(bytes));
    writer.WriteRecord(text);
    writer.PrintLine(text);
    writer.WriteRecord("x");
    writer.Flush();
    EXPECT_EQ(bytes, "\"" + text + "\"\r\n" + text + "\r\n\"x\"\r\n") << size;
  }
}

TEST(TextFormsTest, PrintForm) {
  std::string bytes;
  TextWriter writer(StringSink(bytes));
  writer.Print("Sorting a total of");
  writer.Print(NumberItem(57LL));
  writer.PrintLine("Areas sent");
  writer.PrintLine("");
  const std::string wide(300, '-');
  writer.PrintLine(wide);
  writer.Print("open line");
  writer.Flush();
  EXPECT_EQ(bytes, "Sorting a total of 57 Areas sent\r\n\r\n" + wide + "\r\nopen line")
      << "items joined without separators, lines never wrapped";
}

}  // namespace
}  // namespace quorvane
