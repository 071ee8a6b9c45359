#pragma once
// The local edit line: while it is on, typed characters are collected on the status row
// and sent as one line.
#include <cstdint>
#include <string>

#include "korvel/core/terminal_state.h"

namespace korvel {

struct Terminal;

// What one key of the edit line does, decided on the state alone.
struct EditLineStep {
  std::string send_first;  // sent at once, before anything else
  std::string line;        // sent by Send line when send_line is set
  bool send_line = false;
  std::string send_after;   // sent after the line
  bool finish = false;      // the status row is cleared; the edit line stays on
  bool show = false;        // the buffer is shown again
  bool turned_off = false;  // the edit line went off (escape)
};
// Updates `edit_buffer`, `edit_length` and `edit_line_on` for key k.
EditLineStep edit_line_step(TerminalState& s, uint8_t k);

// Carries out an edit-line key: sending, pacing and the status row.
void edit_line_key(Terminal& t, uint8_t k);
// ALT-E: the edit line on or off (refused while a text file is being sent).
void edit_line_toggle(Terminal& t);
// Send line: the first 1024 characters, a tick after every fifth, then CR and six ticks.
void send_line(Terminal& t, const std::string& line);

}  // namespace korvel
