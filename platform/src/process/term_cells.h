#pragma once
// Between terminal cells and the PC's text cells: the 16 PC colours for terminal colours,
// code page 437 for Unicode, and the escape text that paints a PC cell into a terminal.
#include <vterm.h>

#include <cstdint>
#include <string>

namespace pc::term {

// The PC colour (0..15) nearest to an RGB colour.
int nearest_pc_colour(uint8_t r, uint8_t g, uint8_t b);
// The PC colour for a palette index of a 256-colour terminal.
int pc_colour_for_index(int index);
// Code page 437 byte for a Unicode code point; '?' when it has none.
uint8_t cp437_from_unicode(uint32_t c);

// The PC attribute of a cell: its colours (the defaults standing for `def_fg`, `def_bg`),
// bold as the bright colour, reverse video, blink.
uint8_t cell_attribute(const VTermScreenCell& cell, int def_fg, int def_bg);
// The character byte of a cell (blank for an empty cell or the right half of a wide one).
uint8_t cell_char(const VTermScreenCell& cell);

// Escape text that selects the colours of a PC attribute and prints a PC character, so a
// terminal can be given the picture already on the text screen.
std::string paint_cell(uint8_t ch, uint8_t attr);

}  // namespace pc::term
