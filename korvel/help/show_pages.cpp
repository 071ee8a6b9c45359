/*
 * Prints a list of text pages one after another, waiting for a key after each; the help and
 * information displays differ only in the list they pass in. The cursor is hidden before the first
 * page and shown again after the loop, whether ESC or the key after the last page ended it.
 */
#include "korvel/help/show_pages.h"

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {

constexpr int kForeground = 15;
constexpr int kBackground = 1;
constexpr uint8_t kEscapeKey = 27;

void clear_white_on_blue(Terminal& t) {
  t.m.text().set_colour(kForeground, kBackground);
  t.m.text().clear();
}

}  // namespace

void print_page(Terminal& t, const Page& p) {
  clear_white_on_blue(t);
  pc::TextScreen& s = t.m.text();
  for (size_t i = 0; i < p.lines.size(); ++i) {
    s.write(p.lines[i]);
    // A last line without its line end leaves the cursor on that line's row.
    if (i + 1 < p.lines.size() || p.last_line_ends) s.print("\r\n");
  }
}

bool page_wait(Terminal& t) {
  pc::KeyPress k = t.m.keyboard().wait_key();
  clear_white_on_blue(t);
  return k.ascii == kEscapeKey;
}

void show_pages(Terminal& t, const std::vector<Page>& pages) {
  // The pages are text: leave the graphics screen first.
  if (t.state.screen_mode != kTextScreen) select_text_screen(t);
  t.m.text().show_cursor(false);
  for (const Page& p : pages) {
    print_page(t, p);
    if (page_wait(t)) break;
  }
  t.m.text().show_cursor(true);
}

void show_help(Terminal& t) {
  show_pages(t, help_pages(t.state.system_type));
}

void show_information(Terminal& t) {
  show_pages(t, information_pages());
}

}  // namespace korvel
