#pragma once
// Bitmap fonts of the VGA/EGA character generator (8x8, 8x14, 8x16), code page 437,
// loaded from Debian's console fonts through their Unicode tables.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

struct Font {
  int height = 16;
  // rows[c][y]: bit 7 is the leftmost pixel of character c's row y.
  std::array<std::array<uint8_t, 16>, 256> rows{};
};

class Fonts {
 public:
  // Loads the three sizes; throws std::runtime_error naming the missing font file.
  Fonts();
  const Font& get(int height) const;  // 8, 14 or 16

 private:
  Font f8_, f14_, f16_;
};

// Unicode code point of a code page 437 character (control codes as their glyphs).
char32_t cp437_to_unicode(uint8_t c);
// Code page 437 character shown as a Unicode code point (the glyphs of control codes count),
// nullopt when the code page has none.
std::optional<uint8_t> unicode_to_cp437(char32_t u);
// UTF-8 form of a code page 437 string.
std::string cp437_to_utf8(const std::string& s);

}  // namespace pc
