#pragma once
// The main error handler: every run-time error that no narrower handler claims. A receive
// overflow is flushed and the terminal goes on; a port that times out is closed and the
// next port tried (Port recovery); anything else is reported and ends the program.
#include <string_view>

namespace korvel {

struct Terminal;

enum class Recovery {
  kResume,   // go on where the terminal was
  kRestart,  // open the port again (with a new port digit), welcome pages, main loop
  kEnd,      // the program ends
};

inline constexpr int kMaxPortRetries = 12;

Recovery main_error_handler(Terminal& t, int error, std::string_view device);
Recovery port_recovery(Terminal& t);
// The port tried after `digit`: 2 after 1, 3 after 2, 4 after 3, 1 after 4 (and after
// anything that is not a port digit).
char next_port_digit(char digit);

}  // namespace korvel
