#pragma once
// Colour selection by the "m" sequence: each value sets or changes the text colours of the
// terminal state. Apply colours afterwards shows them.
#include <cstdint>
#include <span>

#include "korvel/core/terminal_state.h"

namespace korvel {

// Colour numbers 0..7 of the sequences (black, red, green, yellow, blue, magenta, cyan,
// white) as palette numbers.
inline constexpr int16_t kSgrPalette[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void select_graphic_rendition(TerminalState& s, std::span<const int16_t> values);
// text_colour from ansi_fore and bold_on.
void recompute_foreground(TerminalState& s);

}  // namespace korvel
