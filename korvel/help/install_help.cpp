/*
 * Puts two key handlers into the terminal's command table, each of which blocks until its pages
 * are done and then redraws the screen they overwrote.
 */
#include "korvel/help/install_help.h"

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/help/show_pages.h"

namespace korvel {

namespace {
constexpr uint8_t kAltH = 35;
constexpr uint8_t kAltI = 23;
}  // namespace

void install_help(Terminal& t) {
  t.commands[kAltH] = [](Terminal& t) {
    show_help(t);
    redraw_screen(t);
  };
  t.commands[kAltI] = [](Terminal& t) {
    show_information(t);
    redraw_screen(t);
  };
}

}  // namespace korvel
