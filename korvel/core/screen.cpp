/*
 * Draws the text screen and its status row from TerminalState and the line store. Rows 1 to
 * screen_rows - 1 hold terminal text and the last row holds the status. Status writes move the
 * screen's cursor and change its colour, so they must be followed by apply_colours and put_cursor
 * before terminal text goes on. clear_screen blanks the store together with the screen, while
 * redraw_screen rebuilds the screen from the store after something else has drawn over it.
 */
#include "korvel/core/screen.h"

#include <algorithm>
#include <string>

#include "korvel/core/numbers.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {
const std::string kBlankRow(80, ' ');

bool on_graphics(const Terminal& t) {
  return t.state.screen_mode == kGraphicsScreen;
}
}  // namespace

// The graphics screen gets background 0 whatever back_colour says.
void apply_colours(Terminal& t) {
  t.m.text().set_colour(t.state.text_colour, on_graphics(t) ? 0 : t.state.back_colour);
}

void select_colour(Terminal& t, int fg, int bg) {
  // A bright background (8..15) would set the attribute's blink bit and make the text blink
  // half the time: it is shown as its dim form (15 as light grey), steady. Only a foreground
  // with 16 added blinks.
  t.m.text().set_colour(fg, on_graphics(t) ? 0 : bg & 7);
}

void put_cursor(Terminal& t) {
  t.m.text().locate(t.state.cursor_row, t.state.cursor_col);
  t.m.text().show_cursor(true);
}

void select_text_screen(Terminal& t) {
  t.state.screen_mode = kTextScreen;
  t.m.text().set_text_mode(t.state.screen_rows);
}

// Leaves the cursor at the start of the row and the given colour selected; putting both back is
// left to the caller.
void clear_status_row(Terminal& t, int fg, int bg) {
  select_colour(t, fg, bg);
  pc::TextScreen& s = t.m.text();
  s.locate(t.state.screen_rows, 1);
  s.write(kBlankRow);
  s.locate(t.state.screen_rows, 1);
}

// From column 70 there is room for 11 characters, just the length of "Capture OFF".
void write_status(Terminal& t, int col, std::string_view text) {
  pc::TextScreen& s = t.m.text();
  s.locate(t.state.screen_rows, col);
  // Never past column 80: a write there would scroll the whole screen.
  s.write(text.substr(0, size_t(std::max(0, 81 - col))));
}

void status_message(Terminal& t, int fg, int col, std::string_view text) {
  clear_status_row(t, fg, 7);
  write_status(t, col, text);
  apply_colours(t);
  put_cursor(t);
}

void clear_screen(Terminal& t) {
  TerminalState& s = t.state;
  s.cursor_row = s.cursor_col = 1;
  s.graphics_cursor.row = s.graphics_cursor.col = 1;
  s.graphics_cursor.character = ' ';
  s.graphics_cursor.colour = 0;
  s.saved_row = s.saved_col = 1;
  // Both limits are needed: the screen's row count and the number of lines the store has.
  for (int r = 1; r <= s.screen_rows && r <= ScreenLineStore::kLines; ++r)
    t.screen_line_store.line(r) = blank_line();
  s.view_back_page = 0;
  apply_colours(t);
  t.m.text().clear();
  draw_status_line(t);
}

// The cursor position and the stored lines stay as they are, unlike in clear_screen. Every row
// comes back in the current colours.
void redraw_screen(Terminal& t) {
  TerminalState& s = t.state;
  s.view_back_page = 0;
  apply_colours(t);
  pc::TextScreen& screen = t.m.text();
  screen.clear();
  for (int r = 1; r < s.screen_rows; ++r) {
    screen.locate(r, 1);
    screen.write(line_text(t.screen_line_store.line(r)));
  }
  draw_status_line(t);
}

// Later parts replace earlier ones, as each clears the row again: the download covers the capture
// sign, the edit line covers the download, and the offline text covers them all.
void draw_status_line(Terminal& t) {
  TerminalState& s = t.state;
  pc::TextScreen& screen = t.m.text();
  clear_status_row(t, 1, 7);
  write_status(t, 1, kStatusOnlineText);
  write_status(t, 70, "Capture OFF");
  if (s.capture_on == 1) {
    select_colour(t, 4, 7);
    // The blank at the end wipes the last F of "Capture OFF".
    write_status(t, 70, "Capture ON ");
  }
  if (s.download_state != kDownloadIdle && s.download_state != kDownloadCancelled) {
    clear_status_row(t, 4, 7);
    write_status(t, 1, "Receiving file from Velmora");
    int32_t blocks = t.hooks.download_total_blocks ? t.hooks.download_total_blocks(t) : 0;
    write_status(t, 62, "Total Blocks " + signed_number(blocks) + " ");
  }
  if (s.edit_line_on == 1) {
    clear_status_row(t, 1, 7);
    screen.show_cursor(true);
    // Five typed characters put the cursor in column 6. From 79 on it stays in column 80, and a
    // longer line shows only its last 79 characters so that this column remains free.
    int cursor_col = std::min(s.edit_length + 1, 80);
    if (s.edit_length >= 1 && s.edit_length <= 79)
      write_status(t, 1, s.edit_buffer);
    else if (s.edit_length >= 80)
      write_status(t, 1, std::string_view(s.edit_buffer).substr(s.edit_buffer.size() - 79));
    screen.locate(s.screen_rows, cursor_col);
    // On the graphics screen an underscore is drawn to mark the cursor's place.
    if (on_graphics(t)) {
      select_colour(t, 10, 7);
      screen.write("_");
      select_colour(t, 1, 7);
      screen.locate(s.screen_rows, cursor_col);
    }
  }
  if (t.serial.carrier() == kFalse) {
    clear_status_row(t, 1, 7);
    write_status(t, 1, kStatusOfflineText);
  }
  apply_colours(t);
  put_cursor(t);
}

void clear_to_end_of_line(Terminal& t) {
  TerminalState& s = t.state;
  StoreLine& line = t.screen_line_store.line(s.cursor_row);
  // Columns count from 1, so the character under the cursor is cleared too, here as on the screen.
  std::fill(line.begin() + (s.cursor_col - 1), line.end(), ' ');
  apply_colours(t);
  put_cursor(t);
  // At column 75 this writes 6 blanks, columns 75 to 80; the write moves the cursor, so it is put
  // back afterwards.
  t.m.text().write(std::string_view(kBlankRow).substr(0, size_t(81 - s.cursor_col)));
  put_cursor(t);
}

void scroll_up(Terminal& t) {
  TerminalState& s = t.state;
  bool graphics = on_graphics(t);
  // The restore hook runs before the rows move and the redraw hook after, once the cursor has its
  // new place.
  if (graphics && t.hooks.graphics_cursor_restore) t.hooks.graphics_cursor_restore(t);
  int last = s.screen_rows - 1;
  s.cursor_row = int16_t(last);
  t.m.text().scroll_up(1, last, 1);
  // The top line must be saved before the store scrolls, since scrolling overwrites it.
  t.scroll_back_store.push(t.screen_line_store.line(1));
  t.screen_line_store.scroll_up(last);
  put_cursor(t);
  if (graphics) {
    s.graphics_cursor.character = ' ';
    if (t.hooks.graphics_cursor_redraw) t.hooks.graphics_cursor_redraw(t);
  }
}

void click(Terminal& t) {
  t.m.sound().tone(1000, 1);
}

void line_bell(Terminal& t) {
  t.m.sound().bell();
}

}  // namespace korvel
