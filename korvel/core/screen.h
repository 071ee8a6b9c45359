#pragma once
// The terminal's screen operations: Clear screen, Redraw screen, Draw status line, Apply
// colours, Clear to end of line and Scroll up, and the small steps they share. Rows 1 to
// `screen_rows` - 1 are the terminal area; row `screen_rows` is the status line.
#include <cstdint>
#include <string_view>

namespace korvel {

struct Terminal;

// `text_colour` on `back_colour` on the text screen, `text_colour` alone on graphics.
void apply_colours(Terminal& t);
// Colour f on b on the text screen; f alone on the graphics screen.
void select_colour(Terminal& t, int fg, int bg);
// The visible cursor at (`cursor_row`, `cursor_col`), shown.
void put_cursor(Terminal& t);

void clear_screen(Terminal& t);
void redraw_screen(Terminal& t);
void draw_status_line(Terminal& t);
void clear_to_end_of_line(Terminal& t);
void scroll_up(Terminal& t);

// The status row in colour fg on bg: 80 blanks, cursor back at column 1.
void clear_status_row(Terminal& t, int fg, int bg);
// Text at a column of the status row in the colours selected now.
void write_status(Terminal& t, int col, std::string_view text);
// A message on the cleared status row in colour fg on 7, then the current colours again
// and the cursor back in its place.
void status_message(Terminal& t, int fg, int col, std::string_view text);

// Enter the text screen of 80 columns by `screen_rows` (`screen_mode` kTextScreen).
void select_text_screen(Terminal& t);

// The confirmation click (1000 Hz for one tick).
void click(Terminal& t);
// A beep that never holds the terminal: the tone starts now and ends by itself a quarter
// second later, also while a command holds the main loop; bells that come while it sounds
// merge into it.
void line_bell(Terminal& t);

}  // namespace korvel
