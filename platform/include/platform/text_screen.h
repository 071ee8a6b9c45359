#pragma once
// BIOS-style text output: write in a colour pair at the cursor, place and show the cursor,
// clear, scroll a window of rows, read back a cell. Works in text mode (video memory at
// B800) and on the graphics screens (characters drawn in cells of the text grid).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc {

class Machine;

class TextScreen {
 public:
  explicit TextScreen(Machine& m);

  int rows() const;  // 25, 43 (text, 640x350) or 30 (640x480)
  int cols() const { return 80; }
  // Switches to 80-column text with 25 or 43 rows and clears it.
  void set_text_mode(int rows);

  // Cursor, 1-based like LOCATE.
  void locate(int row, int col);
  int row() const { return row_; }
  int col() const { return col_; }
  void show_cursor(bool on);

  // Colour pair for following output: foreground 0..15 (+16 blinks), background 0..7
  // (0..15 when blinking is switched off). Out-of-range values raise error 5.
  void set_colour(int fg, int bg);
  int foreground() const { return fg_; }
  int background() const { return bg_; }

  // Writes characters at the cursor and advances it. CR, LF, BS and BEL are not
  // interpreted: every byte is a character cell (the terminal interprets controls itself).
  // Past column 80 the cursor wraps to the next row; past the last row of the scroll
  // window the window scrolls up.
  void write(std::string_view s);
  // Teletype output like PRINT: CR/LF move the cursor, BEL beeps, the rest are cells.
  void print(std::string_view s);
  // One cell at (row, col), 1-based, with an attribute; the cursor does not move.
  void put(int row, int col, uint8_t ch, uint8_t attr);
  // `n` cells from (row, col) along the row, one attribute; those past column 80 are
  // dropped and the cursor does not move.
  void put_run(int row, int col, const uint8_t* chars, size_t n, uint8_t attr);
  uint8_t char_at(int row, int col) const;
  uint8_t attr_at(int row, int col) const;

  // Clears the whole screen to the background colour, cursor to 1,1.
  void clear();
  // Clears rows top..bottom (1-based) to the background colour.
  void clear_rows(int top, int bottom);
  // Scroll window like VIEW PRINT: write/print scroll rows top..bottom only.
  void set_scroll_window(int top, int bottom);
  // Scrolls rows top..bottom up by `lines`, filling with the background colour.
  void scroll_up(int top, int bottom, int lines = 1);

  // The current colour pair as a text attribute.
  uint8_t attribute() const {
    return uint8_t((fg_ & 15) | ((bg_ & 7) << 4) | ((fg_ & 16) ? 0x80 : 0) | ((bg_ & 8) << 4));
  }

 private:
  void cell(int row, int col, uint8_t ch, uint8_t attr);
  void advance_line();
  void sync_cursor();
  Machine& m_;
  int row_ = 1, col_ = 1;
  int fg_ = 7, bg_ = 0;
  int top_ = 1, bottom_ = 25;
};

}  // namespace pc
