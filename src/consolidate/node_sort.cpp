// Sorting each area's distribution nodes into byte order.
#include "consolidate/node_sort.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "util/words.h"

namespace quorvane {

std::string DistributionStatusLine(std::string_view area_name) {
  std::string line(area_name);
  line += "'s distribution is being sorted";
  line.resize(kStatusLineWidth, ' ');
  return line;
}

namespace {

// A word of the line, by where it starts (it ends at the next blank), with
// its first eight bytes as a number whose order is their byte order (zero
// bytes after a shorter word), so that most comparisons take one
// instruction.
struct NodeWord {
  std::uint64_t head = 0;
  std::size_t at = 0;
};

constexpr std::size_t kHeadBytes = sizeof(std::uint64_t);

std::uint64_t HeadOf(std::string_view word) {
  unsigned char bytes[kHeadBytes] = {};
  std::memcpy(bytes, word.data(), std::min(word.size(), kHeadBytes));
  std::uint64_t head = 0;
  for (const unsigned char byte : bytes) head = (head << CHAR_BIT) | byte;
  return head;
}

}  // namespace

bool DistributionRecordOf(std::string_view line, std::string& record) {
  record.clear();
  WordCursor cursor(line);
  const std::string_view area_name = cursor.Next();
  std::vector<NodeWord> nodes;
  for (std::string_view word = cursor.Next(); !word.empty(); word = cursor.Next()) {
    nodes.push_back({HeadOf(word), static_cast<std::size_t>(word.data() - line.data())});
  }
  if (nodes.empty()) return false;
  const auto text = [line](const NodeWord& w) { return line.substr(w.at, line.find(' ', w.at) - w.at); };
  // Equal heads fall back to the whole words: a tie there is rare unless the
  // words are equal, and equal node texts are the same bytes, so the order
  // among them cannot show.
  std::sort(nodes.begin(), nodes.end(), [&text](const NodeWord& a, const NodeWord& b) {
    return a.head != b.head ? a.head < b.head : text(a) < text(b);
  });
  record.reserve(line.size() + 2);
  record.append(area_name);
  for (const NodeWord& node : nodes) {
    record.push_back(' ');
    record.append(text(node));
  }
  record.append("  ");
  return true;
}

}  // namespace quorvane
