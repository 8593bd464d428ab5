// A table of texts held end to end in large blocks.
#include "util/text_table.h"

#include <algorithm>
#include <cstring>

namespace quorvane {
namespace {

// Blocks are never moved, so the views stay valid; a text longer than a
// block gets a block of its own size.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

TextTable TextTable::Of(std::span<const std::string> texts) {
  TextTable table;
  for (const std::string& text : texts) table.Add(text);
  return table;
}

char* TextTable::Room(std::size_t size) {
  if (capacity_ - used_ < size) {
    capacity_ = std::max(size, kBlockBytes);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
    used_ = 0;
  }
  char* room = blocks_.back().get() + used_;
  used_ += size;
  return room;
}

void TextTable::Add(std::string_view text) {
  views_.emplace_back();
  Set(views_.size() - 1, text);
}

void TextTable::AddTaking(std::string& text) {
  if (text.size() < kBlockBytes) {
    Add(text);
    return;
  }
  // Room a string kept for growing is given back first; the string then
  // stays where it is, and so do its bytes.
  if (text.capacity() - text.size() > text.size() / 4) text.shrink_to_fit();
  taken_.push_back(std::make_unique<std::string>(std::move(text)));
  text = std::string();
  views_.emplace_back(taken_.back()->data(), taken_.back()->size());
}

void TextTable::Set(std::size_t k, std::string_view text) {
  if (text.empty()) {
    Clear(k);
    return;
  }
  char* room = Room(text.size());
  std::memcpy(room, text.data(), text.size());
  views_[k] = {room, text.size()};
}

std::vector<std::string> TextTable::Texts() const { return {views_.begin(), views_.end()}; }

}  // namespace quorvane
