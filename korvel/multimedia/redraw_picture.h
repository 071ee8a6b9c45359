#pragma once
// Redraw picture (the End key) and Clear picture (Ctrl-End) on the picture list.
#include <string_view>

#include "korvel/multimedia/media.h"

namespace korvel {

// Entries whose first character, as stored, is one of these are not repeated by a redraw:
// music, viewing windows, waits and exits.
inline constexpr std::string_view kRedrawSkips = "MVWX";

// Clears the screen and sets `view_back_page` to 1; with a non-empty list, starts the
// graphics screen afresh at row 1, column 1 in white and executes the entries in order.
// A key pressed meanwhile ends the redraw after the entry in progress (the key stays for
// the dispatcher), so that a long list of tones never holds the terminal.
void redraw_picture(Media& md);

// `picture_count` 0, `view_back_page` 0, and back to the text screen.
void clear_picture(Terminal& t);

}  // namespace korvel
