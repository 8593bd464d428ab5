// Text looked at eight bytes at a time: a chunk is eight bytes loaded from
// memory as one number, and a search flags the bytes it is after by their
// high bit, every other bit clear.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quorvane::chunks {

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = kEachByte * 0x80;
constexpr std::uint64_t kLowBits = ~kHighBits;

// The first eight bytes of text as one number, the first byte the most
// significant, a shorter text filled with zero bytes: the numbers order as
// the texts' first eight bytes do, byte by byte.
inline std::uint64_t LeadingBytes(std::string_view text) {
  unsigned char bytes[sizeof(std::uint64_t)] = {};
  // An empty view may hold no pointer at all, which memcpy may not take.
  if (!text.empty()) std::memcpy(bytes, text.data(), text.size() < sizeof bytes ? text.size() : sizeof bytes);
  std::uint64_t key = 0;
  for (const unsigned char byte : bytes) key = (key << CHAR_BIT) | byte;
  return key;
}

// The eight bytes at from as one chunk.
inline std::uint64_t Load(const char* from) {
  std::uint64_t chunk = 0;
  std::memcpy(&chunk, from, sizeof chunk);
  return chunk;
}

// The high bit of each byte of chunk below limit (at most 0x80): the low
// seven bits plus 0x80 - limit reach the high bit exactly from limit up,
// without a carry into the next byte. Exact in every byte.
constexpr std::uint64_t BytesBelow(std::uint64_t chunk, unsigned limit) {
  return ~(((chunk & kLowBits) + kEachByte * (0x80 - limit)) | chunk | kLowBits);
}

// The high bit of each byte of chunk that is c: exact in every byte,
// whatever the byte order.
constexpr std::uint64_t BytesEqual(std::uint64_t chunk, char c) {
  return BytesBelow(chunk ^ (kEachByte * static_cast<unsigned char>(c)), 1);
}

// The eight bytes of chunk folded as UpperCaseByte folds one: a to z become
// A to Z, every other byte (those above 127 too) stays. On the low seven
// bits of each byte, adding 0x80 - 'a' sets the high bit from 'a' up, and
// adding 0x80 - '{' from the byte after 'z' up; neither carries into the
// next byte.
constexpr std::uint64_t UpperCased(std::uint64_t chunk) {
  const std::uint64_t low_bits = chunk & kLowBits;
  const std::uint64_t from_a = low_bits + kEachByte * (0x80 - 'a');
  const std::uint64_t past_z = low_bits + kEachByte * (0x80 - 'z' - 1);
  const std::uint64_t lower_case = from_a & ~past_z & ~chunk & kHighBits;
  constexpr int kHighToCaseBit = 2;  // 0x80 >> 2 is 0x20, the letter case bit
  return chunk ^ (lower_case >> kHighToCaseBit);
}

// How many bytes of a chunk loaded from memory come before its first
// flagged byte (flags not zero).
inline std::size_t BytesBeforeFlag(std::uint64_t flags) {
  const int bits = std::endian::native == std::endian::little ? std::countr_zero(flags) : std::countl_zero(flags);
  return static_cast<std::size_t>(bits) / CHAR_BIT;
}

}  // namespace quorvane::chunks
