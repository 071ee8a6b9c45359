#pragma once
// Framing of PXL commands in a character stream: ASCII 31, a body of at most 28
// characters, and a terminator ("*", carriage return or escape).
#include "korvel/core/terminal_state.h"

namespace korvel {

inline constexpr char kPxlIntroducer = 31;
inline constexpr int kMaxPxlBody = 28;

enum class Offer {
  not_taken,  // not a framing character: the caller goes on with it
  consumed,   // taken by the framing, not shown
  completed,  // a terminator ended the command; the body is in `pxl_collector.body`
};

// Offer character: continues a command being collected, or starts one at ASCII 31 when
// `multimedia_mode` is not 0. On `completed` the caller records and executes the body.
// `swallow_line_end` is set on completion; the character processor drops the carriage
// returns and line feeds that follow while it is set.
Offer offer_character(TerminalState& ts, char c);

inline bool collecting(const TerminalState& ts) {
  return ts.pxl_collector.count > 0;
}

}  // namespace korvel
