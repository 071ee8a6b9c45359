/*
 * Moves view_back_page between 0 and 5 and draws the page it names from the scroll-back store
 * straight onto the text screen. Nothing else in the state is changed here, and page 0 is drawn by
 * redraw_screen instead.
 */
#include "korvel/core/scroll_back_viewer.h"

#include "korvel/core/numbers.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

void show_scroll_back_page(Terminal& t, int16_t p) {
  pc::TextScreen& screen = t.m.text();
  apply_colours(t);
  screen.clear();
  int first = ScrollBackStore::kLines - 24 * p + 1;
  // 24 lines, whatever the screen size; on 25 rows that is the whole terminal area.
  for (int i = 0; i < 24 && i < t.state.screen_rows - 1; ++i) {
    screen.locate(i + 1, 1);
    screen.write(line_text(t.scroll_back_store.line(first + i)));
  }
  clear_status_row(t, 1, 7);
  write_status(t, 26, ">>> Viewing back" + signed_number(p) + " Pages <<<");
  apply_colours(t);
  put_cursor(t);
}

void scroll_back_page_back(Terminal& t) {
  if (t.state.view_back_page >= 5) return;
  ++t.state.view_back_page;
  show_scroll_back_page(t, t.state.view_back_page);
}

void scroll_back_page_forward(Terminal& t) {
  if (t.state.view_back_page == 0) return;
  --t.state.view_back_page;
  if (t.state.view_back_page == 0)
    redraw_screen(t);
  else
    show_scroll_back_page(t, t.state.view_back_page);
}

}  // namespace korvel
