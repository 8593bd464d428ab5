// Combining the lines of one area into the first line of their run.
#include "consolidate/combine.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quorvane {
namespace {

// How far ahead of the entry at hand the next ones are asked for.
constexpr std::size_t kPrefetchDistance = 16;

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

CombinedLines::CombinedLines(const TextTable& lines, std::size_t count)
    : CombinedLines(lines, PlacesAsTheyStand(lines.entries().first(std::min(count, lines.size()))), count) {}

CombinedLines::CombinedLines(const TextTable& lines, AreaPlaces places, std::size_t count)
    : lines_(&lines), places_(std::move(places)), count_(count), emptied_(lines.size(), false) {
  for (std::size_t base = 0; base + 1 < count; ++base) {
    // Those entries have the empty key: a base with a key stops at the
    // first of them; a base without one takes them in without any change.
    const bool key = !emptied_[base] && (Named(base) || KeyLength((*lines_)[base]) != 0);
    if (key && emptied_end_ > base + 1) continue;
    const std::size_t stop = key ? TakeInWithKey(base) : TakeInWithoutKey(base);
    if (stop <= base + 1) continue;
    emptied_end_ = std::max(emptied_end_, stop);
    // Each entry it emptied would look from the stop on, and a named line
    // there, or the end, takes nothing in.
    if (stop >= count || (Named(stop) && !emptied_[stop])) base = stop - 1;
  }
  // Only combining asks what the sort told; the node sort that follows
  // needs the room.
  places_ = {};
}

std::size_t CombinedLines::TakeInWithKey(std::size_t base) {
  // The base's key is its own first bytes and stays as it is.
  const std::string_view line = (*lines_)[base];
  const std::size_t length = KeyLength(line);
  const std::size_t count = count_;
  std::size_t next = base + 1;
  if (Named(base)) {
    // The key is the area name and a blank: the lines after the base have
    // it exactly when the sort found them named with the same name.
    while (next < count && places_.same_area[next]) ++next;
  } else {
    const std::string_view key = line.substr(0, length);
    while (next < count) {
      lines_->Prefetch(next + kPrefetchDistance);
      if (KeyLength(Current(next)) != length || Current(next).substr(0, length) != key) break;
      ++next;
    }
  }
  if (next == base + 1) return next;
  runs_.push_back({.base = base, .first = base + 1, .end = next, .tail_from = length - 1});
  std::fill(emptied_.begin() + static_cast<std::ptrdiff_t>(base + 1),
            emptied_.begin() + static_cast<std::ptrdiff_t>(next), true);
  return next;
}

std::size_t CombinedLines::TakeInWithoutKey(std::size_t base) {
  const std::size_t count = count_;
  std::size_t next = std::max(base + 1, emptied_end_);
  // A named line has a key, and a text without one takes in only lines
  // without one at first: most emptied entries of a large hub end here.
  if (next >= count || (Named(next) && !emptied_[next])) return next;
  std::string line(Current(base));
  std::size_t length = 0;
  bool took_any = false;
  for (; next < count; ++next) {
    const std::string_view other = Current(next);
    if (KeyLength(other) != length) break;
    if (length != 0 && other.substr(0, length) != std::string_view(line).substr(0, length)) break;
    if (length != 0) {
      line.append(other.substr(length - 1));
    } else {
      // Without a key the whole line is appended; the joined text may now
      // hold a blank after its first character, and so gain a key.
      const std::size_t old_size = line.size();
      line += other;
      length = KeyLength(line, old_size);
    }
    emptied_[next] = true;
    took_any = true;
  }
  if (took_any) {
    joined_entries_.push_back(base);
    joined_.Add(line);
  }
  return next;
}

std::string_view CombinedLines::TextOf(std::size_t k, std::string& scratch) const {
  if (!joined_entries_.empty()) {
    const auto joined = std::lower_bound(joined_entries_.begin(), joined_entries_.end(), k);
    if (joined != joined_entries_.end() && *joined == k) {
      return joined_[static_cast<std::size_t>(joined - joined_entries_.begin())];
    }
  }
  // Most entries of a large hub were taken in by the first line of their area.
  if (emptied_[k]) return {};
  const auto run =
      std::lower_bound(runs_.begin(), runs_.end(), k, [](const Run& r, std::size_t at) { return r.base < at; });
  if (run == runs_.end() || run->base != k) return (*lines_)[k];
  scratch.assign((*lines_)[k]);
  for (std::size_t j = run->first; j < run->end; ++j) {
    lines_->Prefetch(j + kPrefetchDistance);
    scratch.append((*lines_)[j].substr(run->tail_from));
  }
  return scratch;
}

void CombineRuns(std::vector<std::string>& table, std::size_t count) {
  const TextTable lines = TextTable::Of(table);
  const CombinedLines combined(lines, count);
  std::string scratch;
  std::vector<std::string> texts(table.size());
  for (std::size_t k = 0; k < table.size(); ++k) texts[k] = combined.TextOf(k, scratch);
  table = std::move(texts);
}

long long EntriesHoldingText(std::span<const std::string> entries) {
  long long count = 0;
  for (const std::string& entry : entries) {
    if (entry.find_first_not_of(' ') != std::string::npos) ++count;
  }
  return count;
}

}  // namespace quorvane
