// Feeds arbitrary bytes from the line through the character processor on a headless
// screen. The first byte picks the screen size and whether a download or the edit line is
// running; the rest is the stream. The cursor must always stay inside the terminal area.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "korvel/core/character_processor.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace {

pc::Machine& machine() {
  static pc::Machine* m = [] { return new pc::Machine(pc::Config::quiet()); }();
  return *m;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  pc::Machine& m = machine();
  korvel::Terminal t(m);
  uint8_t mode = data[0];
  t.state.screen_rows = (mode & 1) ? 43 : 25;
  t.state.download_state = (mode & 2) ? 12 : 0;
  t.state.edit_line_on = (mode & 4) ? 1 : 0;
  t.state.multimedia_mode = (mode & 8) ? 0 : 3;
  korvel::select_text_screen(t);
  korvel::clear_screen(t);
  for (size_t i = 1; i < size; ++i) {
    korvel::process_character(t, data[i]);
    const korvel::TerminalState& s = t.state;
    check(s.cursor_row >= 1 && s.cursor_row <= s.screen_rows - 1);
    check(s.cursor_col >= 1 && s.cursor_col <= 80);
    check(s.escape_state.count >= 0 && s.escape_state.count <= 10);
    check(s.escape_state.parameter_text.size() <= 10);
    check(s.text_colour >= 0 && s.text_colour <= 31);
    check(s.back_colour >= 0 && s.back_colour <= 7);
  }
  korvel::redraw_screen(t);
  return 0;
}
