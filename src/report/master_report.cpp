// The master report's header and the text of its area rows.
#include "report/master_report.h"

#include <cstring>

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

long long DistinctNodeText(std::string_view record, std::string& node_text) {
  std::size_t used = 0;
  long long count = 0;
  WordCursor words(record);
  words.Next();  // the area name
  std::string_view previous;
  std::string_view last_net;
  for (std::string_view node = words.Next(); !node.empty(); node = words.Next()) {
    if (SameBytes(node, previous)) continue;
    previous = node;
    ++count;
    const std::string_view net = NetPart(node);
    const std::string_view shown = SameBytes(net, last_net) ? node.substr(net.size()) : node;
    const std::size_t needed = used + shown.size() + 1;
    RoomFor(node_text, needed);
    if (!shown.empty()) std::memcpy(node_text.data() + used, shown.data(), shown.size());
    node_text[needed - 1] = ' ';
    used = needed;
    last_net = net;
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
