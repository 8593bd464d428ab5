// quorvane --check: the run's steps walked through by looking, never by
// writing, each told on a line of its own.
#include "driver/check.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "control/control_file.h"
#include "control/junkyard.h"
#include "control/work_files.h"
#include "dos/environment.h"
#include "driver/hub_lock.h"
#include "driver/run.h"
#include "feeds/feed_reader.h"
#include "host/path.h"
#include "host/process.h"
#include "host/process_ids.h"
#include "outbound/archive.h"
#include "outbound/flow_file.h"
#include "outbound/outbound_phase.h"
#include "qvcmd/command_processor.h"
#include "report/report_phase.h"
#include "util/dates.h"
#include "util/dos_error.h"
#include "util/printable.h"
#include "util/run_log.h"
#include "util/strings.h"
#include "util/text_forms.h"
#include "util/words.h"

namespace quorvane {
namespace {

constexpr std::string_view kCheckArgument = " --check";
// A report line from a megabyte on is handed to the examiner to keep, as
// the feed phase does.
constexpr std::size_t kTakenLineBytes = std::size_t{1} << 20;
// A busy flag holds two short lines.
constexpr std::size_t kBusyFlagBytes = 64;

// What stands under a name, in words.
std::string_view KindWords(host::FileKind kind) {
  switch (kind) {
    case host::FileKind::kOrdinary:
      return "an ordinary file";
    case host::FileKind::kDirectory:
      return "a directory";
    case host::FileKind::kSymbolicLink:
      return "a symbolic link";
    case host::FileKind::kOther:
      break;
  }
  return "a FIFO or a device";
}

// "1 area record", "2 area records".
std::string Counted(long long count, std::string_view one, std::string_view more) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : more);
}

// A host path from the root, with "." and ".." taken out, for telling the
// operator where a name leads.
std::string PlainHostPath(const DosFiles& files, const std::string& path) {
  const std::string absolute = host::IsAbsolutePath(path) ? path : host::JoinPath(files.host_directory(), path);
  std::vector<std::string_view> parts;
  const std::string_view below = host::PathBelowRoot(absolute);
  for (std::size_t at = 0; at <= below.size();) {
    std::size_t end = at;
    while (end < below.size() && !host::IsPathSeparator(below[end])) ++end;
    const std::string_view part = below.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string plain = host::RootOf(absolute);
  for (const std::string_view part : parts) plain = host::JoinPath(plain, part);
  return plain;
}

// Why a MYNETNODE or MYNETHUB value is no network address, if it is none:
// the report named after it would be written wherever the value points.
std::optional<std::string_view> NotAnAddress(std::string_view value) {
  for (const char c : value) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) return "holds control bytes";
  }
  const char first = UpperCaseByte(value.empty() ? ' ' : value[0]);
  if (value.size() >= 2 && value[1] == ':' && first >= 'A' && first <= 'Z') return "names a drive";
  if (value.find('\\') != std::string_view::npos) return "holds a path";
  return std::nullopt;
}

// Reads an open file for the text reader; a failed read ends the bytes and
// is kept for the check to tell.
class LookedSource : public ByteSource {
 public:
  LookedSource(std::unique_ptr<host::InputFile> file, std::optional<host::FileError>* failure)
      : file_(std::move(file)), failure_(failure) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    if (failure_->has_value()) return 0;
    const host::FileResult<std::size_t> got = file_->Read(buffer, size);
    if (!got.ok()) {
      *failure_ = got.error();
      return 0;
    }
    read_ += got.value();
    return got.value();
  }
  std::size_t BytesLeft() const override {
    const std::uint64_t size = file_->info().size;
    return size > read_ ? static_cast<std::size_t>(size - read_) : 0;
  }

 private:
  std::unique_ptr<host::InputFile> file_;
  std::optional<host::FileError>* failure_;
  std::uint64_t read_ = 0;
};

// Opens the file at a host path for reading when the look at it showed an
// ordinary file, and only when the file opened is the one looked at: a FIFO
// or a device put in its place is never read. Null otherwise.
std::unique_ptr<host::InputFile> OpenLookedAt(host::FileSystem& file_system, const std::string& path,
                                              const host::FileInfo& looked) {
  if (looked.kind != host::FileKind::kOrdinary) return nullptr;
  host::FileResult<std::unique_ptr<host::InputFile>> opened = file_system.OpenForReading(path);
  if (!opened.ok() || opened.value()->info().identity != looked.identity) return nullptr;
  return std::move(opened.value());
}

