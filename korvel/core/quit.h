#pragma once
// Quitting: ALT-Q asks for confirmation; Quit closes the port first (the modem hangs up),
// then the files, clears the screen and ends the program.
namespace korvel {

struct Terminal;

// Thrown by Quit and by the error handler to end the program with a status.
struct EndProgram {
  int status = 0;
};

void confirm_quit(Terminal& t);
[[noreturn]] void quit(Terminal& t);

}  // namespace korvel
