/*
 * Each toggle changes one field of the terminal state. Those for multimedia, screen size and
 * system type change it first, because the repaint and the message that follow depend on the new
 * value, and they finish in hold_message, which waits before it brings the status line back. The
 * blink functions only change the period and show nothing.
 */
#include "korvel/core/toggles.h"

#include "korvel/core/numbers.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {
// The message stays for two seconds (a key cuts it short), then the status line returns.
void hold_message(Terminal& t, int col, std::string_view text) {
  status_message(t, 9, col, text);
  click(t);
  t.m.clock().sleep(2);
  draw_status_line(t);
}

// Back to the text screen of `screen_rows` rows, repainted from the store.
void leave_graphics(Terminal& t) {
  select_text_screen(t);
  redraw_screen(t);
}
}  // namespace

int16_t next_multimedia_mode(int16_t mode) {
  switch (mode) {
    case 0:
      return 3;
    case 3:
      return 2;
    case 2:
      return 1;
    // Mode 1 and any value outside the cycle go to 0.
    default:
      return 0;
  }
}

std::string_view multimedia_message(int16_t mode) {
  switch (mode) {
    case 3:
      return ">>> PXL Multi-Media Graphics ON / Sound ON <<<";
    case 2:
      return ">>> PXL Multi-Media Graphics ON / Sound OFF <<<";
    case 1:
      return ">>> PXL Multi-Media Graphics OFF / Sound ON <<<";
    default:
      return ">>> PXL Multi-Media Graphics OFF / Sound OFF <<<";
  }
}

void multimedia_toggle(Terminal& t) {
  TerminalState& s = t.state;
  s.multimedia_mode = next_multimedia_mode(s.multimedia_mode);
  // Modes 1 and 0 have graphics off, so the text screen must come back before the message is
  // shown.
  if (s.multimedia_mode <= 1) leave_graphics(t);
  hold_message(t, 17, multimedia_message(s.multimedia_mode));
}

void screen_size_toggle(Terminal& t) {
  TerminalState& s = t.state;
  // Any size other than 25 returns to 25.
  s.screen_rows = s.screen_rows == 25 ? 43 : 25;
  select_text_screen(t);
  clear_screen(t);
  hold_message(t, 23,
               s.screen_rows == 43 ? ">>> Screen size set to 43 lines <<<"
                                   : ">>> Screen size set to 25 lines <<<");
}

void system_type_toggle(Terminal& t) {
  TerminalState& s = t.state;
  s.system_type = s.system_type == 0 ? 1 : 0;
  clear_screen(t);
  if (s.system_type == 0)
    hold_message(t, 23, ">>> System Type set to Velmora <<<");
  else
    hold_message(t, 26, ">>> System type set to BIX <<<");
}

void blink_slower(Terminal& t) {
  // The limit keeps the result in range: 8192 becomes 16384, but doubling that would give 32768,
  // too large for int16_t.
  if (t.state.blink_period < 16384) t.state.blink_period = int16_t(t.state.blink_period * 2);
}

void blink_faster(Terminal& t) {
  if (t.state.blink_period > 2) t.state.blink_period = to_int16(t.state.blink_period / 2.0);
}

}  // namespace korvel