// A file found by its DOS name as the run would open it for reading, looked
// at first: what stands there, and the open file when it is ordinary.
struct LookedFile {
  std::optional<DosError> refused;  // why the run could not read it
  std::string what;                 // when refused: what stands there instead, if anything
  std::string path;                 // the host path, when found
  host::FileInfo info;
  std::unique_ptr<host::InputFile> file;
};

LookedFile LookAndOpen(const DosFiles& files, std::string_view name) {
  LookedFile looked;
  // A pattern or a directory's name is no file to read.
  if (name.empty() || HasWildcard(name) || name.back() == '\\' || name.back() == '/') {
    looked.refused = DosError::kBadFileName;
    return looked;
  }
  const FoundFile found = files.Search(name);
  switch (found.search) {
    case FileSearch::kFound:
      break;
    case FileSearch::kNoDirectory:
      looked.refused = DosError::kPathNotFound;
      return looked;
    case FileSearch::kNoFile:
      looked.refused = DosError::kBadFileName;
      return looked;
    case FileSearch::kNoMatch: {
      looked.refused = DosError::kFileNotFound;
      const HostName other = files.ResolveExisting(name);
      if (!other.ok) return looked;
      // Something that is no ordinary file: the run's open refuses it.
      looked.refused = DosError::kAccessError;
      if (const std::optional<host::FileInfo> info = files.file_system().StatLink(other.path)) {
        looked.what = KindWords(info->kind);
      }
      return looked;
    }
  }
  looked.path = found.path;
  looked.info = found.info;
  looked.file = OpenLookedAt(files.file_system(), found.path, found.info);
  if (looked.file == nullptr) looked.refused = DosError::kAccessError;
  return looked;
}

// The first bytes of an ordinary file at a host path that was looked at;
// nothing when it cannot be read.
std::optional<std::string> FirstBytes(host::FileSystem& file_system, const std::string& path,
                                      const host::FileInfo& looked, std::size_t count) {
  std::unique_ptr<host::InputFile> file = OpenLookedAt(file_system, path, looked);
  if (file == nullptr) return std::nullopt;
  std::string bytes(count, '\0');
  const host::FileResult<std::size_t> got = file->Read(bytes.data(), bytes.size());
  if (!got.ok()) return std::nullopt;
  bytes.resize(got.value());
  return bytes;
}

// What the examiner made of one report file's lines.
struct FeedTally {
  std::optional<AreaShape> form;  // of the first area line
  long long records = 0;
  long long excluded = 0;
  long long without_node = 0;
  std::array<long long, 4> towed{};  // by TowReason
  void Take(const LineVerdict& verdict) {
    if (verdict.outcome == LineOutcome::kTowed) {
      ++towed[static_cast<std::size_t>(verdict.reason)];
      return;
    }
    if (!form) form = verdict.shape;
    if (verdict.outcome == LineOutcome::kRecord) ++records;
    if (verdict.outcome == LineOutcome::kExcluded) ++excluded;
    if (verdict.outcome == LineOutcome::kNoNode) ++without_node;
  }
};

std::string_view FormWords(AreaShape shape) {
  switch (shape) {
    case AreaShape::kPathFirst:
      return "AREAS.BBS (a path, then the area name)";
    case AreaShape::kNumberAndPath:
      return "ECHO.CTL (an area number and a path)";
    case AreaShape::kFourDog:
      return "FOUR DOG (the area name, E and ^1)";
    case AreaShape::kNumberOnly:
      break;
  }
  return "ECHO.CTL (an area number, then the area name)";
}

// What an empty value of a keyword leaves the run with; nothing for a
// keyword that takes no value.
std::optional<std::string_view> EmptyValueWords(ControlKeyword keyword) {
  switch (keyword) {
    case ControlKeyword::kInclude:
      return std::nullopt;
    case ControlKeyword::kZone:
      return "the zone prefix is a lone \":\"";
    case ControlKeyword::kAddInfo:
      return "no added information";
    case ControlKeyword::kMyNetNode:
      return "no master report";
    case ControlKeyword::kMyNetHub:
      return "no uplink report";
    case ControlKeyword::kExclude:
      return "it excludes nothing";
    case ControlKeyword::kOutbound:
      return "no outbound directory";
    case ControlKeyword::kUplink:
      return "no uplink address";
    case ControlKeyword::kArchive:
      return "no archiver";
    case ControlKeyword::kMode:
      return "normal mail (.FLO)";
  }
  return std::nullopt;
}

