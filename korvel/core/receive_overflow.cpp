/*
 * Puts a message on the status line when received characters were lost and takes it down three
 * seconds later without waiting. The end time lives in a module object attached to the terminal,
 * created at the first loss and reused afterwards. A new loss while the message stands starts the
 * three seconds again.
 */
#include "korvel/core/receive_overflow.h"

#include <memory>
#include <string_view>

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {
namespace {

constexpr double kMessageSeconds = 3;
constexpr int kMessageColour = 4;  // red on light grey

// When the message on the status line ends; -1 while none is shown.
struct OverflowNotice : Module {
  double until = -1;
};

OverflowNotice* find_notice(Terminal& t) {
  for (auto& m : t.modules)
    if (auto* n = dynamic_cast<OverflowNotice*>(m.get())) return n;
  return nullptr;
}

}  // namespace

void receive_overflow_watch(Terminal& t) {
  double now = t.m.clock().now();
  OverflowNotice* n = find_notice(t);
  if (t.serial.take_overflow()) {
    if (!n) {
      t.modules.push_back(std::make_unique<OverflowNotice>());
      n = static_cast<OverflowNotice*>(t.modules.back().get());
    }
    std::string_view text = kReceiveOverflowText;
    // The text has 53 characters: (80 - 53) / 2 is 13, so it starts in column 14.
    status_message(t, kMessageColour, int(80 - text.size()) / 2 + 1, text);
    n->until = now + kMessageSeconds;
  } else if (n && n->until >= 0 && now >= n->until) {
    n->until = -1;
    draw_status_line(t);
  }
}

}  // namespace korvel
