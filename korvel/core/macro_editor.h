#pragma once
// The macro editor (ALT-M): lists the twelve macros, asks which to change and for its new
// text, and writes the setup file when the user leaves it.
#include <string>

namespace korvel {

struct Terminal;

void macro_editor(Terminal& t);
// One line of the list: the number in the "##." form, a blank and the macro.
std::string macro_list_line(int n, const std::string& macro);

}  // namespace korvel
