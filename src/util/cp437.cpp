// Code page 437 in Unicode.
#include "util/cp437.h"

#include <array>

namespace quorvane {
namespace {

// What the PC's character generator draws for each byte of code page 437.
constexpr std::array<char16_t, 256> kCp437 = {
    // clang-format off
    // 0x00-0x1F: the glyphs of the control bytes.
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',  // 0x00-0x0F
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',  // 0x10-0x1F
    // 0x20-0x7F: ASCII, with the house glyph for 0x7F.
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',  // 0x20-0x2F
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',  // 0x30-0x3F
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',  // 0x40-0x4F
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',  // 0x50-0x5F
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',  // 0x60-0x6F
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'⌂',  // 0x70-0x7F
    // 0x80-0xFF.
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',  // 0x80-0x8F
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',  // 0x90-0x9F
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',  // 0xA0-0xAF
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',  // 0xB0-0xBF
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',  // 0xC0-0xCF
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',  // 0xD0-0xDF
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',  // 0xE0-0xEF
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',  // 0xF0-0xFF
    // clang-format on
};

constexpr std::uint8_t kFirstNonAscii = 0x80;

}  // namespace

char32_t Cp437CodePoint(std::uint8_t byte) { return kCp437[byte]; }

char16_t Cp437NameCharacter(std::uint8_t byte) {
  return byte < kFirstNonAscii ? static_cast<char16_t>(byte) : kCp437[byte];
}

std::optional<std::uint8_t> Cp437NameByte(char16_t character) {
  if (character < kFirstNonAscii) return static_cast<std::uint8_t>(character);
  for (std::size_t byte = kFirstNonAscii; byte < kCp437.size(); ++byte) {
    if (kCp437[byte] == character) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

}  // namespace quorvane
