#include "korvel/multimedia/offer_character.h"

namespace korvel {

namespace {

// Characters counted from the introducer (1) up to which a terminator is still accepted:
// the introducer, 28 body characters and the terminator make 30.
constexpr int16_t kLastCount = kMaxPxlBody + 2;

bool is_terminator(char c) {
  return c == '*' || c == '\r' || c == 27;
}

}  // namespace

Offer offer_character(TerminalState& ts, char c) {
  PxlCollector& pc = ts.pxl_collector;
  if (pc.count > 0) {
    ++pc.count;
    if (pc.count > kLastCount) {
      // Too long: the command is abandoned and this character goes with it.
      pc.count = 0;
      pc.body.clear();
      return Offer::consumed;
    }
    if (is_terminator(c)) {
      pc.count = 0;
      ts.swallow_line_end = 1;
      return Offer::completed;
    }
    // A 29th body character is never executed (the next character abandons the
    // command), so the body keeps at most 28.
    if (static_cast<int>(pc.body.size()) < kMaxPxlBody) pc.body += c;
    return Offer::consumed;
  }
  if (c == kPxlIntroducer && ts.multimedia_mode != 0) {
    pc.count = 1;
    pc.body.clear();
    return Offer::consumed;
  }
  return Offer::not_taken;
}

}  // namespace korvel
