// Combining the lines of one area into the first line of their run.
#include "consolidate/combine.h"

#include <cstddef>

namespace quorvane {
namespace {

// Length of the combine key: the 1-based position of the first blank at
// position 2 or later, searched from search_from (0-based, at least 1); 0
// when there is none.
std::size_t KeyLength(std::string_view line, std::size_t search_from = 1) {
  if (line.size() < 2) return 0;
  const std::size_t blank = line.find(' ', search_from < 1 ? 1 : search_from);
  return blank == std::string_view::npos ? 0 : blank + 1;
}

}  // namespace

std::string_view CombineKey(std::string_view line) { return line.substr(0, KeyLength(line)); }

void CombineRuns(std::vector<std::string>& table, std::size_t count) {
  if (count < 2) return;
  // Key lengths of every entry; an entry beyond the current base only ever
  // changes by being emptied, so its cached length stays right.
  std::vector<std::size_t> key_length(count, 0);
  for (std::size_t k = 0; k < count; ++k) key_length[k] = KeyLength(table[k]);

  // Every entry after the base and before `emptied_end` has been emptied by
  // an earlier base's look-ahead (that base stood before the current one and
  // emptied everything from its successor up to there).
  std::size_t emptied_end = 0;
  for (std::size_t base = 0; base + 1 < count; ++base) {
    std::string& line = table[base];
    std::size_t next = base + 1;
    if (emptied_end > base + 1) {
      // Those entries have the empty key: a base with a key stops at the
      // first of them; a base without one takes them in without any change.
      if (key_length[base] != 0) continue;
      next = emptied_end;
    }
    for (; next < count; ++next) {
      std::string& other = table[next];
      const std::size_t length = key_length[base];
      if (key_length[next] != length) break;
      if (length != 0 && other.compare(0, length, line, 0, length) != 0) break;
      if (length != 0) {
        line.append(other, length - 1, std::string::npos);
      } else {
        // Without a key the whole line is appended; the joined text may now
        // hold a blank after its first character, and so gain a key.
        const std::size_t old_size = line.size();
        line += other;
        key_length[base] = KeyLength(line, old_size);
      }
      other.clear();
      key_length[next] = 0;
      emptied_end = next + 1;
    }
  }
}

long long EntriesHoldingText(std::span<const std::string> entries) {
  long long count = 0;
  for (const std::string& entry : entries) {
    if (entry.find_first_not_of(' ') != std::string::npos) ++count;
  }
  return count;
}

}  // namespace quorvane