// The walk through the run's steps; every line it tells is kept in order.
class Checker {
 public:
  explicit Checker(const CheckContext& context) : context_(context), files_(context.files) {}

  CheckOutcome Check() {
    // One batch: the check lists each directory at most once.
    const NameIndex::Batch batch = files_.StartBatch();
    TellWho();
    // A root run that could not become the hub's owner reads nothing.
    if (context_.user_switch.failed()) {
      WouldStop(RunError(DosError::kPermissionDenied, {}, context_.user_switch.reason));
      return Finish();
    }
    const std::string control_name = ControlFileNameOf(context_.command_tail);
    LookedFile control_file = LookAndOpen(files_, control_name);
    if (control_file.refused) {
      Tell("setting: control file " + control_name + " cannot be read" + WhatStands(control_file));
      WouldStop(RunError(*control_file.refused, control_name));
    } else {
      Tell("setting: control file " + control_name);
    }
    CheckLock();
    CheckStartUpFiles();
    if (control_file.refused) return Finish();
    const ControlFile control = ReadControlFile(control_name, std::move(control_file.file));
    CheckReportNames(control.settings);
    if (control.report_files.empty()) {
      // The run ends after its control file: what follows is never reached.
      Tell("setting: no report file exists: the run stops after its control file, with \"" + StopLine() + "\"");
      Shortfall(ExitReasonText(ExitReason(ExitCause::kNoReportFile)));
      reached_ = false;
    }
    CheckReportFiles(control);
    CheckReportOutputs(control.settings);
    CheckAddInfo(control.settings);
    CheckOutbound(control.settings);
    CheckArchive(control.settings);
    return Finish();
  }

 private:
  // A line as the operator reads it: control bytes and bytes that are no
  // part of UTF-8 shown as \xNN.
  void Tell(std::string_view line) {
    text_ += PrintableText(line);
    text_ += '\n';
  }

  // What the run would do short of what its control file asks.
  void Shortfall(std::string reason) { shortfalls_.push_back(std::move(reason)); }

  // The error that would stop the run here; the first one the run reaches
  // decides the check's exit code. Returns its text, as standard error
  // would show it.
  std::string WouldStop(const RunError& stop) {
    std::string text = stop.what();
    if (!stop.reason().empty()) text += " (" + stop.reason() + ")";
    if (reached_ && !first_stop_) first_stop_ = std::make_pair(stop.error(), text);
    return text;
  }

  // The stop of a file the run writes, when it would meet one: a name that
  // gives no file, a directory in its place, or no leave to write it (or,
  // for a new file or a replacement, its directory).
  std::optional<std::string> WriteStop(const std::string& name, bool replaced) {
    const HostName resolved = files_.ResolveForCreate(name);
    if (!resolved.ok) return WouldStop(RunError(resolved.error, name));
    host::FileSystem& file_system = files_.file_system();
    const std::optional<host::FileInfo> info = file_system.Stat(resolved.path);
    const bool refused = (info && (info->kind == host::FileKind::kDirectory || !file_system.Writable(resolved.path))) ||
                         ((!info || replaced) && !file_system.Writable(host::ParentPath(resolved.path)));
    if (refused) return WouldStop(RunError(DosError::kAccessError, name));
    return std::nullopt;
  }

  static std::string WhatStands(const LookedFile& looked) {
    std::string words = ": " + std::string(DosErrorName(*looked.refused));
    if (!looked.what.empty()) words += " (" + looked.what + " stands there)";
    return words;
  }

  void TellWho() {
    std::string hub = "setting: hub directory " + files_.host_directory();
    if (!context_.hub_owner.empty()) hub += ", owned by " + context_.hub_owner;
    Tell(hub);
    const host::UserSwitch& user_switch = context_.user_switch;
    if (user_switch.failed()) {
      Tell("setting: checked as user " + context_.user + ": the run would stop: " + user_switch.reason);
      return;
    }
    std::string user = "setting: checked as user " + context_.user;
    if (user_switch.switched()) user += ", the hub directory's owner, instead of root, as the run does";
    Tell(user);
  }

