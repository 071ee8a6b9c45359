#pragma once
// The escape-sequence parser of the incoming stream: ESC "[", parameters separated by ";",
// and a final character. It only decides; the character processor carries the action out.
#include <array>
#include <cstddef>
#include <cstdint>

#include "korvel/core/terminal_state.h"

namespace korvel {

enum class EscapeAction {
  kContinue,  // the character was taken into the sequence, which goes on
  kDropped,   // the sequence ended without effect (and the character with it)
  kCursorUp,  // by n rows
  kCursorDown,
  kCursorForward,  // by n columns
  kCursorBack,
  kSavePosition,
  kRestorePosition,
  kCursorPosition,  // to row, n
  kClearScreen,
  kClearToEndOfLine,
  kSelectGraphicRendition,  // values[0 .. value_count-1]
};

// The numbers an action acts with; filled only for the actions that use them.
struct EscapeArguments {
  int16_t n = 0;    // numeric value of the parameter text
  int16_t row = 0;  // cursor position row
  std::array<int16_t, 3> values{};
  int16_t value_count = 0;
};

// The longest sequence: ESC and at most this many further characters.
inline constexpr int16_t kEscapeCountLimit = 10;

// ESC seen: a new sequence begins.
void start_escape(EscapeState& e);
// One character after ESC. Ends the sequence (count 0) with every action but kContinue.
EscapeAction escape_step(EscapeState& e, uint8_t c, EscapeArguments& args);

// A whole colour sequence at the start of `text`: ESC "[", one to three numbers of one to
// four digits separated by ";", and "m", ten characters at most. Returns its length, with
// `e` and `args` as start_escape and escape_step would leave them taking it character by
// character (ending in kSelectGraphicRendition); 0, with `e` untouched, for anything else.
size_t whole_colour_sequence(EscapeState& e, const uint8_t* text, size_t n, EscapeArguments& args);

// The common case of escape_step, kept inline: a digit of a parameter inside the limit.
// Returns false when the character needs the full step.
inline bool escape_digit(EscapeState& e, uint8_t c) {
  if (c < '0' || c > '9' || e.count < 2 || e.count >= kEscapeCountLimit) return false;
  ++e.count;
  e.parameter_text.push_back(char(c));
  return true;
}

}  // namespace korvel
