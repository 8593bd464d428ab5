// The rules by which a report file's lines are towed, dropped or turned into
// area records, and the sender's address taken from the file's name.
#include "feeds/feed_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "util/byte_chunks.h"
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
// has_slash: whether the line holds a "/".
std::optional<TowReason> TowReasonOf(std::string_view line, bool has_slash) {
  if (!line.empty() && line[0] == '-') return TowReason::kPointBoss;
  if (!line.empty() && line[0] == ';') return TowReason::kComment;
  if (line.empty()) return TowReason::kBlankLine;
  if (!has_slash) return TowReason::kNoNodeAddress;
  return std::nullopt;
}

// The bytes a piece of a line may be copied with past its end.
constexpr std::size_t kCopySlack = 16;

// A record built over its own line may take room past its own size for
// the line's tail, up to this share of the record; with more, it is built
// apart (room held with the record costs as long as the run).
constexpr std::size_t kRoomPastRecordShare = 8;

// A record of this size or more is handed over rather than copied.
constexpr std::size_t kHandedOverBytes = std::size_t{64} << 10;
// A record of this size or more is built over its own line. Below it, a
// line and its record side by side hold little, and moving the line would
// cost more time than the room is worth.
constexpr std::size_t kBuiltOverLineBytes = std::size_t{1} << 20;
// How far a record runs ahead of its line is measured only on a line of
// this many bytes or more (it costs time at every word): a shorter line
// whose record still reaches kBuiltOverLineBytes is built apart.
constexpr std::size_t kLeadMeasuredLineBytes = kBuiltOverLineBytes / 4;
// A line with this many bytes left after its head words has its record
// measured before it is built: a record long enough to be handed over comes
// from a long line, and measuring the many short ones would cost a second
// pass for nothing. (A short line whose bare node numbers take long nets
// can still give a long record; it is built by doubling, as before.)
constexpr std::size_t kMeasuredLineBytes = std::size_t{8} << 10;