  void CheckLock() {
    const HostName lock = files_.ResolveExisting(kHubLockFileName);
    host::FileSystem& file_system = files_.file_system();
    if (!lock.ok) {
      std::string line = std::string("lock: ") + kHubLockFileName + " does not exist: the run makes it";
      if (const std::optional<std::string> stop = WriteStop(kHubLockFileName, false)) {
        line += ", but would stop: " + *stop;
      }
      Tell(line);
      return;
    }
    const std::string name(host::LastPathComponent(lock.path));
    // Never followed: a link in the lock's place stops the run.
    const std::optional<host::FileInfo> info = file_system.StatLink(lock.path);
    if (!info || info->kind != host::FileKind::kOrdinary) {
      const std::string what = info ? std::string(KindWords(info->kind)) : "nothing to look at";
      Tell("lock: " + name + " is " + what +
           ": the run would stop: " + WouldStop(RunError(DosError::kAccessError, name + " is not an ordinary file")));
      return;
    }
    std::string line = "lock: " + name;
    const std::optional<std::string> start = FirstBytes(file_system, lock.path, *info, kLockHolderBytes);
    // 0: no number (no process has it).
    const long long holder = start ? LockHolderNumber(*start).value_or(0) : 0;
    if (holder == 0) {
      line += " names no process";
    } else if (host::ProcessIsGone(holder)) {
      line += " was last taken by process " + std::to_string(holder) + ", which has ended";
    } else {
      line += " was last taken by process " + std::to_string(holder) +
              ", which is still running: while it holds the lock, a run stops with " +
              std::string(DosErrorName(DosError::kPermissionDenied));
    }
    if (!file_system.Writable(lock.path)) {
      line += "; the run would stop: " + WouldStop(RunError(DosError::kAccessError, name));
    }
    Tell(line);
  }

  void CheckStartUpFiles() {
    for (const char* name : {kWorkFileName, kJunkyardFileName}) {
      if (const std::optional<std::string> stop = WriteStop(name, false)) {
        Tell(std::string("setting: ") + name + " cannot be written: the run would stop: " + *stop);
      }
    }
  }

  // Reads the control file as the run does, telling each line the
  // junkyard would get and each keyword without a value.
  ControlFile ReadControlFile(const std::string& name, std::unique_ptr<host::InputFile> file) {
    std::optional<host::FileError> failure;
    TextReader lines(std::make_unique<LookedSource>(std::move(file), &failure), name);
    // The junkyard's entries are what the check tells instead.
    ControlFileReader reader(files_, context_.clock, [](const std::vector<std::string>&) {});
    long long not_understood = 0;
    while (!lines.AtEnd()) {
      const std::string raw = lines.ReadLine();
      const ControlLineKind kind = reader.ReadLine(raw);
      const std::string line = UpperCase(raw);
      const std::string head = "line " + std::to_string(reader.line_number()) + ": ";
      switch (kind) {
        case ControlLineKind::kUnrecognised:
          if (line.find_first_not_of(' ') == std::string::npos) {
            Tell(head + (line.empty() ? "an empty line" : "a line of blanks only") +
                 ": not understood, noted in the junkyard but not counted");
          } else {
            ++not_understood;
            Tell(head + line + ": not understood: " + WhyNotUnderstood(line));
          }
          break;
        case ControlLineKind::kMissingFile:
          Tell(head + line + ": a missing report file, noted in the junkyard: " + WhatStandsInstead(line));
          break;
        case ControlLineKind::kKeyword:
          TellEmptyValue(reader.line_number(), line);
          break;
        case ControlLineKind::kComment:
        case ControlLineKind::kReportFile:
          break;
      }
    }
    if (failure) {
      Tell("setting: control file " + name + " cannot be read to its end: the run would stop: " +
           WouldStop(RunError(host::ToDosError(*failure, DosError::kAccessError), name)));
    }
    if (not_understood > 0) {
      Shortfall(ExitReasonText(LinesNotUnderstood(not_understood)));
    }
    return reader.TakeResult();
  }

