#include "korvel/core/main_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "korvel/core/character_processor.h"
#include "korvel/core/key_dispatch.h"
#include "korvel/core/receive_overflow.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {
namespace {

// The blink is counted in turns of a loop that takes about a millisecond a turn when it
// has nothing to do. On the real clock a turn that lasted longer (the machine rested until
// the next blink was due, or a command ran) counts the turns such a loop would have made
// meanwhile, so the blink keeps its time however long the machine rests; a faster turn
// still counts one. The virtual clock counts plain turns.
constexpr double kTurnSeconds = 0.001;

// Turns of time that passed since the previous turn, beyond the one this turn counts.
int turns_passed(Terminal& t) {
  TerminalState& s = t.state;
  if (t.m.clock().is_virtual()) return 0;
  const double now = t.m.clock().now();
  if (std::isnan(s.blink_clock) || now < s.blink_clock) s.blink_clock = now;
  const double whole = std::floor((now - s.blink_clock) / kTurnSeconds);
  if (whole < 1) return 0;
  s.blink_clock += whole * kTurnSeconds;
  return int(std::min(whole - 1, 32767.0));
}

// Counts this turn towards the next blink and tells the machine when that blink falls due,
// so that an idle rest lasts until then.
void count_blink_turn(Terminal& t) {
  TerminalState& s = t.state;
  ++s.blink_counter;
  if (t.m.clock().is_virtual()) return;
  const int left = std::max(0, s.blink_period + 1 - s.blink_counter);
  t.m.due_at(s.blink_clock + (left + 1) * kTurnSeconds);
}

}  // namespace

void download_step(Terminal& t) {
  TerminalState& s = t.state;
  if (s.download_state == kDownloadIdle) return;
  auto request = [&](int16_t state) {
    if (t.hooks.download_request) t.hooks.download_request(t, state);
  };
  if (s.download_state == kDownloadStartDue) {
    request(kDownloadStartDue);
    return;
  }
  if (!s.download_go) return;
  s.download_go = 0;
  if (s.download_state == kDownloadBlockDue || s.download_state == kDownloadDoneDue) {
    request(s.download_state);
  } else if (s.download_state == kDownloadCancelled) {
    s.download_state = kDownloadIdle;
  } else if (s.download_state >= kDownloadAwaitingReply) {
    --s.download_countdown;
    if (s.download_countdown <= 0)
      s.download_state = int16_t(s.download_state - kDownloadAwaitingReply);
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
  if (s.screen_mode != kTextScreen) {
    const int passed = turns_passed(t);
    s.blink_counter = int16_t(std::min(int(s.blink_counter) + passed, s.blink_period + 1));
    if (s.blink_counter > s.blink_period) {
      if (t.hooks.graphics_cursor_tick) t.hooks.graphics_cursor_tick(t, false);
      s.blink_counter = 0;
    }
    count_blink_turn(t);
  } else {
    s.blink_clock = std::numeric_limits<double>::quiet_NaN();
  }
}

}  // namespace korvel
