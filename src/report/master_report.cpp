// The master report's header and the text of its area rows.
#include "report/master_report.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "util/byte_chunks.h"
#include "util/line_wrap.h"
#include "util/numbers.h"
#include "util/product.h"
#include "util/strings.h"
#include "util/words.h"

namespace quorvane {
namespace {

// Code page 437 frame characters of the column header.
constexpr char kDoubleHorizontal = '\xCD';
constexpr const char* kTopLeft = "\xC9";
constexpr const char* kTopRight = "\xBB";
constexpr const char* kTopTee = "\xD1";
constexpr const char* kDoubleVertical = "\xBA";
constexpr const char* kSingleVertical = "\xB3";
constexpr const char* kBottomLeft = "\xC8";
constexpr const char* kBottomRight = "\xBC";
constexpr const char* kBottomTee = "\xCF";

// Widths of the area-name, count and node columns inside the frame.
constexpr std::size_t kAreaColumnWidth = 24;
constexpr std::size_t kCountColumnWidth = 6;
constexpr std::size_t kNodeColumnWidth = 42;

// Rows break at the first blank from column 73 on while they are longer than
// 80 characters; continuation lines start with 34 blanks, so the continued
// node forms start in column 35 like the first. A row built by RowText ends
// in a blank, so it always has one to break at; any other text without a
// blank from column 73 on is written whole.
constexpr BlankWrap kRowWrap{
    .wrap_column = 73, .line_limit = 80, .continuation_indent = 34, .unbroken = UnbrokenRest::kWholeLine};
// The indent ends before the wrap column, so the blank a line breaks at is
// always one of the row's own, never one of the indent.
static_assert(kRowWrap.continuation_indent < kRowWrap.wrap_column - 1);

// The area name and the count together fill 29 columns after the leading blank.
constexpr long long kNameAndCountWidth = 29;

// The net part of a node keeps its "/"; a node without one has an empty net
// part.
std::string_view NetPart(std::string_view node) {
  const std::size_t slash = FindInWord(node, '/');
  return slash == std::string_view::npos ? std::string_view() : node.substr(0, slash + 1);
}

std::string FrameLine(const char* left, const char* tee, const char* right) {
  return std::string(" ") + left + std::string(kAreaColumnWidth, kDoubleHorizontal) + tee +
         std::string(kCountColumnWidth, kDoubleHorizontal) + tee + std::string(kNodeColumnWidth, kDoubleHorizontal) +
         right;
}

std::string TitleRow(const std::string& area, const std::string& count, const std::string& nodes) {
  return std::string(" ") + kDoubleVertical + area + kSingleVertical + count + kSingleVertical + nodes +
         kDoubleVertical;
}

}  // namespace

std::vector<std::string> MasterReportHeader() {
  return {
      Blanks(36),
      Blanks(25) + kProductTitle,
      Blanks(41) + "By",
      Blanks(37) + kMakerName,
      Blanks(1),
      Blanks(26) + kRightsNotice + " ",
      Blanks(36),
      FrameLine(kTopLeft, kTopTee, kTopRight),
      TitleRow(Blanks(24), " # of ", Blanks(42)),
      TitleRow("       Area Name        ", " BBS's", "   Nodes on Distribution" + Blanks(18)),
      FrameLine(kBottomLeft, kBottomTee, kBottomRight),
  };
}

void CollectDistinctNodes(std::string_view record, std::vector<std::string>& nodes) {
  nodes.clear();
  const std::vector<std::string_view> words = Words(record);
  std::string_view previous;
  // Word 1 is the area name; the nodes follow it.
  for (std::size_t k = 1; k < words.size(); ++k) {
    if (words[k] == previous) continue;
    nodes.emplace_back(words[k]);
    previous = words[k];
  }
}

void AbbreviateNodes(std::vector<std::string>& nodes) {
  std::string last_net;
  for (std::string& node : nodes) {
    std::string net(NetPart(node));
    if (net == last_net) node.erase(0, net.size());
    last_net = std::move(net);
  }
}

namespace {

// The nodes of a record one after another, each compared with the one
// before it and with the net before it. A word of up to eight bytes is
// held as a number of its bytes in memory order (zeros after it), so that
// the comparisons, the search for its "/" and its copy take one
// instruction each; a longer one, or one too close to the end of the
// record to load eight bytes, goes byte by byte.
class DistinctNodes {
 public:
  explicit DistinctNodes(std::string_view record) : record_(record) {}