  // "no such file", or what stands under the name that is no ordinary file.
  std::string WhatStandsInstead(const std::string& name) const {
    const HostName other = files_.ResolveExisting(name);
    const std::optional<host::FileInfo> info = other.ok ? files_.file_system().StatLink(other.path) : std::nullopt;
    if (!info) return "no such file";
    return "no ordinary file (" + std::string(KindWords(info->kind)) + " stands there)";
  }

  std::string WhyNotUnderstood(const std::string& line) const {
    const std::string word = NthWord(line, 1);
    const std::size_t tab = word.find('\t');
    if (tab != std::string::npos && FindControlKeyword(word.substr(0, tab))) {
      return "no keyword (a tab parts no words: only a blank does) and " + WhatStandsInstead(line);
    }
    if (files_.Search(line).search == FileSearch::kNoFile) return "no keyword and no file name";
    return "no keyword and " + WhatStandsInstead(line);
  }

  // A keyword line of that number whose value is empty, and what that
  // leaves the run with.
  void TellEmptyValue(long long number, const std::string& line) {
    const std::string word = NthWord(line, 1);
    const std::optional<ControlKeyword> keyword = FindControlKeyword(word);
    if (!keyword) return;
    const std::optional<std::string_view> consequence = EmptyValueWords(*keyword);
    if (!consequence) return;
    // ARCHIVE's value is the rest of the line, from its eighth byte.
    const bool empty = *keyword == ControlKeyword::kArchive
                           ? ArchiverName(line.size() > 7 ? line.substr(7) : std::string()).empty()
                           : NthWord(line, 2).empty();
    if (empty) Tell("line " + std::to_string(number) + ": " + word + " has no value: " + std::string(*consequence));
  }

  void TellAddress(std::string_view keyword, const std::string& value, const std::string& report) {
    const std::optional<std::string_view> why = NotAnAddress(value);
    if (!why) return;
    const HostName resolved = files_.ResolveForCreate(report);
    const std::string where = resolved.ok ? PlainHostPath(files_, resolved.path) : report;
    Tell("setting: " + std::string(keyword) + " " + value + " " + std::string(*why) +
         " and is not a network address: the report would be written to " + where);
  }

  void CheckReportNames(const ControlSettings& settings) {
    const std::string& master = settings.report_file_name;
    if (master.empty()) {
      Tell("setting: no master report: the control file gives no MYNETNODE address");
    } else {
      const DosDateTime today = context_.clock.Now();
      const int days = IsLeapYear(today.year) ? 366 : 365;
      const int day = DayOfYear(today.year, today.month, today.day);
      std::string tomorrow = std::to_string(day % days + 1);
      tomorrow.insert(0, 3 - tomorrow.size(), '0');
      Tell("setting: master report " + master + " today; a run after midnight writes " +
           master.substr(0, master.size() - 3) + tomorrow);
      TellAddress("MYNETNODE", settings.my_node, master);
    }
    if (!settings.hub_given) {
      Tell("setting: no uplink report: the control file has no MYNETHUB line");
    } else if (settings.my_hub.empty()) {
      Tell("setting: no uplink report: MYNETHUB gives no address");
    } else {
      const std::string uplink = settings.my_hub + ".QVL";
      Tell("setting: uplink report " + uplink);
      TellAddress("MYNETHUB", settings.my_hub, uplink);
    }
  }

  void CheckReportFiles(const ControlFile& control) {
    // One test of the areas for all the files, as the run has.
    ExcludedAreas excluded(control.excludes);
    std::optional<ReportLineExaminer> examiner;
    for (const std::string& name : control.report_files) {
      FeedRules rules;
      rules.sender_node = SenderNodeOf(name);
      rules.zone_prefix = control.settings.zone_prefix;
      rules.include_sender = control.settings.include_sender;
      rules.excluded = &excluded;
      if (examiner) {
        examiner->Follow(rules);
      } else {
        examiner.emplace(rules);
      }
      CheckReportFile(name, *examiner);
    }
  }

