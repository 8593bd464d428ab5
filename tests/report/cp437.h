// Turns the box-drawing characters of a UTF-8 test text into their code page
// 437 bytes, so that expected report lines can be written as they look.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::testing {

inline std::string Cp437(std::string_view utf8) {
  struct Glyph {
    std::string_view utf8;
    char cp437;
  };
  static constexpr Glyph kGlyphs[] = {
      {"╔", '\xC9'}, {"═", '\xCD'}, {"╤", '\xD1'}, {"╗", '\xBB'}, {"║", '\xBA'},
      {"│", '\xB3'}, {"╚", '\xC8'}, {"╧", '\xCF'}, {"╝", '\xBC'},
  };
  std::string out;
  while (!utf8.empty()) {
    bool matched = false;
    for (const Glyph& glyph : kGlyphs) {
      if (utf8.substr(0, glyph.utf8.size()) == glyph.utf8) {
        out.push_back(glyph.cp437);
        utf8.remove_prefix(glyph.utf8.size());
        matched = true;
        break;
      }
    }
    if (!matched) {
      out.push_back(utf8.front());
      utf8.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace quorvane::testing
