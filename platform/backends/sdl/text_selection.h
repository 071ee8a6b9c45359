#pragma once
// Copy and paste on the text screen: the cells a drag of the left button covers, their text
// for the clipboard (code page 437 to UTF-8), the clipboard's text typed back (UTF-8 to code
// page 437), and the typing paced so that a slow line is not flooded.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "window_geometry.h"

namespace pc {
struct Frame;
}

namespace pc::sdl {

// A cell of the text screen, 0-based.
struct Cell {
  int row = 0, col = 0;
  bool operator==(const Cell&) const = default;
};

// The cell under a window point: the point taken into the frame through the picture
// rectangle, then divided by the cell size; clamped to the screen of `rows` x 80 cells.
Cell cell_at(Point window_point, Rect picture, Size frame, Size cell, int rows);

// What a drag covers: the cells from one end to the other in reading order (the rest of the
// first row, the rows between, the start of the last), whichever way the drag went.
struct Selection {
  Cell from, to;  // where the drag started, where it is now
  bool covers(Cell c) const;
};

// The selection's text as UTF-8: each row's characters through the code page (a NUL cell as
// a blank), blanks at the end of each row left off, rows joined with "\n".
std::string selection_text(const Selection& s, const std::function<uint8_t(Cell)>& char_at);

// Shows the selection inverted: every pixel of a covered cell takes the opposite colour.
void invert_selection(Frame& frame, const Selection& s, Size cell);

// The longest text a paste types; the rest of a longer clipboard is left off.
inline constexpr size_t kPasteLimit = 65536;

// Clipboard text (UTF-8) as typed characters of code page 437: each line end (CR LF, LF or
// CR) one carriage return, a tab a tab; other control characters, characters the code page
// lacks and malformed UTF-8 are left out; at most kPasteLimit characters.
std::string paste_characters(std::string_view utf8);

// Types a paste one character at a time: only when the program has taken every key before it
// (the keyboard buffer is empty), and no sooner than one character time of the line after
// the one before, so that a service at 2400 bit/s gets no more than it would from the line.
class PastePacer {
 public:
  // Adds characters after those still waiting, up to kPasteLimit waiting in all.
  void add(std::string_view cp437);
  // The character to type at clock time `now`, if one is due. `character_seconds` is the
  // line's character time (0: no line, type as fast as the program takes the keys).
  std::optional<uint8_t> next(double now, bool keyboard_empty, double character_seconds);
  bool waiting() const { return !queue_.empty(); }
  // When the next character may go, in clock seconds.
  double due() const { return due_; }
  void clear() { queue_.clear(); }

 private:
  std::deque<uint8_t> queue_;
  double due_ = 0;
};

}  // namespace pc::sdl
