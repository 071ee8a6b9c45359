#pragma once
// The pop-up status window: a framed box of 6 rows by 40 columns (rows 10..15, columns
// 20..59) written straight into text video memory over whatever the screen shows, updated
// while a transfer runs, and closed again with every covered cell put back as it was.
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {
class Machine;
}

namespace korvel {

struct StatusWindow;

// Closed with a text: open and show the title ("|" splits it over rows 11 and 12). Open
// with a text: show it on the progress row 14. Open with an empty text: close.
void status_window(pc::Machine& m, StatusWindow& w, std::string_view text);

// A line centred in the window's 35 text cells: 17 - length / 2 blanks in front, then cut
// or padded to 35 characters (a line longer than 35 is cut, never refused).
std::string centred_line(std::string_view text);
// Writes the characters of `text` from (row, col) with one attribute, straight into video
// memory at (row - 1) * 160 + (col - 1) * 2.
void direct_write(pc::Machine& m, StatusWindow& w, std::string_view text, int row, int col,
                  uint8_t attribute);

}  // namespace korvel
