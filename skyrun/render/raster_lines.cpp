// Lines and pixels without a horizon, for the panel, frames and overlays.
#include "skyrun/render/raster.h"
#include "skyrun/render/raster_internal.h"

namespace skyrun {
namespace {

bool on_screen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < 480;
}

void line(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t planes, uint8_t colour) {
  // With both ends on the screen every pixel between them is too, so the offsets need no further
  // check.
  if (!on_screen(x1, y1) || !on_screen(x2, y2)) return;
  // Its destructor writes the last pending byte and restores the bit mask and set/reset.
  detail::PlaneWriter writer(vga, planes, colour);
  detail::step_line(x1, y1, x2, y2, [&](int x, int y) {
    writer.put(detail::pixel_offset(x, y), detail::pixel_bit(x));
  });
}

}  // namespace

// Colour 1 drawn over a pixel of 2 leaves 1, because the planes not in the colour are written as
// 0.
void solid_line(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t colour) {
  line(vga, x1, y1, x2, y2, 0x0F, colour & 0x0F);
}

// The colour is also the map mask, so 1 over 2 leaves 3.
void plane_line(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t colour) {
  line(vga, x1, y1, x2, y2, colour & 0x0F, colour & 0x0F);
}

void plane_pixel(pc::Vga& vga, int x, int y, uint8_t colour) {
  if (!on_screen(x, y)) return;
  detail::PlaneWriter writer(vga, colour & 0x0F, colour & 0x0F);
  writer.put(detail::pixel_offset(x, y), detail::pixel_bit(x));
}

}  // namespace skyrun
