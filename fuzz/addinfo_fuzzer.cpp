// The master report's trailer on a fuzzed ADDINFO file, ADDINFO name and
// report-file names, through the output phase on the in-memory disk. The
// input is the head, a line --ADDINFO--, then the ADDINFO file's bytes; the
// head's first line is the ADDINFO line's value, its other lines are
// control-file lines, read first (a file is made for each, so most are
// report-file lines). Without the separator the whole input is the ADDINFO
// file, named HUBNEWS.TXT, beside the sample hub's five report files.
//
// Checked: the participating-node list is the report files' names joined
// and cut by the wrap rule (no line longer than 80 unless it ends at the
// only blank it has from column 73 on); each report file's "is as of" line
// and the update line follow. Text is added only from an ordinary file
// other than the report itself, and always when a plain name gives one; it
// is copied item by item with no word lost, added or changed (a word is what
// lies between blanks, tabs, line ends, commas and double quotes; NULs are
// dropped and a Ctrl-Z ends the file), and for a file without double quotes
// each line holds the words of one item between commas and line ends. When
// nothing is added the box says why. The box may show the ADDINFO name, so
// the screen reaches a checked terminal. No ADDINFO name may stop the
// output phase; a stop naming the ADDINFO name is another file's when the
// same hub without the ADDINFO line stops alike (an uplink report may have
// that name).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/control_file.h"
#include "control/work_files.h"
#include "fakes/fakes.h"
#include "fuzz_support.h"
#include "report/report_phase.h"
#include "util/dos_error.h"

