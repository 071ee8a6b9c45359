#pragma once
// Builds the help and information screens into the terminal: ALT-H and ALT-I.
namespace korvel {

struct Terminal;

// Sets the key commands ALT-H (help, then Redraw screen) and ALT-I (information, then
// Redraw screen).
void install_help(Terminal& t);

}  // namespace korvel
