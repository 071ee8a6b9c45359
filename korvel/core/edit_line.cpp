/*
 * Collects typed characters on the status row and sends them as one line. edit_line_key lets
 * edit_line_step change the state and decide, then carries out the returned step in a fixed order:
 * leading bytes, line, trailing bytes, status row. edit_length has to match the size of
 * edit_buffer, so the two are changed together everywhere.
 */
#include "korvel/core/edit_line.h"

#include <algorithm>

#include "korvel/core/port_output.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr size_t kMaxLineSent = 1024;
// The highest int16_t; at this length further characters are ignored.
constexpr int16_t kMaxEditLength = 32767;

void finish_row(Terminal& t) {
  clear_status_row(t, 15, 2);
  apply_colours(t);
}

void show(Terminal& t) {
  TerminalState& s = t.state;
  pc::TextScreen& screen = t.m.text();
  select_colour(t, s.screen_mode == kGraphicsScreen ? 2 : 15, 2);
  screen.locate(s.screen_rows, 1);
  // An empty line puts the cursor in column 1 and 79 characters put it in column 80. From 80 on it
  // stays there, behind the last 79 characters.
  int cursor_col = std::min(s.edit_length + 1, 80);
  if (s.edit_length < 80) {
    write_status(t, 1, s.edit_buffer + std::string(size_t(80 - s.edit_length), ' '));
  } else {
    write_status(t, 1, s.edit_buffer.substr(s.edit_buffer.size() - 79) + " ");
  }
  screen.locate(s.screen_rows, cursor_col);
  // Here the cursor is a drawn underscore. The next show wipes it, since the row is written again
  // in full.
  if (s.screen_mode == kGraphicsScreen) {
    select_colour(t, 10, 0);
    screen.write("_");
    select_colour(t, 1, 0);
    screen.locate(s.screen_rows, cursor_col);
  }
  apply_colours(t);
}
}  // namespace

EditLineStep edit_line_step(TerminalState& s, uint8_t k) {
  EditLineStep r;
  // Empties the buffer, so r.line or r.send_first must be copied from it before this is called.
  auto finish = [&] {
    r.finish = true;
    s.edit_buffer.clear();
    s.edit_length = 0;
  };
  switch (k) {
    case 1:  // Ctrl-A
      if (s.edit_length > 0) {
        r.line = s.edit_buffer;
        r.send_line = true;
      }
      // Goes out even when no line was typed; after a line it follows that line's CR.
      r.send_after = "\x01";
      finish();
      return r;
    case 21:  // Ctrl-U: the line is discarded
      finish();
      return r;
    case 27:
      r.send_first = "\x1b";
      r.turned_off = true;
      s.edit_line_on = 0;
      s.edit_buffer.clear();
      s.edit_length = 0;
      return r;
    case 13:
      if (s.edit_length == 1) {
        r.send_first = s.edit_buffer;  // a single menu choice goes without CR
      } else {
        // An empty line is sent as well, as a bare CR.
        r.line = s.edit_buffer;
        r.send_line = true;
      }
      finish();
      return r;
    case 8:
      if (s.edit_length == 0) return r;
      --s.edit_length;
      s.edit_buffer.resize(size_t(s.edit_length));
      r.show = true;
      return r;
    default:
      if (s.edit_length >= kMaxEditLength) return r;
      ++s.edit_length;
      s.edit_buffer.push_back(char(k));
      r.show = true;
      return r;
  }
}

void send_line(Terminal& t, const std::string& line) {
  size_t n = std::min(line.size(), kMaxLineSent);
  for (size_t i = 0; i < n; ++i) {
    send_to_port(t, std::string_view(&line[i], 1));
    // A line of 12 characters pauses after the 5th and the 10th.
    if ((i + 1) % 5 == 0) t.m.clock().wait_ticks(1);
  }
  send_to_port(t, "\r");
  t.m.clock().wait_ticks(6);
}

void edit_line_key(Terminal& t, uint8_t k) {
  EditLineStep step = edit_line_step(t.state, k);
  if (!step.send_first.empty()) send_to_port(t, step.send_first);
  if (step.send_line) send_line(t, step.line);
  if (!step.send_after.empty()) send_to_port(t, step.send_after);
  if (step.turned_off) draw_status_line(t);
  if (step.finish) finish_row(t);
  if (step.show) show(t);
}

void edit_line_toggle(Terminal& t) {
  TerminalState& s = t.state;
  if (s.text_send_on == 1) return;
  click(t);
  if (s.edit_line_on == 1) {
    s.edit_line_on = 0;
    redraw_screen(t);
    return;
  }
  clear_status_row(t, 15, 2);
  t.m.text().show_cursor(true);
  apply_colours(t);
  s.edit_length = 0;
  s.edit_buffer.clear();
  s.edit_line_on = 1;
}

}  // namespace korvel
