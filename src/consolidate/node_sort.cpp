// Sorting each area's distribution nodes into byte order.
#include "consolidate/node_sort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "util/byte_chunks.h"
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
constexpr std::uint64_t kByteMask = (std::uint64_t{1} << CHAR_BIT) - 1;

// The head of a word: its first eight bytes as one number.
std::uint64_t HeadOf(std::string_view word) { return chunks::LeadingBytes(word); }

// How many bytes a head of a word of up to eight bytes holds: up to its
// last byte that is not zero.
std::size_t LengthOfHead(std::uint64_t head) {
  return kHeadBytes - static_cast<std::size_t>(std::countr_zero(head)) / CHAR_BIT;
}

// The head's bytes in their order, all eight.
void StoreHead(char* out, std::uint64_t head) {
  for (std::size_t i = 0; i < kHeadBytes; ++i) {
    out[i] = static_cast<char>((head >> ((kHeadBytes - 1 - i) * CHAR_BIT)) & kByteMask);
  }
}

// Up to this many nodes an area is sorted by its heads a byte at a time,
// which needs a second table of them; a longer list is sorted in place.
// A short list is sorted by comparisons, which cost less than the counts.
constexpr std::size_t kRadixLimit = std::size_t{1} << 16;
constexpr std::size_t kShortList = 64;
constexpr std::size_t kDigitValues = std::size_t{1} << CHAR_BIT;
// A word standing side by side with itself this often is held as one run.
constexpr std::size_t kLongRun = 16;
// A line this long has its words counted first, so that its table is made
// once at its size rather than grown to twice it.
constexpr std::size_t kCountedLine = std::size_t{1} << 20;

std::size_t DigitOf(std::uint64_t head, std::size_t digit) {
  return static_cast<std::size_t>(head >> (digit * CHAR_BIT)) & (kDigitValues - 1);
}
std::uint64_t HeadOfEntry(std::uint64_t head) { return head; }
std::uint64_t HeadOfEntry(const NodeWord& node) { return node.head; }