namespace quorvane::fuzzing {
namespace {

constexpr std::string_view kSeparator = "\n--ADDINFO--\n";
constexpr std::string_view kDefaultHead = "HUBNEWS.TXT\n250-12.QVL\n250-13.QVL\n250-14.QVL\n251-1.QVL\n260-5.QVL";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kListLimit = 80;
constexpr std::size_t kListWrapColumn = 73;
constexpr char kCtrlZ = '\x1a';
const std::string kBlankLine(36, ' ');
constexpr std::string_view kAddingMessage = "Adding information contained in ";
constexpr std::string_view kNoAddedInformation = " - no added information";

// The rows of the report before its trailer.
constexpr std::string_view kWorkFile = "\"ECHO 250/12 250/13\"\r\n\"FIDONEWS 250/12 251/1 260/5\"\r\n";

std::vector<std::string> HeadLines(std::string_view head) {
  std::vector<std::string> lines;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    std::string line(head.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  return lines;
}

// A name the in-memory disk can hold in the hub directory as it stands.
bool DiskName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Letters, digits, ".", "_" and "-" only.
bool PlainName(std::string_view name) {
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '"') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else if (c != '\0') {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The bytes of a file as text: up to its first Ctrl-Z.
std::string_view TextOf(std::string_view bytes) { return bytes.substr(0, bytes.find(kCtrlZ)); }

// The items of a text without double quotes: what lies between commas, CR
// LF pairs, lone CRs and lone LFs; after the last separator, only what
// holds a byte (a NUL counts) is an item.
std::vector<std::string> UnquotedItems(std::string_view text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::string item;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != ',' && c != '\r' && c != '\n') {
      item += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    items.push_back(item);
    item.clear();
  }
  const char last = text.back();
  if (!item.empty() || (last != ',' && last != '\r' && last != '\n')) items.push_back(item);
  return items;
}

// Reads the report line by line from a position.
class ReportLines {
 public:
  explicit ReportLines(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}
  std::string_view Next(std::string_view what) {
    const std::size_t end = bytes_.find(kLineEnd, at_);
    if (end == std::string_view::npos) Fail("the trailer ends before " + std::string(what), bytes_.substr(at_));
    const std::string_view line = bytes_.substr(at_, end - at_);
    at_ = end + kLineEnd.size();
    return line;
  }
  void Expect(std::string_view expected, std::string_view what) {
    const std::string_view line = Next(what);
    if (line != expected) Fail("the trailer's " + std::string(what) + " is wrong", line);
  }
  std::string_view Rest() const { return bytes_.substr(at_); }

 private:
  std::string_view bytes_;
  std::size_t at_;
};

std::string BaseName(const std::string& entry) {
  std::string base = entry.substr(0, entry.find('.'));
  for (char& c : base) {
    if (c == '-') c = '/';
  }
  return base;
}

void CheckNodeList(ReportLines& lines, const std::vector<std::string>& report_files) {
  std::string list;
  for (std::size_t i = 0; i < report_files.size(); ++i) list += (i == 0 ? "" : ", ") + BaseName(report_files[i]);
  std::string_view rest = list;
  do {
    const std::string_view line = lines.Next("the participating nodes");
    if (rest.substr(0, line.size()) != line) Fail("the participating-node list lost or changed a name", line);
    const bool last = line.size() == rest.size();
    if (!last && rest.size() <= kListLimit) Fail("a participating-node list that fits was cut", line);
    if (last && line.size() > kListLimit) Fail("a participating-node list line longer than 80 was not cut", line);
    if (!last) {
      const std::size_t blank = line.find(' ', kListWrapColumn - 1);
      const bool at_its_blank = blank == line.size() - 1;
      const bool at_limit = blank == std::string_view::npos && line.size() == kListLimit &&
                            rest.find(' ', kListWrapColumn - 1) == std::string_view::npos;
      if (!at_its_blank && !at_limit) Fail("a participating-node line not cut by the wrap rule", line);
    }
    rest.remove_prefix(line.size());
  } while (!rest.empty());
}

void CheckAddedText(std::string_view added, const std::optional<std::string>& source) {
  if (!source) {
    if (!added.empty()) Fail("text added to the report from no ADDINFO file", added);
    return;
  }
  const std::string_view text = TextOf(*source);
  if (Words(text) != Words(added)) Fail("the ADDINFO text lost, added or changed a word; the report has", added);
  if (text.find('"') != std::string_view::npos) return;
  std::vector<std::vector<std::string>> expected;
  for (const std::string& item : UnquotedItems(text)) expected.push_back(Words(item));
  std::vector<std::vector<std::string>> lines;
  std::string_view rest = added;
  while (!rest.empty()) {
    const std::size_t end = rest.find(kLineEnd);
    if (end == std::string_view::npos) Fail("the ADDINFO text's last line has no line end", rest);
    lines.push_back(Words(rest.substr(0, end)));
    rest.remove_prefix(end + kLineEnd.size());
  }
  if (lines != expected) Fail("the ADDINFO lines are not one item each; the report has", added);
}

// The trailer after the report's rows; source: the ADDINFO file's bytes
// when its text was added.
void CheckTrailer(const std::string& report, const std::vector<std::string>& report_files,
                  const std::optional<std::string>& source) {
  const std::string heading = "\r\n" + kBlankLine + "\r\nThis file was compiled from the following particpating Nodes:\r\n";
  const std::size_t trailer = report.find(heading);
  if (trailer == std::string::npos) Fail("no trailer heading in the master report", report);
  ReportLines lines(report, trailer + heading.size());
  lines.Expect(kBlankLine, "blank line after the heading");
  CheckNodeList(lines, report_files);
  lines.Expect(kBlankLine, "blank line after the participating nodes");
  for (const std::string& entry : report_files)
    lines.Expect(BaseName(entry) + " is as of 14:05 on 03/07/90", "report file's line");
  lines.Expect(kBlankLine, "blank line after the report files");
  lines.Expect("Update prepared on: 03-07-1990 at: 14:05 and was compiled by Node 250/10", "update line");
  lines.Expect(kBlankLine, "blank line after the update line");
  CheckAddedText(lines.Rest(), source);
}

std::string ScreenText(const TextScreen& screen) {
  std::string text;
  for (int row = 1; row <= TextScreen::kRows; ++row) text += screen.RowText(row);
  return text;
}

// The hub of the head's lines: a file for each (most are report-file
// lines), the work file and, unless its name is taken already, the ADDINFO
// file holding body; returns the control file read from the head.
ControlFile LayOutHub(MemoryHub& hub, const std::vector<std::string>& head_lines, std::string_view body,
                      testing::FakeClock& clock) {
  for (std::size_t i = 1; i < head_lines.size(); ++i) {
    if (DiskName(head_lines[i])) hub.Write(head_lines[i], "ECHO 250/1\r\n");
  }
  hub.Write(kWorkFileName, kWorkFile);
  ControlFileReader reader(hub.files, clock, [](const std::vector<std::string>&) {});
  // The head's lines come first, so that a keyword among them cannot take
  // the report's name or the ADDINFO name away.
  for (std::size_t i = 1; i < head_lines.size(); ++i) reader.ReadLine(head_lines[i]);
  reader.ReadLine("MYNETNODE 250/10");
  reader.ReadLine("ADDINFO " + head_lines[0]);
  ControlFile control = reader.TakeResult();
  const std::string& add_info = control.settings.add_info_file;
  // The ADDINFO file is made unless its name is taken already: then what is
  // there (a report file, the work file, a directory) is the ADDINFO file.
  const HostName made = hub.files.ResolveForCreate(add_info);
  if (!add_info.empty() && made.ok && !hub.disk.Stat(made.path)) hub.disk.WriteFile(made.path, body);
  return control;
}

// Whether the output phase stops as stopped, with the same error and
// subject, on the same hub without its ADDINFO line: then the stop came
// from another file of that name (MYNETHUB BAD*H makes an uplink report
// BAD*H.QVL, a bad file name, which may be the ADDINFO name too), not from
// the ADDINFO file.
bool StopsWithoutAddInfo(const std::vector<std::string>& head_lines, std::string_view body, const RunError& stopped) {
  MemoryHub hub;
  testing::FakeClock clock(RunMoment(), testing::FileTimes::kMemory);
  ControlFile control = LayOutHub(hub, head_lines, body, clock);
  control.settings.add_info_given = false;
  control.settings.add_info_file.clear();
  OpenFiles open_files(hub.files);
  TextScreen screen;
  Console console(screen, clock);
  console.StartTimer();
  try {
    WriteReports(control, open_files, clock, console);
  } catch (const RunError& error) {
    return error.error() == stopped.error() && error.subject() == stopped.subject();
  }
  return false;
}

void Check(std::string_view input) {
  const std::size_t split = input.find(kSeparator);
  const std::string_view head = split == std::string_view::npos ? kDefaultHead : input.substr(0, split);
  const std::string_view body = split == std::string_view::npos ? input : input.substr(split + kSeparator.size());
  std::vector<std::string> head_lines = HeadLines(head);
  if (head_lines.empty()) head_lines.emplace_back();

  MemoryHub hub;
  testing::FakeClock clock(RunMoment(), testing::FileTimes::kMemory);
  const ControlFile control = LayOutHub(hub, head_lines, body, clock);
  const std::string& add_info = control.settings.add_info_file;
  const HostName source = hub.files.ResolveExisting(add_info);
  const bool ordinary = !add_info.empty() && source.ok && hub.disk.IsOrdinaryFile(source.path);

  OpenFiles open_files(hub.files);
  TextScreen screen;
  CheckedTerminal terminal(screen);
  Console console(screen, clock);
  console.StartTimer();
  try {
    WriteReports(control, open_files, clock, console);
  } catch (const RunError& error) {
    // A head line may be a MYNETHUB line whose report cannot be made: that
    // stops the run, but no ADDINFO name may.
    if (error.subject() == add_info && !StopsWithoutAddInfo(head_lines, body, error)) {
      Fail("the ADDINFO file stopped the output phase", DosErrorName(error.error()));
    }
    return;
  }
  terminal.Finish();

  const std::string& report_name = control.settings.report_file_name;
  const std::optional<std::string> report = hub.Read(report_name);
  if (!report) Fail("no master report", report_name);
  const HostName report_path = hub.files.ResolveExisting(report_name);
  // The report is never copied into itself, whatever the ADDINFO name.
  const bool readable = ordinary && !hub.disk.SameFile(source.path, report_path.path);
  const std::string shown = ScreenText(screen);
  const bool added = shown.find(kAddingMessage) != std::string::npos;
  if (added && !readable) Fail("the box says text was added from no ordinary file: " + add_info, shown);
  if (!added && shown.find(kNoAddedInformation) == std::string::npos)
    Fail("the box does not say why no text was added: " + add_info, shown);
  // A name a DOS disk can hold as it stands, of an ordinary file, is read;
  // others (with wildcards, ending in a backslash) may be refused.
  if (!added && readable && PlainName(add_info)) Fail("an ADDINFO file that is there was not added: " + add_info, shown);

  CheckTrailer(*report, control.report_files, added ? hub.disk.Contents(source.path) : std::nullopt);
}

}  // namespace
}  // namespace quorvane::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvane::fuzzing::Check(quorvane::fuzzing::BytesOf(data, size));
  return 0;
}
