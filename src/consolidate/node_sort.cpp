// Sorting each area's distribution nodes into byte order.
#include "consolidate/node_sort.h"

#include <algorithm>
#include <vector>

#include "util/words.h"

namespace quorvane {

std::string DistributionStatusLine(std::string_view area_name) {
  std::string line(area_name);
  line += "'s distribution is being sorted";
  line.resize(kStatusLineWidth, ' ');
  return line;
}

bool DistributionRecordOf(std::string_view line, std::string& record) {
  record.clear();
  std::vector<std::string_view> words = Words(line);
  if (words.size() < 2) return false;
  // Equal node texts are the same bytes, so the order among them cannot show.
  std::sort(words.begin() + 1, words.end());
  std::size_t size = 2;
  for (std::string_view word : words) size += word.size() + 1;
  record.reserve(size);
  record.append(words[0]);
  for (std::size_t i = 1; i < words.size(); ++i) {
    record.push_back(' ');
    record.append(words[i]);
  }
  record.append("  ");
  return true;
}

}  // namespace quorvane
