#pragma once
// What the rasteriser's files share: the midpoint stepping of a line and the writer that puts
// pixels into display memory through the bit mask, a byte at a time.
#include <cstdint>
#include <cstdlib>

#include "platform/vga.h"
#include "skyrun/render/raster.h"

namespace skyrun::detail {

// Calls pixel(x, y) for every pixel of the line from (x1, y1) to (x2, y2), in order, by the
// midpoint rule: one pixel per step along the longer axis.
template <class Pixel>
void step_line(int x1, int y1, int x2, int y2, Pixel&& pixel) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int x = x1, y = y1;
  if (dx >= dy) {
    int err = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i) {
      pixel(x, y);
      if (err > 0) {
        y += sy;
        err -= 2 * dx;
      }
      err += 2 * dy;
      x += sx;
    }
  } else {
    int err = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i) {
      pixel(x, y);
      if (err > 0) {
        x += sx;
        err -= 2 * dy;
      }
      err += 2 * dx;
      y += sy;
    }
  }
}

// Writes pixels of one colour: map mask and set/reset select the planes, and each byte is
// written by setting the bit mask to its pixels, reading the byte (to load the latches) and
// writing it, so that the set/reset value lands in the chosen planes only. Pixels that follow
// each other in one byte go out in one write. At the end the bit mask is FFh again and
// set/reset is off.
class PlaneWriter {
 public:
  PlaneWriter(pc::Vga& vga, uint8_t planes, uint8_t colour) : vga_(vga) {
    vga_.set_seq(2, planes);
    vga_.set_gc(0, colour);
    vga_.set_gc(1, 0x0F);
  }
  ~PlaneWriter() {
    flush();
    vga_.set_gc(8, 0xFF);
    vga_.set_gc(1, 0x00);
  }
  PlaneWriter(const PlaneWriter&) = delete;
  PlaneWriter& operator=(const PlaneWriter&) = delete;

  void put(uint16_t offset, uint8_t bit) {
    if (offset != offset_) {
      flush();
      offset_ = offset;
    }
    bits_ |= bit;
  }
  void flush() {
    if (!bits_) return;
    if (bits_ != mask_) vga_.set_gc(8, mask_ = bits_);
    vga_.read(offset_);
    vga_.write(offset_, 0xFF);
    bits_ = 0;
  }

 private:
  pc::Vga& vga_;
  uint16_t offset_ = 0;
  uint8_t bits_ = 0;
  int mask_ = -1;
};

inline uint16_t pixel_offset(int x, int y) {
  return static_cast<uint16_t>(y * 80 + (x >> 3));
}
inline uint8_t pixel_bit(int x) {
  return static_cast<uint8_t>(0x80 >> (x & 7));
}

// Both ends on the view and below the horizon: the edge is hidden and changes nothing. Most
// edges of a frame end here, so this test is inline wherever edges are handed on.
inline bool on_view(const DrawState& ds, int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) < uint32_t{kScreenWidth} &&
         static_cast<uint32_t>(y) <= static_cast<uint32_t>(ds.view_bottom);
}
inline bool hidden_on_view(const DrawState& ds, const std::array<uint16_t, kScreenWidth>& horizon,
                           int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Evaluated without branches: whether an edge is hidden does not follow a pattern.
  bool on1 = on_view(ds, x1, y1), on2 = on_view(ds, x2, y2);
  uint16_t h1 = horizon[on1 ? x1 : 0], h2 = horizon[on2 ? x2 : 0];
  return on1 & on2 & (pixel_offset(x1, y1) > h1) & (pixel_offset(x2, y2) > h2);
}

}  // namespace skyrun::detail