// Where the first "/" stands in a word of the line, or npos: sought eight
// bytes at a time, which the room after the line allows. A word's length
// varies from word to word, so a loop that stops at its end is mispredicted
// at almost every word.
std::size_t SlashIn(std::string_view word) {
  for (std::size_t at = 0; at < word.size(); at += sizeof(std::uint64_t)) {
    const std::uint64_t flags = chunks::BytesEqual(chunks::Load(word.data() + at), '/');
    if (flags != 0) {
      const std::size_t slash = at + chunks::BytesBeforeFlag(flags);
      return slash < word.size() ? slash : std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

// Copies a piece of the line to out. A piece of up to kCopySlack bytes is
// copied as kCopySlack bytes at once, which costs less than a copy of its own
// length: the line and the record keep that much room after their text.
void CopyPiece(char* out, std::string_view piece) {
  if (piece.size() <= kCopySlack) {
    std::memcpy(out, piece.data(), kCopySlack);
  } else {
    std::memcpy(out, piece.data(), piece.size());
  }
}

// kCopySlack bytes held apart from where they were loaded, so that a piece
// may be stored over bytes it came from.
struct Slab {
  std::array<char, kCopySlack> bytes;
};

Slab LoadSlab(const char* from) {
  Slab slab;
  std::memcpy(slab.bytes.data(), from, kCopySlack);
  return slab;
}

void StoreSlab(char* to, const Slab& slab) { std::memcpy(to, slab.bytes.data(), kCopySlack); }

}  // namespace

// The blank-parted words of a line that is followed by a blank and room for
// a chunk: the end of a word is sought eight bytes at a time with no test
// for the end of the line, since the blank after it stops the search.
class ReportLineExaminer::LineWords {
 public:
  explicit LineWords(std::string_view line) : data_(line.data()), size_(line.size()) {}

  // The bytes not yet read.
  std::size_t Left() const { return size_ - at_; }
  // The line, and where the next word is sought.
  const char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  const char* At() const { return data_ + at_; }
  // The same cursor over a copy of the line at data.
  LineWords MovedTo(const char* data) const {
    LineWords moved = *this;
    moved.data_ = data;
    return moved;
  }

  // The next word; empty when there is none left.
  std::string_view Next() {
    while (at_ < size_ && data_[at_] == ' ') ++at_;
    // At the end, an empty word that still points into the line, so that
    // it can be copied like any other.
    if (at_ >= size_) return std::string_view(data_, size_).substr(size_);
    const std::size_t start = at_;
    for (;;) {
      const std::uint64_t flags = chunks::BytesEqual(chunks::Load(data_ + at_), ' ');
      if (flags != 0) {
        at_ += chunks::BytesBeforeFlag(flags);
        return {data_ + start, at_ - start};
      }
      at_ += sizeof(std::uint64_t);
    }
  }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

ExcludedAreas::ExcludedAreas(std::span<const std::string> values) {
  for (const std::string& value : values) {
    if (!value.empty()) values_.push_back(value);
  }
  // Which value is found first changes no answer.
  std::sort(values_.begin(), values_.end());
  values_.erase(std::unique(values_.begin(), values_.end()), values_.end());
}

bool ExcludedAreas::Excludes(std::string_view area_name) {
  if (values_.empty()) return false;
  if (area_name.size() > kLongestRemembered) return Search(area_name);
  key_.assign(area_name);
  if (const auto known = answers_.find(key_); known != answers_.end()) return known->second;
  const bool excluded = Search(area_name);
  if (answers_.size() >= kMostRemembered) answers_.clear();
  answers_.emplace(key_, excluded);
  return excluded;
}

// An empty value would be found in every area name and empty the report: it
// is none of values_. An empty area name holds no value.
bool ExcludedAreas::Search(std::string_view area_name) const {
  return std::any_of(values_.begin(), values_.end(),
                     [area_name](const std::string& value) { return Contains(area_name, value); });
}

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
  // Asked of every area line: a plain loop over the word, not a library search.
  if (FindInWord(w1, ':') != std::string_view::npos) return AreaShape::kPathFirst;
  if (FindInWord(w2, ':') != std::string_view::npos) return AreaShape::kNumberAndPath;
  if (w2 == "E" && w3 == "^1") return AreaShape::kFourDog;
  return AreaShape::kNumberOnly;
}

ReportLineExaminer::ReportLineExaminer(const FeedRules& rules) { Follow(rules); }

void ReportLineExaminer::Follow(const FeedRules& rules) {
  rules_ = &rules;
  sender_has_tab_ = rules.include_sender && rules.sender_node.find('\t') != std::string::npos;
  // Room a long line of the last file grew is not held on through the
  // files after it.
  constexpr std::size_t kKeptRoom = std::size_t{1} << 16;
  for (std::string* room : {&line_, &record_}) {
    if (room->capacity() > kKeptRoom) std::string().swap(*room);
  }
}

// One pass over the line as read: its bytes upper-cased into line_, eight at
// a time, while the same loads tell whether it holds a tab or a slash. Room
// is left after the line for the sender and for words copied whole chunks at
// a time (see CopyPiece).
ReportLineExaminer::LineMarks ReportLineExaminer::TakeLine(std::string_view line) {
  const std::size_t sender_room = rules_->include_sender ? 1 + rules_->sender_node.size() : 0;
  // One byte more for the blank that ends the last word, and a slab more
  // for moving a long line further in when its record is built over it
  // (see BuildOverLine). A line taken over is already in line_, and may
  // move when room is made.
  const bool in_place = line.data() == line_.data();
  const std::size_t needed = line.size() + sender_room + 1 + 2 * kCopySlack;
  // Exactly: a string's own growth (reserve too) at least doubles its room,
  // which for a line of 50 megabytes would hold 50 more.
  if (in_place && needed > line_.capacity()) {
    std::string room;
    room.reserve(needed);
    room.assign(line_);
    line_.swap(room);
  }
  RoomFor(line_, needed);
  if (in_place) line = {line_.data(), line.size()};
  char* const out = line_.data();
  std::uint64_t tabs = 0;
  std::uint64_t slashes = 0;
  const auto take_chunk = [&](std::size_t at) {
    const std::uint64_t chunk = chunks::Load(line.data() + at);
    tabs |= chunks::BytesEqual(chunk, '\t');
    slashes |= chunks::BytesEqual(chunk, '/');
    const std::uint64_t upper = chunks::UpperCased(chunk);
    std::memcpy(out + at, &upper, sizeof upper);
  };
  if (line.size() >= sizeof(std::uint64_t)) {
    for (std::size_t at = 0; line.size() - at > sizeof(std::uint64_t); at += sizeof(std::uint64_t)) take_chunk(at);
    // The last eight bytes as one chunk, overlapping the one before: taking
    // a byte twice gives the same, and a loop over the few bytes left would
    // be mispredicted at almost every line.
    take_chunk(line.size() - sizeof(std::uint64_t));
    return {.tab = tabs != 0, .slash = slashes != 0};
  }
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    tabs |= static_cast<std::uint64_t>(c == '\t');
    slashes |= static_cast<std::uint64_t>(c == '/');
    out[at] = UpperCaseByte(c);
  }
  return {.tab = tabs != 0, .slash = slashes != 0};
}

const LineVerdict& ReportLineExaminer::Examine(std::string_view line_as_read) {
  return ExamineTaken(TakeLine(line_as_read), line_as_read.size());
}

const LineVerdict& ReportLineExaminer::ExamineTaking(std::string& line_as_read) {
  line_.swap(line_as_read);
  const std::size_t size = line_.size();
  return ExamineTaken(TakeLine(line_), size);
}

// The verdict on the line TakeLine put into line_, of size bytes.
const LineVerdict& ReportLineExaminer::ExamineTaken(LineMarks marks, std::size_t size) {
  char* const line = line_.data();
  if (const std::optional<TowReason> reason = TowReasonOf({line, size}, marks.slash)) {
    Tow({line, size}, *reason);
    return verdict_;
  }

  if (rules_->include_sender) {
    line[size++] = ' ';
    std::memcpy(line + size, rules_->sender_node.data(), rules_->sender_node.size());
    size += rules_->sender_node.size();
  }
  // Tabs are deleted, not read as blanks: words only a tab parted run together.
  if (marks.tab || sender_has_tab_) size = static_cast<std::size_t>(std::remove(line, line + size, '\t') - line);

  // The head words are read once; the node words follow from the same
  // cursor, beginning with the heads that are nodes in this shape.
  line[size] = ' ';
  LineWords words({line, size});
  std::array<std::string_view, 3> heads;
  for (std::string_view& head : heads) head = words.Next();
  verdict_.shape = ShapeOf(heads[0], heads[1], heads[2]);
  const int first_node_word = FirstNodeWord(verdict_.shape);
  const std::string_view area_name = heads[static_cast<std::size_t>(first_node_word - 2)];

  if (rules_->excluded != nullptr && rules_->excluded->Excludes(area_name)) {
    verdict_.outcome = LineOutcome::kExcluded;
    return verdict_;
  }
  const auto node_heads =
      std::span<const std::string_view>(heads).subspan(static_cast<std::size_t>(first_node_word - 1));
  const std::size_t area_bytes = area_name.size();
  // The test for a long line stands here, so that a short one costs no call
  // on its way to being built.
  if (words.Left() < kMeasuredLineBytes || !BuildLongRecord(area_name, node_heads, words)) {
    BuildApart(area_name, node_heads, words);
  }
  // Each node adds a blank and at least one byte to the area name.
  verdict_.outcome = verdict_.text.size() == area_bytes ? LineOutcome::kNoNode : LineOutcome::kRecord;
  return verdict_;
}

void ReportLineExaminer::Tow(std::string_view line, TowReason reason) {
  verdict_.outcome = LineOutcome::kTowed;
  verdict_.reason = reason;
  verdict_.text = TowedLine(line, reason);
}

namespace {

// A node word of a record, as ForEachNode hands it on.
struct NodeWord {
  // The net a bare node number takes from the node before it; empty for a
  // word with its own net.
  std::string_view net_given;
  std::string_view word;
  // The bytes of the word's own net with its "/"; 0 for a bare node number.
  std::size_t own_net = 0;
  // The first byte of the line still to be read after this word.
  const char* read_on = nullptr;
};

// Walks the nodes of a record: put(node) for each node word kept. node_heads
// are the head words that are nodes; the cursor gives the rest.
template <typename Words, typename Put>
void ForEachNode(std::span<const std::string_view> node_heads, Words& words, std::string_view zone, Put put) {
  std::string_view last_net;  // empty at the start of every line
  std::size_t head = 0;
  const auto next_word = [&] { return head < node_heads.size() ? node_heads[head++] : words.Next(); };
  for (std::string_view word = next_word(); !word.empty(); word = next_word()) {
    if (word.size() <= 2 && (word == "#" || word == "E" || word == "^1")) continue;
    if (!zone.empty() && SameBytes(word, zone)) continue;
    // Only a two-byte prefix can match the word's first two bytes (a
    // one-byte one would be the whole word, skipped above).
    if (zone.size() == 2 && word.size() > 2 && word[0] == zone[0] && word[1] == zone[1]) word.remove_prefix(2);
    const std::size_t slash = SlashIn(word);
    NodeWord node{.net_given = {},
                  .word = word,
                  .own_net = 0,
                  .read_on = head < node_heads.size() ? node_heads[head].data() : words.At()};
    if (slash == std::string_view::npos) {
      node.net_given = last_net;
    } else {
      last_net = word.substr(0, slash + 1);
      node.own_net = slash + 1;
    }
    put(node);
  }
}

}  // namespace

// A record that will be handed over is measured first and built in room of
// its exact size: grown by doubling, the room of a record of 150 megabytes
// would reach 256, and cutting it back would copy it.
bool ReportLineExaminer::BuildLongRecord(std::string_view area_name, std::span<const std::string_view> node_heads,
                                         const LineWords& words) {
  if (words.Left() >= kLeadMeasuredLineBytes) {
    const RecordSize size = MeasureRecord<true>(area_name, node_heads, words);
    if (size.bytes >= kBuiltOverLineBytes && BuildOverLine(area_name, node_heads, words, size)) return true;
    MakeRoomApart(size.bytes);
    return false;
  }
  MakeRoomApart(MeasureRecord<false>(area_name, node_heads, words).bytes);
  return false;
}

void ReportLineExaminer::MakeRoomApart(std::size_t record_bytes) {
  if (record_bytes < kHandedOverBytes) return;
  if (record_.capacity() < record_bytes + kCopySlack) {
    std::string().swap(record_);
    record_.reserve(record_bytes + kCopySlack);
  }
}

template <bool kWithLead>
ReportLineExaminer::RecordSize ReportLineExaminer::MeasureRecord(std::string_view area_name,
                                                                 std::span<const std::string_view> node_heads,
                                                                 LineWords words) const {
  const char* const line = words.Data();
  RecordSize size{.bytes = area_name.size()};
  // The most by which the record's end runs past the first byte of the line
  // still to be read; a slab less never counts, since a node's pieces are
  // stored whole slabs at a time.
  auto ahead = -static_cast<std::ptrdiff_t>(kCopySlack);
  ForEachNode(node_heads, words, rules_->zone_prefix, [&](const NodeWord& node) {
    size.bytes += 1 + node.net_given.size() + node.word.size();
    if constexpr (kWithLead) ahead = std::max(ahead, static_cast<std::ptrdiff_t>(size.bytes) - (node.read_on - line));
  });
  size.lead = static_cast<std::size_t>(ahead + static_cast<std::ptrdiff_t>(kCopySlack));
  return size;
}

// The record written from the front of one room while its line is read from
// further in, so that a line and its record of hundreds of megabytes are not
// held side by side. The line stands size.lead bytes from the front: then no
// node written (with the slack of its last slab) ends past a byte still to be
// read, since that is the most by which the record runs ahead of its line. A
// bare node's net is copied from the record, since the word it came from in
// the line may be written over by then.
bool ReportLineExaminer::BuildOverLine(std::string_view area_name, std::span<const std::string_view> node_heads,
                                       const LineWords& words, const RecordSize& size) {
  // The line with the blank after it and room for reading it in chunks.
  const std::size_t line_bytes = words.Size() + 1 + kCopySlack;
  const std::size_t room_bytes = std::max(size.bytes + kCopySlack, size.lead + line_bytes);
  const char* const old_line = words.Data();
  const auto area_at = static_cast<std::size_t>(area_name.data() - old_line);
  std::array<std::size_t, 3> head_at{};
  for (std::size_t k = 0; k < node_heads.size(); ++k) {
    head_at.at(k) = static_cast<std::size_t>(node_heads[k].data() - old_line);
  }
  std::string room;
  if (room_bytes <= line_.size()) {
    room.swap(line_);
  } else {
    // Moved into room of its own: the line is held twice meanwhile,
    // which costs less than the record beside it only when the record is
    // the larger.
    if (size.bytes < line_bytes || room_bytes - size.bytes > size.bytes / kRoomPastRecordShare) return false;
    room.reserve(room_bytes);
    room.assign(line_.data(), line_bytes);
    std::string().swap(line_);
    room.resize(room_bytes);
  }
  std::memmove(room.data() + size.lead, room.data(), line_bytes);
  char* const record = room.data();
  const char* const line = record + size.lead;
  std::array<std::string_view, 3> heads;
  for (std::size_t k = 0; k < node_heads.size(); ++k) heads.at(k) = {line + head_at.at(k), node_heads[k].size()};
  LineWords moved = words.MovedTo(line);
  std::memmove(record, line + area_at, area_name.size());
  std::size_t used = area_name.size();
  std::size_t net_at = 0;  // where the last node with a net of its own has it in the record
  ForEachNode(std::span(heads).first(node_heads.size()), moved, rules_->zone_prefix, [&](const NodeWord& node) {
    char* const out = record + used;
    const std::size_t net_bytes = node.net_given.size();
    char* const word_out = out + 1 + net_bytes;
    // The word is read before anything is stored: it may lie where the net
    // or the blank goes.
    if (net_bytes <= kCopySlack && node.word.size() <= kCopySlack) {
      const Slab word = LoadSlab(node.word.data());
      const Slab net = LoadSlab(record + net_at);
      StoreSlab(out + 1, net);
      StoreSlab(word_out, word);
    } else {
      std::memmove(word_out, node.word.data(), node.word.size());
      if (net_bytes != 0) std::memcpy(out + 1, record + net_at, net_bytes);
    }
    if (node.own_net != 0) net_at = used + 1;
    *out = ' ';
    used += 1 + net_bytes + node.word.size();
  });
  room.resize(used);
  verdict_.text.swap(room);
  return true;
}

// The area name, then the nodes after it, each after one blank: the zone
// prefix dropped, a bare node number given the net of the node before it;
// built in room kept from line to line, grown as it goes.
void ReportLineExaminer::BuildApart(std::string_view area_name, std::span<const std::string_view> node_heads,
                                    LineWords& words) {
  std::string& record = record_;
  RoomFor(record, area_name.size() + kCopySlack);
  CopyPiece(record.data(), area_name);
  std::size_t used = area_name.size();
  ForEachNode(node_heads, words, rules_->zone_prefix, [&](const NodeWord& node) {
    const std::size_t needed = used + 1 + node.net_given.size() + node.word.size();
    RoomFor(record, needed + kCopySlack);
    char* out = record.data() + used;
    *out++ = ' ';
    if (!node.net_given.empty()) CopyPiece(out, node.net_given);
    CopyPiece(out + node.net_given.size(), node.word);
    used = needed;
  });
  // A record is built in room that stays from line to line, which a string
  // cut to the record's size would fill again at the next line; it is
  // copied out, or handed over whole when it is long.
  if (used < kHandedOverBytes) {
    verdict_.text.assign(record.data(), used);
  } else {
    record.resize(used);
    verdict_.text.swap(record);
  }
}

LineVerdict ExamineReportLine(std::string_view line_as_read, const FeedRules& rules) {
  return ReportLineExaminer(rules).Examine(line_as_read);
}

}  // namespace quorvane
