#include "korvel/core/main_loop.h"

#include "korvel/core/character_processor.h"
#include "korvel/core/key_dispatch.h"
#include "korvel/core/receive_overflow.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

void download_step(Terminal& t) {
  TerminalState& s = t.state;
  if (s.download_state == 0) return;
  auto request = [&](int16_t state) {
    if (t.hooks.download_request) t.hooks.download_request(t, state);
  };
  if (s.download_state == 1) {
    request(1);
    return;
  }
  if (!s.download_go) return;
  s.download_go = 0;
  if (s.download_state == 2 || s.download_state == 3) {
    request(s.download_state);
  } else if (s.download_state == 14) {
    s.download_state = 0;
  } else if (s.download_state >= 10) {
    --s.download_countdown;
    if (s.download_countdown <= 0) s.download_state = int16_t(s.download_state - 10);
  }
}

void carrier_watch(Terminal& t) {
  // One reading decides and is kept: a second reading taken afterwards could see a change
  // that this turn has not shown, and the next turn would then never show it.
  int16_t reading = t.serial.carrier();
  if (reading != t.state.carrier_seen) {
    t.m.sound().beep();
    draw_status_line(t);
  }
  t.state.carrier_seen = reading;
}

void main_loop_turn(Terminal& t) {
  TerminalState& s = t.state;
  s.key_text = t.m.keyboard().inkey();
  if (!s.key_text.empty()) {
    std::string key = s.key_text;  // commands may read keys of their own into key_text
    dispatch_key(t, key);
  }
  receive_poll(t);
  receive_overflow_watch(t);
  if (s.text_send_on && t.hooks.text_send_step) t.hooks.text_send_step(t);
  download_step(t);
  carrier_watch(t);
  if (s.screen_mode != 0) {
    if (s.blink_counter > s.blink_period) {
      if (t.hooks.graphics_cursor_tick) t.hooks.graphics_cursor_tick(t, false);
      s.blink_counter = 0;
    }
    ++s.blink_counter;
  }
}

}  // namespace korvel