  void CheckReportFile(const std::string& name, ReportLineExaminer& examiner) {
    const std::string head = "report " + name + ": ";
    LookedFile report = LookAndOpen(files_, name);
    if (report.refused) {
      Tell(head + "cannot be read" + WhatStands(report) + "; the run notes it in the junkyard and goes on");
      return;
    }
    const std::string on_disk(host::LastPathComponent(report.path));
    Tell(head + on_disk + ", " + std::to_string(report.info.size) + " bytes, " +
         MinuteStampText(context_.clock.LocalTimeOf(report.info.modified)));
    // Another spelling beside it is told as the run tells it on standard
    // error.
    const std::vector<FoundFile> spellings = files_.SpellingsOf(name);
    if (spellings.size() > 1) Tell(head + SpellingsLine(spellings, context_.clock));
    TellTally(head, TallyLines(name, report, examiner));
  }

  // The open report file's lines as the feed phase reads them, each judged
  // by the examiner.
  FeedTally TallyLines(const std::string& name, LookedFile& report, ReportLineExaminer& examiner) {
    std::optional<host::FileError> failure;
    TextReader lines(std::make_unique<LookedSource>(std::move(report.file), &failure), name);
    FeedTally tally;
    const auto examine = [&](std::string_view line) {
      if (line.size() < kTakenLineBytes) {
        tally.Take(examiner.Examine(line));
        return;
      }
      std::string taken = lines.TakeLine(line);
      tally.Take(examiner.ExamineTaking(taken));
    };
    if (!lines.AtEnd()) {
      // The first line is read again as an ordinary line unless the origin
      // note uses it up.
      const std::string_view first_line = lines.ReadLineView();
      if (!FirstLineConsumed(first_line)) examine(first_line);
      while (!lines.AtEnd()) examine(lines.ReadLineView());
    }
    if (failure) {
      Tell("report " + name + ": cannot be read to its end: the run would stop: " +
           WouldStop(RunError(host::ToDosError(*failure, DosError::kAccessError), name)));
    }
    return tally;
  }

  void TellTally(const std::string& head, const FeedTally& tally) {
    Tell(head + (tally.form ? "form " + std::string(FormWords(*tally.form)) : std::string("no area line")));
    std::string kept = head + Counted(tally.records, "area record", "area records") + " kept, " +
                       Counted(tally.excluded, "area line", "area lines") + " dropped by EXCLUDE";
    if (tally.without_node > 0) {
      kept += ", " + Counted(tally.without_node, "area line", "area lines") + " naming no node dropped";
    }
    Tell(kept);
    struct ReasonWords {
      TowReason reason;
      std::string_view one;
      std::string_view more;
    };
    constexpr ReasonWords kReasons[] = {
        {TowReason::kPointBoss, "point/boss line", "point/boss lines"},
        {TowReason::kComment, "comment line", "comment lines"},
        {TowReason::kBlankLine, "blank line", "blank lines"},
        {TowReason::kNoNodeAddress, "line without a node address", "lines without a node address"},
    };
    std::string towed;
    for (const ReasonWords& words : kReasons) {
      const long long count = tally.towed[static_cast<std::size_t>(words.reason)];
      if (count == 0) continue;
      if (!towed.empty()) towed += ", ";
      towed += Counted(count, words.one, words.more);
    }
    Tell(head + "towed to the junkyard: " + (towed.empty() ? "nothing" : towed));
  }

  void CheckReportOutputs(const ControlSettings& settings) {
    const std::string& master = settings.report_file_name;
    if (!master.empty()) {
      if (const std::optional<std::string> stop = WriteStop(master, true)) {
        Tell("setting: master report " + master + " cannot be written: the run would stop: " + *stop);
      }
    }
    if (settings.hub_given && !settings.my_hub.empty()) {
      const std::string uplink = settings.my_hub + ".QVL";
      if (const std::optional<std::string> stop = WriteStop(uplink, true)) {
        Tell("setting: uplink report " + uplink + " cannot be written: the run would stop: " + *stop);
      }
    }
  }

  void CheckAddInfo(const ControlSettings& settings) {
    if (!settings.add_info_given) return;
    const std::string& name = settings.add_info_file;
    const std::string head = "addinfo: " + name;
    const std::string& master = settings.report_file_name;
    if (master.empty()) {
      Tell(head + " is not used: there is no master report");
      return;
    }
    const HostName as_report = files_.ResolveForCreate(name);
    const HostName report = files_.ResolveForCreate(master);
    host::FileSystem& file_system = files_.file_system();
    if (as_report.ok && report.ok && file_system.SameFile(as_report.path, report.path)) {
      Tell(head + " is the master report itself: no added information");
      return;
    }
    const HostName source = name.empty() ? HostName{} : files_.ResolveExisting(name);
    const std::optional<host::FileInfo> info = source.ok ? file_system.Stat(source.path) : std::nullopt;
    if (!info) {
      Tell(head + " is missing: no added information");
    } else if (info->kind != host::FileKind::kOrdinary) {
      Tell(head + " is not a regular file (" + std::string(KindWords(info->kind)) + "): no added information");
    } else {
      Tell(head + " found, " + std::to_string(info->size) + " bytes");
    }
  }

