// A table of texts held end to end in large blocks, so that a million short
// lines cost their bytes and one view each, not an allocation each.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class TextTable {
 public:
  TextTable() = default;
  TextTable(TextTable&&) noexcept = default;
  TextTable& operator=(TextTable&&) noexcept = default;
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;

  // The table of the given texts, in their order.
  static TextTable Of(std::span<const std::string> texts);

  // Adds a copy of text at the end.
  void Add(std::string_view text);
  // The same, except that a text of a block's size or more is taken over
  // whole, leaving text empty, instead of being copied: a record of
  // hundreds of megabytes is then held once, not twice.
  void AddTaking(std::string& text);
  // Entry k holds a copy of text from now on (the old bytes stay unused in
  // their block).
  void Set(std::size_t k, std::string_view text);
  // Entry k is empty from now on.
  void Clear(std::size_t k) { views_[k] = {}; }
  // Empty entries are added, or the last ones dropped, to make size entries.
  void Resize(std::size_t size) { views_.resize(size); }

  std::size_t size() const { return views_.size(); }
  bool empty() const { return views_.empty(); }
  std::string_view operator[](std::size_t k) const { return views_[k]; }
  // The entries themselves, for reordering them: a view may be moved to
  // another place, never made to point elsewhere.
  std::span<std::string_view> entries() { return views_; }
  std::span<const std::string_view> entries() const { return views_; }

  // The texts as strings, in order.
  std::vector<std::string> Texts() const;

  // Asks for entry k's bytes to be brought into the cache: a table put in
  // another order is read far apart, and a read that waits for memory
  // costs more than the work done on it. Both ends are asked for, since a
  // short text often spans two cache lines.
  void Prefetch(std::size_t k) const {
#if defined(__GNUC__) || defined(__clang__)
    if (k >= views_.size() || views_[k].empty()) return;
    __builtin_prefetch(views_[k].data());
    __builtin_prefetch(views_[k].data() + views_[k].size() - 1);
#else
    (void)k;
#endif
  }

 private:
  // Room for size more bytes; returns where they go.
  char* Room(std::size_t size);

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::unique_ptr<std::string>> taken_;  // texts taken over whole
  std::size_t used_ = 0;                             // of the last block
  std::size_t capacity_ = 0;                         // of the last block
  std::vector<std::string_view> views_;
};

}  // namespace quorvane
