// The rules by which a report file's lines are towed, dropped or turned into
// area records, and the sender's address taken from the file's name.
#include "feeds/feed_reader.h"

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

LineVerdict Towed(std::string_view upper_line, TowReason reason) {
  LineVerdict verdict;
  verdict.outcome = LineOutcome::kTowed;
  verdict.reason = reason;
  verdict.text = TowedLine(upper_line, reason);
  return verdict;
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

LineVerdict ExamineReportLine(std::string_view line_as_read, const FeedRules& rules) {
  std::string line = UpperCase(line_as_read);
  if (!line.empty() && line[0] == '-') return Towed(line, TowReason::kPointBoss);
  if (!line.empty() && line[0] == ';') return Towed(line, TowReason::kComment);
  if (line.empty()) return Towed(line, TowReason::kBlankLine);
  if (!Contains(line, "/")) return Towed(line, TowReason::kNoNodeAddress);

  if (rules.include_sender) line += " " + rules.sender_node;
  // Tabs are deleted, not read as blanks: words only a tab parted run together.
  RemoveChar(line, "\t");

  LineVerdict verdict;
  WordCursor heads(line);
  const std::string_view w1 = heads.Next();
  const std::string_view w2 = heads.Next();
  const std::string_view w3 = heads.Next();
  verdict.shape = ShapeOf(w1, w2, w3);
  const int first_node_word = FirstNodeWord(verdict.shape);
  const std::string_view heads_in_order[] = {w1, w2, w3};
  const std::string_view area_name = heads_in_order[first_node_word - 2];

  if (Excluded(area_name, rules.excludes)) {
    verdict.outcome = LineOutcome::kExcluded;
    return verdict;
  }

  verdict.outcome = LineOutcome::kRecord;
  std::string& record = verdict.text;
  record.assign(area_name);
  const std::string& zone = rules.zone_prefix;
  std::string last_net;  // empty at the start of every line
  WordCursor words(line);
  for (int n = 1; n < first_node_word; ++n) words.Next();
  for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
    if (word == "#" || word == "E" || word == "^1") continue;
    if (!zone.empty() && word == zone) continue;
    if (!zone.empty() && word.substr(0, 2) == zone) word.remove_prefix(2);
    record += ' ';
    const std::size_t slash = word.find('/');
    if (slash == std::string_view::npos) {
      record += last_net;
    } else {
      last_net.assign(word.substr(0, slash + 1));
    }
    record += word;
  }
  return verdict;
}

}  // namespace quorvane
