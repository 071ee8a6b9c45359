#include "korvel/multimedia/redraw_picture.h"

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/execute_command.h"
#include "korvel/multimedia/record_command.h"
#include "platform/machine.h"

namespace korvel {

void redraw_picture(Media& md) {
  Terminal& t = md.t;
  t.m.text().clear();
  t.state.view_back_page = 1;
  if (t.picture_list.picture_count == 0) return;
  // Only a key pressed after the redraw began stops it (between two entries); one typed
  // ahead waits for the main loop and leaves the picture drawn.
  pc::Keyboard& keys = t.m.keyboard();
  const uint64_t keys_before = keys.presses();
  select_text_screen(t);
  execute_command(md, "D15 01 01");
  for (int n = 1; n <= t.picture_list.picture_count; ++n) {
    if (keys.presses() != keys_before) return;
    std::string body = picture_entry(t.picture_list, n);
    if (!body.empty() && kRedrawSkips.find(body[0]) != std::string_view::npos) continue;
    execute_command(md, body);
  }
}

void clear_picture(Terminal& t) {
  t.picture_list.picture_count = 0;
  t.state.view_back_page = 0;
  leave_graphics_screen(t);
}

}  // namespace korvel
