/*
 * Keeps a terminal-like cursor, colours and scroll window on top of Video, for text and graphics
 * modes alike. Positions here count from 1 and are turned into Video's 0-based ones at each call.
 * print splits a string at control characters and hands the pieces to write, which wraps them into
 * row runs for put_run; advance_line moves down or scrolls the window. Methods that move row_ and
 * col_ must also update the video cursor, which otherwise stays behind.
 */
#include "platform/text_screen.h"

#include <algorithm>

#include "platform/machine.h"

namespace pc {

TextScreen::TextScreen(Machine& m) : m_(m) {
  bottom_ = rows();
}

int TextScreen::rows() const {
  return m_.video().text_rows();
}

void TextScreen::set_text_mode(int r) {
  m_.video().set_mode(3, r);
  top_ = 1;
  bottom_ = rows();
  row_ = col_ = 1;
  sync_cursor();
}

void TextScreen::locate(int row, int col) {
  row_ = std::clamp(row, 1, rows());
  col_ = std::clamp(col, 1, cols());
  sync_cursor();
}

void TextScreen::show_cursor(bool on) {
  m_.video().show_cursor(on);
}

void TextScreen::sync_cursor() {
  m_.video().set_cursor(row_ - 1, col_ - 1);
}

void TextScreen::set_colour(int fg, int bg) {
  if (fg < 0 || fg > 31 || bg < 0 || bg > 15) throw RuntimeError(kIllegalFunctionCall, "colour");
  fg_ = fg;
  bg_ = bg;
}

void TextScreen::cell(int row, int col, uint8_t ch, uint8_t attr) {
  Video& v = m_.video();
  // Cells off the screen are dropped silently, which also keeps the pointer below inside the row.
  if (row < 1 || col < 1 || row > rows() || col > cols()) return;
  if (!v.graphics()) {
    uint8_t* cell = v.text_row(row - 1) + size_t(col - 1) * 2;
    cell[0] = ch;
    cell[1] = attr;
    v.touch();
  } else {
    // On a graphics screen only the foreground colour is drawn over a black cell.
    v.draw_cell(row - 1, col - 1, ch, attr & 15, 0);
  }
}

void TextScreen::put(int row, int col, uint8_t ch, uint8_t attr) {
  cell(row, col, ch, attr);
}

void TextScreen::put_run(int row, int col, const uint8_t* chars, size_t n, uint8_t attr) {
  Video& v = m_.video();
  if (row < 1 || col < 1 || row > rows() || col > cols()) return;
  // The run is cut at the right edge and never wraps; write does the wrapping. At column 78 of 80,
  // at most 3 characters are stored.
  n = std::min(n, size_t(cols() - col + 1));
  if (v.graphics()) {
    // On a graphics screen only the foreground colour is drawn over black cells.
    v.draw_cells(row - 1, col - 1, chars, n, attr & 15, 0);
    return;
  }
  uint8_t* mem = v.text_row(row - 1) + size_t(col - 1) * 2;
  for (size_t i = 0; i < n; ++i) {
    mem[2 * i] = chars[i];
    mem[2 * i + 1] = attr;
  }
  v.touch();
}

uint8_t TextScreen::char_at(int row, int col) const {
  return m_.video().grid_char(row - 1, col - 1);
}

uint8_t TextScreen::attr_at(int row, int col) const {
  const Video& v = m_.video();
  if (v.graphics() || row < 1 || col < 1 || row > rows() || col > 80) return 0;
  return v.text_row(row - 1)[size_t(col - 1) * 2 + 1];
}

// Only the window's last row scrolls. Below the window the cursor moves down to the screen's last
// row and then stays there.
void TextScreen::advance_line() {
  if (row_ == bottom_) {
    scroll_up(top_, bottom_, 1);
  } else if (row_ < rows()) {
    ++row_;
  }
}

void TextScreen::write(std::string_view s) {
  uint8_t attr = attribute();
  const uint8_t* chars = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t i = 0; i < s.size();) {
    // Wrapping is put off until another character comes. Writing 80 characters from column 1 of 80
    // leaves col_ at 81 and does not scroll; the next write first moves to column 1 of the next
    // row.
    if (col_ > cols()) {
      col_ = 1;
      advance_line();
    }
    // The piece that fits on the cursor's row goes in one run.
    size_t n = std::min(s.size() - i, size_t(cols() - col_ + 1));
    put_run(row_, col_, chars + i, n, attr);
    col_ += int(n);
    i += n;
  }
  // The cursor rests on the last column until the next character wraps it.
  if (col_ > cols()) {
    m_.video().set_cursor(row_ - 1, cols() - 1);
  } else {
    sync_cursor();
  }
}

void TextScreen::print(std::string_view s) {
  size_t start = 0;
  // The loop runs one step past the end to write the last piece: "AB\nC" gives AB, a new line,
  // then C at i == size.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != '\r' && s[i] != '\n' && s[i] != '\a') continue;
    write(s.substr(start, i - start));
    if (i < s.size()) {
      if (s[i] == '\r')
        col_ = 1;
      else if (s[i] == '\n') {
        // A line feed also returns to column 1. After a full row this drops the pending wrap, so
        // no empty line appears.
        col_ = 1;
        advance_line();
      } else {
        // The beep blocks for its whole length, so the text after it appears only once it is over.
        m_.sound().beep();
      }
      sync_cursor();
    }
    start = i + 1;
  }
}

void TextScreen::clear() {
  clear_rows(1, rows());
  row_ = col_ = 1;
  sync_cursor();
}

void TextScreen::clear_rows(int top, int bottom) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows());
  Video& v = m_.video();
  if (top > bottom) return;
  if (v.graphics()) {
    v.clear_cells(top - 1, bottom - 1);
    return;
  }
  // Cleared cells take the background colour with a light grey foreground, like CLS.
  const uint8_t attr = uint8_t(((bg_ & 15) << 4) | 0x07);
  for (int r = top; r <= bottom; ++r) {
    uint8_t* mem = v.text_row(r - 1);
    for (int c = 0; c < cols(); ++c) {
      mem[2 * c] = ' ';
      mem[2 * c + 1] = attr;
    }
  }
  v.touch();
}

void TextScreen::set_scroll_window(int top, int bottom) {
  top_ = std::clamp(top, 1, rows());
  // Clamped against the new top_, so the window keeps at least one row even when bottom lies above
  // top.
  bottom_ = std::clamp(bottom, top_, rows());
}

void TextScreen::scroll_up(int top, int bottom, int lines) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows());
  if (top > bottom || lines <= 0) return;
  Video& v = m_.video();
  if (v.graphics()) {
    // Rows uncovered in graphics are black, whatever bg_ is; in text they take the background
    // colour.
    v.scroll_cells(top - 1, bottom - 1, lines, 0);
    return;
  }
  // The rows turn round in video memory: no cell is copied.
  v.scroll_text(top - 1, bottom - 1, lines, uint8_t(((bg_ & 15) << 4) | 0x07));
}

}  // namespace pc
