// Code page 437, the PC's character set: what each byte shows as, and the
// characters of file names, in Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace quorvane {

// The Unicode code point that a PC shows for a code page 437 byte. The
// control bytes 0x01-0x1F and 0x7F have their own glyphs (☺, ♪, ⌂, ...); 0x00
// shows as a blank, 0xFF as a no-break space. No entry is a control code
// point (below U+0020, U+007F or U+0080-U+009F).
char32_t Cp437CodePoint(std::uint8_t byte);

// The character a byte of a DOS file name stands for: ASCII (0x00-0x7F) as
// itself, 0x80-0xFF as the glyph the PC shows. One to one, so a name turned
// into Unicode and back is the name it was.
char16_t Cp437NameCharacter(std::uint8_t byte);
// The byte of a file-name character; nothing for a character that code page
// 437 does not have (such a name cannot be spelled in DOS).
std::optional<std::uint8_t> Cp437NameByte(char16_t character);

}  // namespace quorvane
