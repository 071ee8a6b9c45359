/*
 * Lists the macros and asks for a number and a new text, over and over, until an empty answer to
 * the number question ends the editor. Changes go into t.settings at once but reach the setup file
 * only on that way out, just before the terminal screen is redrawn.
 */
#include "korvel/core/macro_editor.h"

#include <cstdio>

#include "korvel/core/numbers.h"
#include "korvel/core/screen.h"
#include "korvel/core/settings_file.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

std::string macro_list_line(int n, const std::string& macro) {
  char number[8];
  // The width of two keeps the macros aligned: " 7." and "12.".
  std::snprintf(number, sizeof number, "%2d.", n);
  return std::string(number) + " " + macro;
}

void macro_editor(Terminal& t) {
  pc::TextScreen& screen = t.m.text();
  pc::Keyboard& keys = t.m.keyboard();
  for (;;) {
    if (t.state.screen_mode == kTextScreen) screen.set_colour(7, 1);
    screen.clear();
    for (int i = 1; i <= 12; ++i)
      screen.print(macro_list_line(i, t.settings.macros[size_t(i)]) + "\r\n");
    screen.print("\r\n\r\n");
    std::string answer = keys.input_line("Macro # to edit? ");
    int16_t n = 0;
    for (;;) {
      if (answer.empty()) {
        write_settings(t);
        redraw_screen(t);
        return;
      }
      n = to_int16(numeric_value(answer));
      if (n >= 1 && n <= 12) break;
      answer = keys.input_line("");
    }
    screen.print("\r\n");
    std::string text = keys.input_line("Macro (Use | for ENTER and ~ for ESCAPE) : ");
    // An empty text keeps the old macro, so a macro can't be emptied here.
    if (!text.empty()) t.settings.macros[size_t(n)] = text;
  }
}

}  // namespace korvel
