/*
 * Clears the text screen, prints a notice and runs the shell; control comes back when it ends, and
 * the terminal's screen is then selected again and redrawn.
 */
#include "korvel/core/dos_shell.h"

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

void dos_shell(Terminal& t) {
  pc::TextScreen& screen = t.m.text();
  select_text_screen(t);
  screen.set_colour(15, 1);
  screen.clear();
  screen.print("                      >>> Exit to a DOS shell <<<\r\n\r\n");
  screen.print("     Type EXIT and press ENTER to return to Korvel when finished\r\n\r\n\r\n");
  t.m.process().shell();
  select_text_screen(t);
  redraw_screen(t);
}

}  // namespace korvel
