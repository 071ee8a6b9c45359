#pragma once
// ALT-D: the command interpreter, run interactively inside the text screen. The serial port
// stays open and keeps receiving meanwhile; what arrived is shown after the return.
namespace korvel {

struct Terminal;

void dos_shell(Terminal& t);

}  // namespace korvel
