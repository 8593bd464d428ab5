// Text looked at eight bytes at a time: each chunk operation against the
// same operation done byte by byte, on the bytes where they could differ.
#include "util/byte_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "util/strings.h"

namespace quorvane::testing {
namespace {

std::uint64_t ChunkOf(const std::string& eight) { return chunks::Load(eight.data()); }

std::string BytesOf(std::uint64_t chunk) {
  std::string bytes(sizeof chunk, '\0');
  std::memcpy(bytes.data(), &chunk, sizeof chunk);
  return bytes;
}

// Every byte value, eight at a time, and the edges of the letters beside
// each other in one chunk (a carry would reach the next byte there).
std::vector<std::string> Chunks() {
  std::vector<std::string> all;
  for (int first = 0; first < 256; first += 8) {
    std::string eight;
    for (int i = 0; i < 8; ++i) eight.push_back(static_cast<char>(first + i));
    all.push_back(eight);
  }
  for (const char* edges : {"`az{@AZ[", "\x7f\x80\xff\xe1zaZA", "aaaaaaaa", "zzzzzzzz", "{{{{````"}) {
    all.emplace_back(edges, 8);
  }
  return all;
}

TEST(ByteChunksTest, UpperCasedFoldsAsEachByteWould) {
  for (const std::string& eight : Chunks()) {
    EXPECT_EQ(BytesOf(chunks::UpperCased(ChunkOf(eight))), UpperCase(eight))
        << "chunk from byte " << int(static_cast<unsigned char>(eight[0]));
  }
}

TEST(ByteChunksTest, BytesEqualAndBelowFlagExactlyTheirBytes) {
  for (const std::string& eight : Chunks()) {
    const std::uint64_t chunk = ChunkOf(eight);
    const std::string slashes = BytesOf(chunks::BytesEqual(chunk, '/'));
    const std::string below_blank = BytesOf(chunks::BytesBelow(chunk, ' '));
    for (std::size_t i = 0; i < 8; ++i) {
      const unsigned char byte = static_cast<unsigned char>(eight[i]);
      EXPECT_EQ(static_cast<unsigned char>(slashes[i]), byte == '/' ? 0x80 : 0) << int(byte);
      EXPECT_EQ(static_cast<unsigned char>(below_blank[i]), byte < ' ' ? 0x80 : 0) << int(byte);
    }
  }
}

TEST(ByteChunksTest, LeadingBytesOrderAsTheTextsDo) {
  struct Case {
    const char* description;
    std::string a;
    std::string b;
  } cases[] = {
      {"a shorter text first", "ECHO", "ECHO2"},
      {"bytes above 127 after ASCII", "ZZZZ", "\x80"},
      {"the first byte decides", "A\xff\xff\xff\xff\xff\xff\xff", "B"},
      {"the empty text first", "", "\x01"},
  };
  for (const Case& c : cases) {
    EXPECT_LT(chunks::LeadingBytes(c.a), chunks::LeadingBytes(c.b)) << c.description;
  }
  EXPECT_EQ(chunks::LeadingBytes("ABCDEFGHIJ"), chunks::LeadingBytes("ABCDEFGH")) << "only eight bytes count";
  EXPECT_EQ(chunks::LeadingBytes(std::string_view()), 0u) << "a view of nothing at all";
}

TEST(ByteChunksTest, BytesBeforeFlagCountsFromTheFirstByteInMemory) {
  for (std::size_t at = 0; at < 8; ++at) {
    std::string eight = "aaaaaaaa";
    eight[at] = '/';
    EXPECT_EQ(chunks::BytesBeforeFlag(chunks::BytesEqual(ChunkOf(eight), '/')), at);
  }
}

}  // namespace
}  // namespace quorvane::testing
