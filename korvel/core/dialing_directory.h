#pragma once
// ALT-L: the dialing directory. The entries of the modem emulator's phonebook file (name,
// number, host and port, telnet, speed) in a list; the arrows, PgUp, PgDn, Home and End move
// through it, Enter dials the entry the way Shift-F1 dials (ATDT and its number, sent to the
// modem), A adds, C or E changes, D deletes (after Y), each saved to the file at once; Esc
// goes back to the terminal screen. A folder without a phonebook file starts with the
// service's own numbers.
namespace korvel {

struct Terminal;

void dialing_directory(Terminal& t);

}  // namespace korvel
