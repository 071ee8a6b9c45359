#pragma once
// What the drawing library's parts share: its state and the helpers each part uses.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "draw_surface.h"
#include "hershey.h"
#include "platform/draw.h"

namespace pc {

struct Draw::State {
  uint32_t mode_serial = ~0u;  // the mode this state was set up for
  int active = 0;
  detail::Window win;
  double aspect = 1.0;
  TextFont font = TextFont::kBitmap8;
  int size = 1;
  HJustify hjust = HJustify::kLeft;
  VJustify vjust = VJustify::kTop;
  // Stroked fonts, read when first used and kept for the run.
  std::array<std::unique_ptr<StrokeFont>, 8> stroke_fonts;
  // The flood fill's bitmap of filled pixels and its stack of spans, kept from one fill to
  // the next so that a fill does not start by taking fresh memory.
  std::vector<uint8_t> fill_marks;
  std::vector<detail::FillSpan> fill_spans;
};

namespace detail {

// Raises "Illegal function call" for a colour outside 0..15.
void check_colour(int colour);
// A clipped line with both end points; the pixels do not depend on the window.
void line(const Surface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t colour);

}  // namespace detail
}  // namespace pc
