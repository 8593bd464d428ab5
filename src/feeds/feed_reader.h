// The rules by which a report file's lines are towed, dropped or turned into
// area records, and the sender's address taken from the file's name.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "control/junkyard.h"

namespace quorvane {

// The sender's address: the part of the name before its first "." with every
// "-" turned into "/"; a drive or directory in the name stays in front
// (C:\IN\250-12.QVL gives C:\IN\250/12). A name without "." is taken whole.
std::string SenderNodeOf(std::string_view report_file);

// The first line of a report file, as read: whether it gets the origin note
// (it holds a "!"), and whether it is used up by that note instead of being
// read again as an ordinary line (it holds both "!" and "E ^1", in that
// letter case).
bool HasOriginMark(std::string_view first_line);
bool FirstLineConsumed(std::string_view first_line);

// The form of an area line, from its first three words.
AreaShape ShapeOf(std::string_view w1, std::string_view w2, std::string_view w3);

// The EXCLUDE values as one test of area names: an area is excluded when
// some value occurs anywhere inside its name (a plain substring test). Each
// value is searched for once however often the control file gives it, an
// empty value (an EXCLUDE line without one) excludes nothing, and the answer
// for an area name is remembered, so that the many lines of one area cost one
// search of the values between them.
class ExcludedAreas {
 public:
  // Area names remembered at most; when that many are, they are forgotten
  // and remembered anew. A longer name than kLongestRemembered is searched
  // each time it comes.
  static constexpr std::size_t kMostRemembered = std::size_t{1} << 16;
  static constexpr std::size_t kLongestRemembered = 256;

  explicit ExcludedAreas(std::span<const std::string> values);

  // Whether the area of that name is excluded.
  bool Excludes(std::string_view area_name);

 private:
  bool Search(std::string_view area_name) const;

  std::vector<std::string> values_;  // distinct, none empty
  std::unordered_map<std::string, bool> answers_;
  std::string key_;  // the name asked about, as the map's key
};

// What the reader of one report file needs to know.
struct FeedRules {
  std::string zone_prefix;  // empty when no ZONE line was given: then it matches no word
  bool include_sender = false;
  std::string sender_node;
  // The excluded areas, by the EXCLUDE values; none excludes nothing.
  ExcludedAreas* excluded = nullptr;
};

enum class LineOutcome {
  kTowed,     // goes to the junkyard: text is the junkyard line
  kExcluded,  // an area line of an excluded area: dropped without a trace
  // An area line that names no node (an area name alone, or every node
  // word skipped): it would distribute the area nowhere, and its record,
  // without the blank that ends an area name in a record with nodes, would
  // part the area's other lines into two rows. Dropped without a trace.
  kNoNode,
  kRecord,  // an area line kept: text is the area record's text
};

struct LineVerdict {
  LineOutcome outcome = LineOutcome::kTowed;
  TowReason reason = TowReason::kBlankLine;  // for kTowed
  AreaShape shape = AreaShape::kNumberOnly;  // for kExcluded, kNoNode and kRecord
  std::string text;
};

// Examines report lines as read (they are upper-cased here), reusing its
// buffers from line to line, so that reading a file costs no allocation per
// line. Each line is judged on its own: nothing carries over from the line
// before. The rules must outlive the examiner.
class ReportLineExaminer {
 public:
  explicit ReportLineExaminer(const FeedRules& rules);
  // Examines the lines of another report file, by its rules (which must
  // outlive their use), in the room the earlier files' lines left: one
  // examiner serves a whole feed phase without making its room anew for
  // each file.
  void Follow(const FeedRules& rules);
  // The verdict on one line, valid until the next call.
  const LineVerdict& Examine(std::string_view line_as_read);
  // The same, taking over the line's bytes to work on them in place instead
  // of copying them (line is left holding other bytes).
  const LineVerdict& ExamineTaking(std::string& line_as_read);
  // The verdict's text, to be taken over rather than copied; the next
  // Examine makes it anew.
  std::string& verdict_text() { return verdict_.text; }

 private:
  // What a line holds that decides the work on it.
  struct LineMarks {
    bool tab = false;
    bool slash = false;
  };
  class LineWords;
  LineMarks TakeLine(std::string_view line);
  const LineVerdict& ExamineTaken(LineMarks marks, std::size_t size);
  void Tow(std::string_view line, TowReason reason);
  // The size of a record, and how far its writing runs ahead of the
  // reading of its line at most: the greatest number of bytes by which the
  // record written up to a node ends past the first byte of the line still
  // to be read then.
  struct RecordSize {
    std::size_t bytes = 0;
    std::size_t lead = 0;
  };
  // Builds the record of a long line; false when it is still to be built
  // apart (in room made ready for it when it is long).
  bool BuildLongRecord(std::string_view area_name, std::span<const std::string_view> node_heads,
                       const LineWords& words);
  // The record's size, and with kWithLead how far it runs ahead.
  template <bool kWithLead>
  RecordSize MeasureRecord(std::string_view area_name, std::span<const std::string_view> node_heads,
                           LineWords words) const;
  // Readies record_ to be built apart in room of its exact size when it
  // will be handed over.
  void MakeRoomApart(std::size_t record_bytes);
  // Builds the record over the line, in line_'s room or in room that takes
  // line_'s place; false, with nothing changed, when that would hold more
  // than building it apart.
  bool BuildOverLine(std::string_view area_name, std::span<const std::string_view> node_heads, const LineWords& words,
                     const RecordSize& size);
  void BuildApart(std::string_view area_name, std::span<const std::string_view> node_heads, LineWords& words);

  const FeedRules* rules_ = nullptr;
  bool sender_has_tab_ = false;
  // The line upper-cased, the sender added and tabs deleted, with room after
  // it: its bytes past the line are room, not text.
  std::string line_;
  std::string record_;  // the record being built, with room after it
  LineVerdict verdict_;
};

// The verdict on one line by an examiner of its own.
LineVerdict ExamineReportLine(std::string_view line_as_read, const FeedRules& rules);

}  // namespace quorvane
