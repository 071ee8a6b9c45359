/*
 * Converts cells between libvterm and the PC text screen. cell_attribute reduces both colours to
 * PC indexes, through the palette table or the nearest RGB match, and then applies bold, reverse
 * and blink, while cell_char supplies the code page 437 byte. paint_cell works the other way,
 * giving escape text for a character and attribute. The functions keep no state between calls.
 */
#include "process/term_cells.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/font.h"

namespace pc::term {
namespace {

struct Rgb {
  int r, g, b;
};

// The PC's 16 text colours.
constexpr Rgb kPcColours[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// ANSI colour order (black red green yellow blue magenta cyan white) to the PC's
// (black blue green cyan red magenta brown grey); the table is its own inverse.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int colour_of(const VTermColor& c) {
  if (VTERM_COLOR_IS_INDEXED(&c)) return pc_colour_for_index(c.indexed.idx);
  return nearest_pc_colour(c.rgb.red, c.rgb.green, c.rgb.blue);
}

}  // namespace

// The smallest squared distance wins, and the strict comparison leaves a tie with the lower index.
int nearest_pc_colour(uint8_t r, uint8_t g, uint8_t b) {
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = r - kPcColours[i].r, dg = g - kPcColours[i].g, db = b - kPcColours[i].b;
    long d = dr * dr + dg * dg + db * db;
    if (best_d < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

int pc_colour_for_index(int index) {
  if (index < 0 || index > 255) return 7;
  if (index < 8) return kAnsiToPc[index];
  if (index < 16) return kAnsiToPc[index - 8] + 8;
  if (index >= 232) {
    int v = 8 + 10 * (index - 232);
    return nearest_pc_colour(uint8_t(v), uint8_t(v), uint8_t(v));
  }
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  // Index 208 gives i = 192, levels 5, 2, 0 and RGB 255, 135, 0; PC colours 6 and 12 are equally
  // far, so 6 is returned.
  int i = index - 16;
  return nearest_pc_colour(uint8_t(kLevels[i / 36]), uint8_t(kLevels[(i / 6) % 6]),
                           uint8_t(kLevels[i % 6]));
}

uint8_t cp437_from_unicode(uint32_t c) {
  return unicode_to_cp437(c).value_or('?');
}

uint8_t cell_attribute(const VTermScreenCell& cell, int def_fg, int def_bg) {
  int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? def_fg : colour_of(cell.fg);
  int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? def_bg : colour_of(cell.bg);
  // Bold brightens before the swap, and the background keeps three bits because bit 7 is blink:
  // bold reverse 7 on 0 becomes 0 on 15 and ends as 0x70.
  if (cell.attrs.bold && fg < 8) fg += 8;
  if (cell.attrs.reverse) std::swap(fg, bg);
  return uint8_t((fg & 15) | ((bg & 7) << 4) | (cell.attrs.blink ? 0x80 : 0));
}

uint8_t cell_char(const VTermScreenCell& cell) {
  uint32_t c = cell.chars[0];
  if (c == 0 || c == uint32_t(-1)) return ' ';
  return cp437_from_unicode(c);
}

std::string paint_cell(uint8_t ch, uint8_t attr) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  // The leading 0 clears what an earlier cell set, such as blink. Attribute 0x1E gives 93 and 44.
  std::string s = "\x1b[0;";
  s += std::to_string((fg & 8 ? 90 : 30) + kAnsiToPc[fg & 7]);
  s += ';';
  s += std::to_string(40 + kAnsiToPc[bg]);
  if (attr & 0x80) s += ";5";
  s += 'm';
  s += cp437_to_utf8(std::string(1, char(ch)));
  return s;
}

}  // namespace pc::term
