// The rules by which a report file's lines are towed, dropped or turned into
// area records, and the sender's address taken from the file's name.
#include "feeds/feed_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "util/strings.h"
#include "util/words.h"

namespace quorvane {
namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Where the first node word stands in a line of each shape; the area name is
// the word before it.
int FirstNodeWord(AreaShape shape) {
  switch (shape) {
    case AreaShape::kPathFirst:
      return 3;
    case AreaShape::kNumberAndPath:
      return 4;
    case AreaShape::kFourDog:
      return 2;
    case AreaShape::kNumberOnly:
      return 3;
  }
  return 3;
}

// Why an upper-cased line goes to the junkyard; none for an area line.
std::optional<TowReason> TowReasonOf(std::string_view line) {
  if (!line.empty() && line[0] == '-') return TowReason::kPointBoss;
  if (!line.empty() && line[0] == ';') return TowReason::kComment;
  if (line.empty()) return TowReason::kBlankLine;
  if (!Contains(line, "/")) return TowReason::kNoNodeAddress;
  return std::nullopt;
}

// An empty entry (an EXCLUDE line without a value) excludes nothing: as a
// substring it would be found in every area name and empty the report.
bool Excluded(std::string_view area_name, std::span<const std::string> excludes) {
  for (const std::string& entry : excludes) {
    if (!entry.empty() && FindText(area_name, entry) > 0) return true;
  }
  return false;
}

}  // namespace

std::string SenderNodeOf(std::string_view report_file) {
  std::string sender(report_file.substr(0, report_file.find('.')));
  ReplaceChar(sender, "-", "/");
  return sender;
}

bool HasOriginMark(std::string_view first_line) { return Contains(first_line, "!"); }

bool FirstLineConsumed(std::string_view first_line) {
  return HasOriginMark(first_line) && Contains(first_line, "E ^1");
}

AreaShape ShapeOf(std::string_view w1, std::string_view w2, std::string_view w3) {
  if (Contains(w1, ":")) return AreaShape::kPathFirst;
  if (Contains(w2, ":")) return AreaShape::kNumberAndPath;
  if (w2 == "E" && w3 == "^1") return AreaShape::kFourDog;
  return AreaShape::kNumberOnly;
}

const LineVerdict& ReportLineExaminer::Examine(std::string_view line_as_read) {
  line_.assign(line_as_read);
  for (char& c : line_) c = UpperCaseByte(c);
  if (const std::optional<TowReason> reason = TowReasonOf(line_)) {
    Tow(*reason);
    return verdict_;
  }

  if (rules_.include_sender) {
    line_ += ' ';
    line_ += rules_.sender_node;
  }
  // Tabs are deleted, not read as blanks: words only a tab parted run together.
  if (Contains(line_, "\t")) RemoveChar(line_, "\t");

  WordCursor heads(line_);
  const std::string_view w1 = heads.Next();
  const std::string_view w2 = heads.Next();
  const std::string_view w3 = heads.Next();
  verdict_.shape = ShapeOf(w1, w2, w3);
  const int first_node_word = FirstNodeWord(verdict_.shape);
  const std::string_view heads_in_order[] = {w1, w2, w3};
  const std::string_view area_name = heads_in_order[first_node_word - 2];

  if (Excluded(area_name, rules_.excludes)) {
    verdict_.outcome = LineOutcome::kExcluded;
    return verdict_;
  }
  verdict_.outcome = LineOutcome::kRecord;
  verdict_.text.assign(area_name);
  BuildRecord(first_node_word);
  return verdict_;
}

void ReportLineExaminer::Tow(TowReason reason) {
  verdict_.outcome = LineOutcome::kTowed;
  verdict_.reason = reason;
  verdict_.text = TowedLine(line_, reason);
}

// The nodes after the area name, each after one blank: the zone prefix
// dropped, a bare node number given the net of the node before it.
void ReportLineExaminer::BuildRecord(int first_node_word) {
  std::string& record = verdict_.text;
  const std::string_view zone = rules_.zone_prefix;
  std::string_view last_net;  // empty at the start of every line
  WordCursor words(line_);
  for (int n = 1; n < first_node_word; ++n) words.Next();
  std::size_t used = record.size();
  for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
    if (word == "#" || word == "E" || word == "^1") continue;
    if (!zone.empty() && SameBytes(word, zone)) continue;
    if (!zone.empty() && SameBytes(word.substr(0, 2), zone)) word.remove_prefix(2);
    const std::size_t slash = FindInWord(word, '/');
    std::string_view net_given;  // the net a bare node number takes from the node before it
    if (slash == std::string_view::npos) {
      net_given = last_net;
    } else {
      last_net = word.substr(0, slash + 1);
    }
    const std::size_t needed = used + 1 + net_given.size() + word.size();
    RoomFor(record, needed);
    char* out = record.data() + used;
    *out++ = ' ';
    if (!net_given.empty()) std::memcpy(out, net_given.data(), net_given.size());
    std::memcpy(out + net_given.size(), word.data(), word.size());
    used = needed;
  }
  record.resize(used);
}

LineVerdict ExamineReportLine(std::string_view line_as_read, const FeedRules& rules) {
  return ReportLineExaminer(rules).Examine(line_as_read);
}

}  // namespace quorvane