  // Appends the node's written form and a blank at out, which has room for
  // the node and nine bytes more; returns the bytes written, 0 for a node
  // equal to the one before it.
  std::size_t Put(std::string_view node, char* out) {
    if (ShortWordFits(node)) return PutShort(node, out);
    if (SameBytes(node, previous_)) return 0;
    Remember(node, NetPart(node), 0);
    const std::string_view shown = last_net_same_ ? node.substr(last_net_.size()) : node;
    if (!shown.empty()) std::memcpy(out, shown.data(), shown.size());
    out[shown.size()] = ' ';
    return shown.size() + 1;
  }

 private:
  static constexpr std::size_t kShort = sizeof(std::uint64_t);

  static std::uint64_t LowBytes(std::size_t count) {
    return count >= kShort ? ~std::uint64_t{0} : (std::uint64_t{1} << (count * CHAR_BIT)) - 1;
  }
  static std::uint64_t Load(std::string_view word) {
    if (word.empty()) return 0;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, word.data(), std::min(word.size(), kShort));
    return bytes & LowBytes(word.size());
  }
  bool ShortWordFits(std::string_view node) const {
    return std::endian::native == std::endian::little && node.size() <= kShort &&
           static_cast<std::size_t>(record_.data() + record_.size() - node.data()) >= kShort;
  }

  std::size_t PutShort(std::string_view node, char* out) {
    std::uint64_t word = 0;
    std::memcpy(&word, node.data(), kShort);
    word &= LowBytes(node.size());
    if (node.size() == previous_.size() && word == previous_word_) return 0;
    const std::uint64_t flags = chunks::BytesEqual(word, '/');
    const std::size_t slash = flags == 0 ? kShort : chunks::BytesBeforeFlag(flags);
    const std::size_t net_size = slash < node.size() ? slash + 1 : 0;
    Remember(node, node.substr(0, net_size), word);
    const std::size_t skipped = last_net_same_ ? net_size : 0;
    const std::uint64_t shown = skipped == kShort ? 0 : word >> (skipped * CHAR_BIT);
    std::memcpy(out, &shown, kShort);
    out[node.size() - skipped] = ' ';
    return node.size() - skipped + 1;
  }

  // The node becomes the one before the next; whether its net is the one
  // before it is kept for its written form. word is the node's number when
  // it was loaded already, else 0.
  void Remember(std::string_view node, std::string_view net, std::uint64_t word) {
    const std::uint64_t node_word = node.size() <= kShort ? (word != 0 ? word : Load(node)) : 0;
    std::uint64_t net_word = 0;
    if (net.size() <= kShort) net_word = node.size() <= kShort ? node_word & LowBytes(net.size()) : Load(net);
    last_net_same_ = net.size() == last_net_.size() &&
                     (net.size() <= kShort ? net_word == last_net_word_ : SameBytes(net, last_net_));
    previous_ = node;
    previous_word_ = node_word;
    last_net_ = net;
    last_net_word_ = net_word;
  }

  std::string_view record_;
  std::string_view previous_;
  std::uint64_t previous_word_ = 0;
  std::string_view last_net_;
  std::uint64_t last_net_word_ = 0;
  bool last_net_same_ = false;
};

}  // namespace

long long DistinctNodeText(std::string_view record, std::string& node_text) {
  // Each written form is at most the node and a blank; the eight-byte
  // copies need a few bytes of room after it.
  constexpr std::size_t kSlack = sizeof(std::uint64_t) + 1;
  std::size_t used = 0;
  long long count = 0;
  WordCursor words(record);
  words.Next();  // the area name
  DistinctNodes nodes(record);
  for (std::string_view node = words.Next(); !node.empty(); node = words.Next()) {
    RoomFor(node_text, used + node.size() + kSlack);
    const std::size_t written = nodes.Put(node, node_text.data() + used);
    if (written == 0) continue;
    ++count;
    used += written;
  }
  node_text.resize(used);
  return count;
}

std::string NodeText(const std::vector<std::string>& nodes) {
  std::string text;
  for (const std::string& node : nodes) {
    text += ' ';
    text += node;
  }
  text += ' ';
  return TrimLeft(text);
}

std::string RowText(std::string_view area_name, long long node_count, std::string_view zone_prefix,
                    std::string_view node_text) {
  const std::string count = IntegerText(node_count);
  const long long digits = static_cast<long long>(count.size()) - 1;
  const long long padding = kNameAndCountWidth - digits - static_cast<long long>(area_name.size());
  std::string row = " ";
  row += area_name;
  row += Blanks(padding < 0 ? 0 : padding);
  row += ' ';
  row += count;
  row += "  ";
  row += zone_prefix;
  row += node_text;
  return row;
}

void WrapRow(std::string_view row_text, const std::function<void(std::string_view)>& emit) {
  WrapAtBlank(row_text, kRowWrap, emit);
}

std::vector<std::string> WrapRow(std::string_view row_text) { return WrapAtBlank(row_text, kRowWrap); }

}  // namespace quorvane
