#include "korvel/multimedia/graphics_cursor.h"

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {

constexpr int kWhite = 15;
constexpr int kBlack = 0;

void draw_cell(Terminal& t, int row, int col, uint8_t ch, int colour) {
  t.m.text().put(row, col, ch, uint8_t(colour & 15));
}

// The tick; `put_back` false after a scroll, when the remembered cell was put back before the
// rows moved and its old place now holds a character of the row that moved up.
void tick(Terminal& t, bool from_key, bool put_back) {
  TerminalState& s = t.state;
  GraphicsCursorMemory& g = s.graphics_cursor;
  if (put_back) graphics_cursor_restore(t);
  const int restored_colour = g.colour;
  if (s.text_colour >= 16) s.text_colour = int16_t(s.text_colour - 16);
  g.row = s.cursor_row;
  g.col = s.cursor_col;
  g.character = t.m.text().char_at(s.cursor_row, s.cursor_col);
  if (g.character == 0) g.character = ' ';  // a cell never written reads as a blank
  g.colour = s.text_colour;
  int colour;
  if (from_key && s.blink_counter <= s.blink_period) {
    g.blink_phase = 0;
    colour = restored_colour;
  } else if (g.blink_phase == 0) {
    g.blink_phase = 1;
    colour = kWhite;
  } else {
    g.blink_phase = 0;
    colour = kBlack;
  }
  draw_cell(t, g.row, g.col, g.character == ' ' ? '_' : g.character, colour);
  apply_colours(t);
  put_cursor(t);
}

}  // namespace

void graphics_cursor_restore(Terminal& t) {
  const GraphicsCursorMemory& g = t.state.graphics_cursor;
  draw_cell(t, g.row, g.col, g.character, g.colour);
}

void graphics_cursor_tick(Terminal& t, bool from_key) {
  tick(t, from_key, true);
}

void graphics_cursor_redraw(Terminal& t) {
  t.state.graphics_cursor.character = ' ';
  tick(t, false, false);
}

}  // namespace korvel
