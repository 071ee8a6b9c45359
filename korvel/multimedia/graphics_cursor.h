#pragma once
// The blinking text cursor of the graphics screen, where the display draws none: the
// character under it is remembered in the graphics cursor memory and put back before the
// cursor moves on.
#include "korvel/core/terminal_state.h"

namespace korvel {

struct Terminal;

// Graphics cursor tick: puts back the remembered character, remembers the one at the text
// position, and draws the cursor ("_" over a blank, else that character) in white or
// black by turns. A tick `from_key` (after a key command) that comes before the blink
// period has run out (`blink_counter` not above `blink_period`) draws it in the colour
// just put back and restarts the phase.
void graphics_cursor_tick(Terminal& t, bool from_key);

// Before a scroll of the graphics screen: the remembered character back in its place.
void graphics_cursor_restore(Terminal& t);
// After the scroll: the remembered character becomes a blank and the cursor is drawn, without
// writing anything at its old place (the restore before the scroll did that).
void graphics_cursor_redraw(Terminal& t);

}  // namespace korvel