  void CheckOutbound(const ControlSettings& settings) {
    if (!settings.uplink_given) return;
    ReportNames reports;
    reports.master_report = settings.report_file_name;
    if (settings.hub_given && !settings.my_hub.empty()) reports.uplink_report = settings.my_hub + ".QVL";
    if (const std::optional<AttachProblem> problem = FindAttachProblem(settings, reports)) {
      Tell(std::string("outbound: Check the control file. ") + problem->message + " No file attach is made");
      Shortfall(ExitReasonText(ExitReason(problem->cause)));
      return;
    }
    const std::string extension = settings.flow_extension.empty() ? FlowExtensionFor({}) : settings.flow_extension;
    const std::string flow_file =
        FlowFilePath(settings.outbound_dir, settings.uplink_net, settings.uplink_node, extension);
    Tell("outbound: flow file " + flow_file + " for " + settings.uplink_address);

    host::FileSystem& file_system = files_.file_system();
    const HostName directory = files_.ResolveExisting(settings.outbound_dir);
    const bool exists = directory.ok && file_system.IsDirectory(directory.path);
    std::string line = "outbound: the directory " + settings.outbound_dir;
    if (!exists) {
      line += " does not exist";
    } else {
      line += " exists, and " + context_.user + (file_system.Writable(directory.path) ? " may" : " may not") +
              " write there";
    }
    const std::optional<std::string> stop = WriteStop(flow_file, false);
    const std::optional<host::FileInfo> flow_info =
        stop ? std::nullopt : file_system.Stat(files_.ResolveForCreate(flow_file).path);
    if (stop) {
      line += ": the run would stop: " + *stop;
    } else if (flow_info && flow_info->kind != host::FileKind::kOrdinary) {
      line += ": the run would stop: " + WouldStop(RunError(DosError::kAccessError, flow_file));
    }
    Tell(line);
    if (exists) CheckBusyFlag(settings, directory.path);
    // The uplink report's path as the output phase would write it.
    Tell("outbound: attach line " + AttachLineFor(files_, files_.ResolveForCreate(reports.uplink_report).path));
  }

  void CheckBusyFlag(const ControlSettings& settings, const std::string& directory) {
    const std::string flag_name = BusyFlagName(settings.uplink_net, settings.uplink_node);
    const std::string path = host::JoinPath(directory, flag_name);
    host::FileSystem& file_system = files_.file_system();
    const std::optional<host::FileInfo> info = file_system.StatLink(path);
    if (!info) {
      Tell("outbound: no busy flag " + flag_name + " stands there now");
      return;
    }
    const std::optional<std::string> contents = FirstBytes(file_system, path, *info, kBusyFlagBytes);
    // 0: the flag is the mailer's (no number of ours is 0).
    const long long ours = contents ? OurBusyFlagProcess(*contents).value_or(0) : 0;
    std::string line = "outbound: the busy flag " + flag_name + " stands there now";
    if (ours == 0) {
      line += ": the mailer is busy with " + settings.uplink_address + "; the run waits for it up to " +
              std::to_string(kBusyWaitSeconds) + " seconds, and makes no file attach while it stays";
    } else if (ours > host::LargestProcessId() || host::ProcessIsGone(ours)) {
      line += ", left by process " + std::to_string(ours) + " of a run, which has ended: the run removes it";
    } else {
      line += ", set by process " + std::to_string(ours) + " of a run, which is still running";
    }
    Tell(line);
  }