// A stable sort by head, last byte first; a byte that every head has alike
// is passed over.
template <typename Entry>
void SortByHead(std::vector<Entry>& entries, std::vector<Entry>& spare) {
  std::array<std::array<std::uint32_t, kDigitValues>, kHeadBytes> counts{};
  std::uint64_t any = 0;
  std::uint64_t every = ~std::uint64_t{0};
  for (const Entry& entry : entries) {
    const std::uint64_t head = HeadOfEntry(entry);
    any |= head;
    every &= head;
    for (std::size_t digit = 0; digit < kHeadBytes; ++digit) ++counts[digit][DigitOf(head, digit)];
  }
  spare.resize(entries.size());
  for (std::size_t digit = 0; digit < kHeadBytes; ++digit) {
    if (DigitOf(any ^ every, digit) == 0) continue;
    std::array<std::uint32_t, kDigitValues>& count = counts[digit];
    std::uint32_t start = 0;
    for (std::uint32_t& c : count) start += std::exchange(c, start);
    for (const Entry& entry : entries) spare[count[DigitOf(HeadOfEntry(entry), digit)]++] = entry;
    entries.swap(spare);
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

// Hands each the words of line from the place from on, each with its head,
// while each says yes; false as soon as one says no or a word is longer
// than eight bytes. A word is found with the same load of eight bytes that
// gives its head: its end is the lowest blank among them.
template <typename Each>
bool EachShortWord(std::string_view line, std::size_t from, Each&& each) {
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t at = from;
  for (;;) {
    while (at < size && data[at] == ' ') ++at;
    if (at == size) return true;
    std::size_t length = 0;
    std::uint64_t head = 0;
    if (std::endian::native == std::endian::little && size - at > kHeadBytes) {
      const std::uint64_t flags = chunks::BytesEqual(chunks::Load(data + at), ' ');
      if (flags == 0 && data[at + kHeadBytes] != ' ') return false;
      length = flags == 0 ? kHeadBytes : chunks::BytesBeforeFlag(flags);
      head = chunks::LeadingBytes(std::string_view(data + at, kHeadBytes));
      if (length < kHeadBytes) head &= ~(~std::uint64_t{0} >> (length * CHAR_BIT));
    } else {
      std::size_t end = at;
      while (end < size && data[end] != ' ') ++end;
      length = end - at;
      if (length > kHeadBytes) return false;
      head = HeadOf(line.substr(at, length));
    }
    if (!each(line.substr(at, length), head)) return false;
    at += length;
  }
}

// Follows the words of a line in turn: whether each fits the heads form,
// that is eight bytes at most, its head telling it apart (no zero byte at
// its end), and not the latest of too many of the same side by side.
class HeadsForm {
 public:
  bool Fits(std::string_view word, std::uint64_t head) {
    if (word.size() > kHeadBytes || LengthOfHead(head) != word.size()) return false;
    if (head != previous_) {
      previous_ = head;
      repeats_ = 0;
      return true;
    }
    return ++repeats_ < kLongRun;
  }
  // Whether a word did not fit for standing side by side with itself too
  // often.
  bool long_run() const { return repeats_ >= kLongRun; }

 private:
  std::uint64_t previous_ = 0;
  std::size_t repeats_ = 0;
};

// How many words are left when every one fits the heads form, else 0.
std::size_t HeadsLeft(std::string_view line, std::size_t from, HeadsForm& form) {
  std::size_t count = 0;
  const bool fit = EachShortWord(line, from, [&](std::string_view word, std::uint64_t head) {
    ++count;
    return form.Fits(word, head);
  });
  return fit ? count : 0;
}

// How many entries the words left make: one for each word, or for each run
// of the same word side by side.
std::size_t EntriesLeft(WordCursor cursor) {
  std::size_t count = 0;
  std::string_view previous;
  for (std::string_view word = cursor.Next(); !word.empty(); word = cursor.Next()) {
    if (SameBytes(word, previous)) continue;
    previous = word;
    ++count;
  }
  return count;
}

// The record put together in pieces of a fixed size and handed on piece by
// piece; bytes too many for a piece are handed on from where they lie.
class Pieces {
 public:
  Pieces(std::string& piece, const DistributionSorter::Write& write) : piece_(piece), write_(write) {
    piece_.resize(DistributionSorter::kPieceBytes);
    at_ = piece_.data();
  }
  // Room for size more bytes, size at most a piece.
  char* Room(std::size_t size) {
    if (Left() < size) Flush();
    return at_;
  }
  void Advance(std::size_t size) { at_ += size; }
  void Put(std::string_view bytes) {
    if (Left() < bytes.size()) {
      Flush();
      if (bytes.size() >= piece_.size()) {
        write_(bytes);
        return;
      }
    }
    if (!bytes.empty()) std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  // One blank and the bytes.
  void PutAfterBlank(std::string_view bytes) {
    if (bytes.size() >= piece_.size()) {
      Put(" ");
      Put(bytes);
      return;
    }
    char* at = Room(bytes.size() + 1);
    at[0] = ' ';
    std::memcpy(at + 1, bytes.data(), bytes.size());
    Advance(bytes.size() + 1);
  }
  void Flush() {
    const auto used = static_cast<std::size_t>(at_ - piece_.data());
    at_ = piece_.data();
    if (used != 0) write_(std::string_view(piece_.data(), used));
  }

 private:
  std::size_t Left() const { return static_cast<std::size_t>(piece_.data() + piece_.size() - at_); }
  std::string& piece_;
  const DistributionSorter::Write& write_;
  char* at_ = nullptr;
};

}  // namespace

DistributionSorter::DistributionSorter() = default;
DistributionSorter::~DistributionSorter() = default;

bool DistributionRecordOf(std::string_view line, std::string& record) {
  return DistributionSorter().RecordOf(line, record);
}

bool DistributionSorter::RecordOf(std::string_view line, std::string& record) {
  record.clear();
  record.reserve(line.size() + 2);
  return PutRecord(line, {}, [&record](std::string_view piece) { record.append(piece); });
}

bool DistributionSorter::WriteRecordOf(std::string_view line, const Write& write) {
  return PutRecord(line, {.before = "\"", .after = "\"\r\n"}, write);
}

bool DistributionSorter::PutRecord(std::string_view line, const Enclosure& enclosure, const Write& write) {
  if (line.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  WordCursor cursor(line);
  const std::string_view area_name = cursor.Next();
  const bool as_heads = CollectHeads(line, static_cast<std::size_t>(area_name.data() - line.data()) + area_name.size());
  bool runs = false;
  if (!as_heads) {
    heads_.clear();
    ReleaseLongTables();
    runs = CollectNodes(line, cursor);
  }
  if (as_heads ? heads_.empty() : nodes_.empty()) return false;

  Pieces out(piece_, write);
  out.Put(enclosure.before);
  out.Put(area_name);
  if (as_heads) {
    if (heads_.size() < kShortList || heads_.size() > kRadixLimit) {
      std::sort(heads_.begin(), heads_.end());
    } else {
      SortByHead(heads_, spare_heads_);
    }
    // Equal heads are equal words, so their order cannot show.
    for (const std::uint64_t head : heads_) {
      char* at = out.Room(kHeadBytes + 1);
      at[0] = ' ';
      StoreHead(at + 1, head);
      out.Advance(LengthOfHead(head) + 1);
    }
  } else {
    SortNodes(line, runs);
    for (const NodeWord& node : nodes_) {
      const std::string_view span = line.substr(node.at, node.end - node.at);
      // The word of an entry: all of it, or up to the first blank of a run;
      // a run stands for each of its words in turn, each after one blank.
      const std::string_view word = runs ? span.substr(0, FindInWord(span, ' ')) : span;
      WordCursor each(span);
      while (!each.Next().empty()) out.PutAfterBlank(word);
    }
  }
  out.Put("  ");
  out.Put(enclosure.after);
  out.Flush();
  ReleaseLongTables();
  return true;
}

void DistributionSorter::ReleaseLongTables() {
  // The tables are kept for the next area only while they are small.
  if (heads_.capacity() > kRadixLimit) heads_ = {};
  if (spare_heads_.capacity() > kRadixLimit) spare_heads_ = {};
  if (nodes_.capacity() > kRadixLimit) nodes_ = {};
  if (spare_.capacity() > kRadixLimit) spare_ = {};
}

bool DistributionSorter::CollectHeads(std::string_view line, std::size_t from) {
  heads_.clear();
  long_run_ = false;
  if (line.size() >= kCountedLine) {
    HeadsForm form;
    const std::size_t count = HeadsLeft(line, from, form);
    long_run_ = form.long_run();
    if (count == 0) return false;
    heads_.reserve(count);
  }
  HeadsForm form;
  const bool fit = EachShortWord(line, from, [&](std::string_view word, std::uint64_t head) {
    if (!form.Fits(word, head)) return false;
    heads_.push_back(head);
    return true;
  });
  long_run_ = form.long_run();
  return fit;
}

bool DistributionSorter::CollectNodes(std::string_view line, WordCursor cursor) {
  nodes_.clear();
  // A line that holds long runs of one word needs few entries for them;
  // only one of many other words is counted first.
  if (line.size() >= kCountedLine && !long_run_) nodes_.reserve(EntriesLeft(cursor));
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

}  // namespace quorvane
