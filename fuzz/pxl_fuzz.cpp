// Fuzz target for PXL bodies: the input is a stream as the far end would send it. Its first
// byte picks the multimedia mode (bits 0-1), how the pieces go in (bit 2) and whether the
// recorded picture is drawn again at the end (bit 3); the rest is cut at line feeds into
// pieces. Each piece is sent as ASCII 31, the piece and a carriage return through the
// character processor (so framing, recording, body syntax and the interpreter all see it),
// or, with bit 2, given to Execute command directly as a body of up to 30 characters. The
// machine is made once and runs headless on a virtual clock, so waits, tones and error
// reports cost no time; a piece that holds the virtual clock longer than its commands may
// (music in the foreground, say) is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvel/core/character_processor.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/multimedia/execute_command.h"
#include "korvel/multimedia/install_multimedia.h"
#include "korvel/multimedia/redraw_picture.h"
#include "platform/machine.h"

namespace {

// Virtual seconds that one command may hold the terminal at most.
constexpr double kLongestCommandSeconds = 6.0;

pc::Machine& machine() {
  static pc::Machine* m = [] { return new pc::Machine(pc::Config::quiet()); }();
  return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  pc::Machine& m = machine();
  korvel::Terminal t(m);
  m.text().set_text_mode(t.state.screen_rows);
  korvel::clear_screen(t);
  korvel::MultimediaModule& mm = korvel::install_multimedia(t);
  korvel::Media md = mm.media(t);
  t.state.multimedia_mode = int16_t(data[0] % 4);
  const bool direct = data[0] & 4, redraw = data[0] & 8;

  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view piece = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    const double before = m.clock().now();
    if (direct) {
      korvel::execute_command(md, piece.substr(0, 30));
    } else {
      korvel::process_character(t, 31);
      for (char c : piece) korvel::process_character(t, uint8_t(c));
      korvel::process_character(t, '\r');
    }
    // No command holds the line for long: the longest is a tone of 99 ticks (5.4 s), or an
    // error report (2.5 s). Every command of the piece needs an introducer, and the piece
    // is one command more.
    const double commands = double(std::count(piece.begin(), piece.end(), '\x1f')) + 1;
    if (m.clock().now() - before > commands * kLongestCommandSeconds) __builtin_trap();
  }
  if (redraw) {
    const double before = m.clock().now();
    korvel::redraw_picture(md);
    if (m.clock().now() - before > (t.picture_list.picture_count + 1) * kLongestCommandSeconds)
      __builtin_trap();
  }
  m.sound().stop_music();
  return 0;
}