  void CheckArchive(const ControlSettings& settings) {
    if (!settings.archive_given) return;
    const std::string& report = settings.report_file_name;
    if (report.empty()) {
      Tell(std::string("archive: ") + kNothingToArchiveMessage + " (the control file gives no MYNETNODE address)");
      Shortfall(ExitReasonText(ExitReason(ExitCause::kNothingToArchive)));
      return;
    }
    const std::vector<std::string> batch_lines = BatchFileLines(settings.archive_command, ArchiveName(report), report);
    const std::string& command_line = batch_lines.back();
    Tell("archive: command line " + TrimLeft(command_line));

    const DosEnvironment environment(context_.environment, context_.default_comspec);
    const std::string comspec = environment.EnvironmentValue("COMSPEC");
    std::string from;
    switch (environment.CommandProcessorSource()) {
      case ComspecSource::kOperator:
        from = std::string("set by ") + kOperatorComspecVariable;
        break;
      case ComspecSource::kHost:
        from = "set by COMSPEC";
        break;
      case ComspecSource::kOurs:
        from = std::string("qvcmd beside quorvane, since neither ") + kOperatorComspecVariable +
               " nor COMSPEC names another";
        break;
    }
    std::string processor = "archive: command processor " + comspec + ", " + from;
    const HostName resolved = comspec.empty() ? HostName{} : files_.ResolveExisting(comspec);
    if (!resolved.ok || !host::IsRunnableFile(resolved.path)) {
      processor += ": no program that can be run there, so no archive is made";
      Shortfall("no archive: no command processor");
    }
    Tell(processor);

    // The batch file's line as the command processor parts it: blanks and
    // tabs between words, a leading "@" dropped.
    std::string_view words = command_line;
    while (!words.empty() && kBlankOrTab.Parts(words.front())) words.remove_prefix(1);
    if (!words.empty() && words.front() == '@') words.remove_prefix(1);
    const std::string program(WordCursor(words, kBlankOrTab).Next());
    const std::string path_variable = host::ProgramSearchPath(context_.environment);
    // Inside a batch file a program is looked for on PATH alone.
    const std::optional<FoundCommand> found = Qvcmd(path_variable).FindCommand(program, false);
    if (found) {
      Tell("archive: " + program + " is " + found->path + ", as qvcmd finds it on PATH " + path_variable);
    } else {
      Tell("archive: " + program + " is not found, as qvcmd looks for it on PATH " + path_variable +
           ": no archive is made");
      Shortfall("no archive: " + program + " is not found");
    }
    const std::optional<std::string> scheduled = host::ScheduledSearchPath();
    if (found && scheduled && *scheduled != path_variable && !Qvcmd(*scheduled).FindCommand(program, false)) {
      Tell("archive: warning: under cron, whose PATH is " + *scheduled + ", " + program + " is not found");
    }
  }

  // qvcmd, for looking programs up on that PATH; it runs nothing.
  CommandProcessor Qvcmd(std::string path_variable) const {
    CommandProcessor::Context setup;
    setup.files = &files_;
    setup.path_variable = std::move(path_variable);
    return CommandProcessor(std::move(setup));
  }

  CheckOutcome Finish() {
    CheckOutcome outcome;
    std::string line = "check: tonight's run would ";
    if (first_stop_) {
      line += "stop: " + first_stop_->second;
      outcome.exit_code = DosErrorExitCode(first_stop_->first);
    } else if (!shortfalls_.empty()) {
      line += "not do all that its control file asks: ";
      for (std::size_t i = 0; i < shortfalls_.size(); ++i) line += (i > 0 ? "; " : "") + shortfalls_[i];
      outcome.exit_code = kIncompleteRunExitCode;
    } else {
      line += "do all that its control file asks";
      outcome.exit_code = kCompleteRunExitCode;
    }
    Tell(line);
    outcome.text = std::move(text_);
    return outcome;
  }

  const CheckContext& context_;
  const DosFiles& files_;
  std::string text_;
  std::vector<std::string> shortfalls_;
  std::optional<std::pair<DosError, std::string>> first_stop_;
  // Whether the run gets this far: without a report file it ends after its
  // control file, and nothing after that can stop it.
  bool reached_ = true;
};

}  // namespace

std::optional<std::string> CheckedRunTail(std::string_view tail) {
  if (!tail.starts_with(kCheckArgument)) return std::nullopt;
  const std::string_view rest = tail.substr(kCheckArgument.size());
  if (!rest.empty() && rest.front() != ' ') return std::nullopt;
  return std::string(rest);
}

CheckOutcome CheckRun(const CheckContext& context) { return Checker(context).Check(); }

}  // namespace quorvane
