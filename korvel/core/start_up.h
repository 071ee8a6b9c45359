#pragma once
// Start-up and the life of the program: opening pictures, settings (first-time setup when
// there are none), the serial port and the modem, the welcome pages and then main-loop
// turns for ever, with the main error handler around all of it.
namespace korvel {

struct Terminal;

// Start-up up to the first Clear screen (settings read, KORVEL.DLS open).
void start_up(Terminal& t);
// Restart: open the port from `com_spec`, initialise the modem, the welcome pages, Clear
// screen. The port recovery comes back here.
void restart(Terminal& t);
// The whole run; returns the program's exit status.
int run_terminal(Terminal& t);

}  // namespace korvel
