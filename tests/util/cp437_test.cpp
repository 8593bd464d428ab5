// Code page 437 in file names: every byte a character of its own, and back.
#include "util/cp437.h"

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

// Maps bytes to name characters and back: the loop takes each byte through both functions, and the
// table asks the way back alone, also with characters that no byte stands for.
TEST(Cp437NameTest, EveryByteComesBackAndOnlyCodePage437CharactersMap) {
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t character = Cp437NameCharacter(static_cast<std::uint8_t>(byte));
    // A round trip over all 256 values also proves that no two bytes share a character, since one
    // of them would come back as the other.
    EXPECT_EQ(Cp437NameByte(character), static_cast<std::uint8_t>(byte)) << "byte " << byte;
  }
  struct Case {
    const char* description;
    char16_t character;
    std::optional<std::uint8_t> byte;
  } cases[] = {
      {"ASCII as itself", u'A', 0x41},
      {"a control byte as itself, not as its glyph", u'\x1B', 0x1B},
      {"a glyph of a control byte is no name character", u'☺', std::nullopt},
      {"a letter of code page 437", u'ä', 0x84},
      {"a box glyph", u'╔', 0xC9},
      {"the no-break space", u'\u00A0', 0xFF},
      {"a letter code page 437 lacks", u'ł', std::nullopt},
      {"a CJK character", u'中', std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437NameByte(c.character), c.byte) << c.description;
}

}  // namespace
}  // namespace quorvane::testing
