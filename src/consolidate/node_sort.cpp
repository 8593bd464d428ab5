// Sorting each area's distribution nodes into byte order.
#include "consolidate/node_sort.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "util/words.h"

namespace quorvane {

std::string DistributionStatusLine(std::string_view area_name) {
  std::string line(area_name);
  line += "'s distribution is being sorted";
  line.resize(kStatusLineWidth, ' ');
  return line;
}

// A word of the line, or a run of the same word side by side, by its place
// (from the first one's start to the last one's end), with the word's first
// eight bytes as a number whose order is their byte order (zero bytes after
// a shorter word), so that most comparisons take one instruction. A line of
// millions of equal words thus costs one entry, not one for each. Places
// are kept in 32 bits: a line longer than that is more than the run can
// hold in memory anyway, and is told so rather than sorted wrongly.
struct DistributionSorter::NodeWord {
  std::uint64_t head = 0;
  std::uint32_t at = 0;
  std::uint32_t end = 0;
};

namespace {

using NodeWord = DistributionSorter::NodeWord;

constexpr std::size_t kHeadBytes = sizeof(std::uint64_t);

std::uint64_t HeadOf(std::string_view word) {
  unsigned char bytes[kHeadBytes] = {};
  std::memcpy(bytes, word.data(), std::min(word.size(), kHeadBytes));
  std::uint64_t head = 0;
  for (const unsigned char byte : bytes) head = (head << CHAR_BIT) | byte;
  return head;
}

// Up to this many nodes an area is sorted by its heads a byte at a time,
// which needs a second table of them; a longer list is sorted in place.
constexpr std::size_t kRadixLimit = std::size_t{1} << 16;
constexpr std::size_t kDigitValues = std::size_t{1} << CHAR_BIT;

std::size_t DigitOf(const NodeWord& node, std::size_t digit) {
  return static_cast<std::size_t>(node.head >> (digit * CHAR_BIT)) & (kDigitValues - 1);
}

// A stable sort by head, last byte first; a byte that every head has alike
// is passed over.
void SortByHead(std::vector<NodeWord>& nodes, std::vector<NodeWord>& spare) {
  std::array<std::array<std::uint32_t, kDigitValues>, kHeadBytes> counts{};
  for (const NodeWord& node : nodes) {
    for (std::size_t digit = 0; digit < kHeadBytes; ++digit) ++counts[digit][DigitOf(node, digit)];
  }
  spare.resize(nodes.size());
  for (std::size_t digit = 0; digit < kHeadBytes; ++digit) {
    std::array<std::uint32_t, kDigitValues>& count = counts[digit];
    if (count[DigitOf(nodes.front(), digit)] == nodes.size()) continue;
    std::uint32_t start = 0;
    for (std::uint32_t& c : count) start += std::exchange(c, start);
    for (const NodeWord& node : nodes) spare[count[DigitOf(node, digit)]++] = node;
    nodes.swap(spare);
  }
}

// Whether the first word of span a comes before that of span b in byte
// order, each word ending at its span's first blank or at its end: one pass
// over the bytes, without seeking the ends first.
bool WordBefore(std::string_view a, std::string_view b) {
  for (std::size_t i = 0;; ++i) {
    const bool a_ends = i == a.size() || a[i] == ' ';
    const bool b_ends = i == b.size() || b[i] == ' ';
    if (a_ends || b_ends) return a_ends && !b_ends;
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
}

}  // namespace

DistributionSorter::DistributionSorter() = default;
DistributionSorter::~DistributionSorter() = default;

bool DistributionRecordOf(std::string_view line, std::string& record) {
  return DistributionSorter().RecordOf(line, record);
}

bool DistributionSorter::RecordOf(std::string_view line, std::string& record) {
  record.clear();
  if (line.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  WordCursor cursor(line);
  cursor.Next();  // the area name
  const bool runs = CollectNodes(line, cursor);
  if (nodes_.empty()) return false;
  SortNodes(line, runs);
  PutRecord(line, runs, record);
  // The tables are kept for the next area only while they are small; a very
  // long list's are given back at once.
  if (nodes_.capacity() > kRadixLimit) {
    nodes_ = {};
    spare_ = {};
  }
  return true;
}

bool DistributionSorter::CollectNodes(std::string_view line, WordCursor& cursor) {
  nodes_.clear();
  std::string_view previous;
  bool runs = false;
  for (std::string_view word = cursor.Next(); !word.empty(); word = cursor.Next()) {
    const auto at = static_cast<std::uint32_t>(word.data() - line.data());
    const auto end = static_cast<std::uint32_t>(at + word.size());
    if (SameBytes(word, previous)) {
      nodes_.back().end = end;
      runs = true;
      continue;
    }
    nodes_.push_back({HeadOf(word), at, end});
    previous = word;
  }
  return runs;
}

void DistributionSorter::SortNodes(std::string_view line, bool runs) {
  // Equal heads fall back to the whole words: a tie there is rare unless the
  // words are equal, and equal node texts are the same bytes, so the order
  // among them cannot show. Without runs every entry is one whole word,
  // compared as it stands.
  const auto before_words = [line](const NodeWord& a, const NodeWord& b) {
    return a.head != b.head ? a.head < b.head : line.substr(a.at, a.end - a.at) < line.substr(b.at, b.end - b.at);
  };
  const auto before_runs = [line](const NodeWord& a, const NodeWord& b) {
    return a.head != b.head ? a.head < b.head
                            : WordBefore(line.substr(a.at, a.end - a.at), line.substr(b.at, b.end - b.at));
  };
  const auto sort = [&](std::vector<NodeWord>::iterator first, std::vector<NodeWord>::iterator last) {
    if (runs) {
      std::sort(first, last, before_runs);
    } else {
      std::sort(first, last, before_words);
    }
  };
  std::vector<NodeWord>& nodes = nodes_;
  if (nodes.size() > kRadixLimit) {
    sort(nodes.begin(), nodes.end());
    return;
  }
  SortByHead(nodes, spare_);
  for (auto run = nodes.begin(); run != nodes.end();) {
    const auto run_end = std::find_if(run, nodes.end(), [&run](const NodeWord& w) { return w.head != run->head; });
    if (run_end - run > 1) sort(run, run_end);
    run = run_end;
  }
}

void DistributionSorter::PutRecord(std::string_view line, bool runs, std::string& record) const {
  const std::string_view area_name = WordCursor(line).Next();
  // The record is never longer than the line and its two closing blanks.
  record.resize(line.size() + 2);
  char* out = record.data();
  const auto put = [&out](std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
  };
  put(area_name);
  for (const NodeWord& node : nodes_) {
    const std::string_view span = line.substr(node.at, node.end - node.at);
    // The word of an entry: all of it, or up to the first blank of a run.
    const std::string_view word = runs ? span.substr(0, FindInWord(span, ' ')) : span;
    if (word.size() == span.size()) {
      *out++ = ' ';
      put(word);
      continue;
    }
    // A run: each of its words in turn, each after one blank.
    WordCursor run(span);
    for (std::string_view each = run.Next(); !each.empty(); each = run.Next()) {
      *out++ = ' ';
      put(word);
    }
  }
  put("  ");
  record.resize(static_cast<std::size_t>(out - record.data()));
}

}  // namespace quorvane
