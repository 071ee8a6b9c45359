#include "korvel/core/select_graphic_rendition.h"

namespace korvel {

void recompute_foreground(TerminalState& s) {
  // Colours 8 and 9 (30 + 8, 30 + 9) have no palette entry: the foreground keeps its hue and
  // only its brightness follows bold.
  int16_t base = (s.ansi_fore >= 0 && s.ansi_fore <= 7) ? kSgrPalette[s.ansi_fore]
                                                        : int16_t(s.text_colour & 7);
  s.text_colour = int16_t(base + (s.bold_on == 1 ? 8 : 0));
  if (s.screen_mode == kGraphicsScreen && s.text_colour == 0) {
    s.text_colour = s.back_colour;
    s.back_colour = 0;
  }
}

void select_graphic_rendition(TerminalState& s, std::span<const int16_t> values) {
  for (int16_t v : values) {
    if (v == 0) {
      // The colour numbers go back to white on black too, so that bold after a reset is
      // bright white, as every ANSI screen expects.
      s.text_colour = 7;
      s.back_colour = 0;
      s.bold_on = 0;
      s.ansi_fore = 7;
      s.ansi_back = 0;
    } else if (v == 1) {
      s.bold_on = 1;
      recompute_foreground(s);
    } else if (v == 2) {
      s.bold_on = 0;
      recompute_foreground(s);
    } else if (v == 5) {
      if (s.text_colour < 16) s.text_colour = int16_t(s.text_colour + 16);
    } else if (v >= 30 && v <= 39) {
      s.ansi_fore = int16_t(v - 30);
      if (s.ansi_fore <= 7) recompute_foreground(s);
    } else if (v >= 40) {
      s.ansi_back = int16_t(v - 40);
      if (s.ansi_back <= 7) s.back_colour = kSgrPalette[s.ansi_back];
    }
  }
}

}  // namespace korvel
