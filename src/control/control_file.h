// Reading the control file line by line: keyword lines into the settings,
// report-file names into the include list, everything else to the junkyard.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/control_settings.h"
#include "dos/dos_files.h"
#include "dos/file_search.h"
#include "host/clock.h"

namespace quorvane {

// A control-file line that got the unrecognised-line entry and holds more
// than blanks: a line the operator wrote and the run did not understand.
struct LineNotUnderstood {
  long long number = 0;  // the first line is line 1
  std::string text;      // upper-cased, as the junkyard shows it

  bool operator==(const LineNotUnderstood&) const = default;
};

// What the control file tells the run.
struct ControlFile {
  ControlSettings settings;
  // The report files named, upper-cased, in the order of their lines (a
  // file named twice stands twice).
  std::vector<std::string> report_files;
  // The EXCLUDE values, in the order of their lines.
  std::vector<std::string> excludes;
  // A .QVL line named a file that is not there.
  bool missing_files = false;
  // In the order of their lines. An empty line, or one of blanks only, gets
  // the junkyard entry too, but is not among them: it asks nothing.
  std::vector<LineNotUnderstood> lines_not_understood;
};

// The keywords of the control file.
enum class ControlKeyword {
  kInclude,
  kZone,
  kAddInfo,
  kMyNetNode,
  kMyNetHub,
  kExclude,
  kOutbound,
  kUplink,
  kArchive,
  kMode,
};

struct ControlKeywordSpelling {
  std::string_view word;
  ControlKeyword keyword;
};

// Every keyword as word 1 of a line spells it, upper case. The reader looks
// words up here; the manual lists every entry.
inline constexpr ControlKeywordSpelling kControlKeywords[] = {
    {"INCLUDE", ControlKeyword::kInclude},   {"ZONE", ControlKeyword::kZone},
    {"ADDINFO", ControlKeyword::kAddInfo},   {"MYNETNODE", ControlKeyword::kMyNetNode},
    {"MYNETHUB", ControlKeyword::kMyNetHub}, {"EXCLUDE", ControlKeyword::kExclude},
    {"OUTBOUND", ControlKeyword::kOutbound}, {"UPLINK", ControlKeyword::kUplink},
    {"ARCHIVE", ControlKeyword::kArchive},   {"MODE", ControlKeyword::kMode},
};

// The keyword that the word spells exactly (so an upper-cased word), or
// nothing.
std::optional<ControlKeyword> FindControlKeyword(std::string_view word);

// How one control-file line was taken.
enum class ControlLineKind {
  kComment,       // word 1 begins with "%"
  kKeyword,       // word 1 is one of the keywords; its value is stored
  kReportFile,    // an existing file: added to the include list
  kMissingFile,   // a .QVL name in an existing directory, no such file
  kUnrecognised,  // anything else: logged with its line number
};

class ControlFileReader {
 public:
  // Receives the whole lines of one junkyard entry.
  using JunkWriter = std::function<void(const std::vector<std::string>&)>;

  // files: where report-file names are looked up (by DOS name, so letter
  // case on disk does not matter). clock: read only for a MYNETNODE line,
  // whose report name carries the day of the year it was read on.
  ControlFileReader(const DosFiles& files, Clock& clock, JunkWriter junk);

  // Takes the next line of the control file, as read (without its line end).
  // The whole line is upper-cased (a to z) first; word 1 alone decides what
  // the line is, and words are separated by blanks only, so a tab is part of
  // a word.
  ControlLineKind ReadLine(std::string_view raw_line);
  // Lines read so far, every kind counted; the first line is line 1.
  long long line_number() const { return line_number_; }

  // What the lines read so far gave.
  const ControlFile& result() const { return result_; }
  ControlFile TakeResult() { return std::move(result_); }

 private:
  // Stores the value of a keyword line.
  void ApplyKeyword(ControlKeyword keyword, const std::string& line);
  // What word 1 of an upper-cased line makes of it: a comment, a keyword,
  // or neither, when the line names a report file.
  struct LineRole {
    bool comment = false;
    std::optional<ControlKeyword> keyword;
    bool NamesFile() const { return !comment && !keyword; }
  };
  static LineRole RoleOf(const std::string& line);
  // Takes an upper-cased line in its role; search: what the lookup of the
  // name found, for a line that names a report file.
  ControlLineKind TakeLine(std::string line, const LineRole& role, FileSearch search);
  ControlLineKind TakeReportFile(std::string line, FileSearch search);

  ControlFile result_;
  const DosFiles& files_;
  Clock& clock_;
  JunkWriter junk_;
  long long line_number_ = 0;
};

// The flow-file extension a MODE value asks for: CRASH gives "CLO", HOLD
// "HLO"; NORMAL, any other word or none gives "FLO".
std::string FlowExtensionFor(std::string_view mode_word);

}  // namespace quorvane
