#pragma once
// The incoming stream: Receive poll takes what the serial buffer holds and passes it,
// character by character, through Process character, which moves the cursor, interprets
// escape sequences and control characters, writes text on the screen and into the screen
// line store, and hands PXL commands and download frames to their modules.
#include <cstdint>
#include <string_view>

namespace korvel {

struct Terminal;

void receive_poll(Terminal& t);
void process_character(Terminal& t, uint8_t c);
// Processes a text exactly as if received and copies it to the capture file when capture
// is on (the screen-only text send).
void show_text_locally(Terminal& t, std::string_view text);
// The next received byte for a module that reads a frame: first what is left of the text
// of the current receive poll, then the serial buffer. -1 when nothing waits.
int take_received_byte(Terminal& t);

// Cursor rules after every movement, each applied once: a column below 1 or above 80 wraps
// to the previous or next row, a row below 1 becomes the bottom row of the terminal area.
// Returns true when the row is below the terminal area (Scroll up is due).
bool fix_up_position(int16_t& row, int16_t& col, int16_t screen_rows);
// fix_up_position, Scroll up when due, and the visible cursor put at the position.
void fix_up(Terminal& t);

}  // namespace korvel
