#pragma once
// The page the drawing library works on: 80 bytes a row, byte p of each 32-bit cell is
// plane p, bit 7 the leftmost pixel. Everything here takes coordinates already clipped to
// the window; callers clip first.
#include <algorithm>
#include <cstdint>

namespace pc::detail {

// A colour as the four plane bytes of a cell: plane p is FFh when bit p of the colour is set.
inline uint32_t colour_cell(int colour) {
  uint32_t w = 0;
  for (int p = 0; p < 4; ++p)
    if (colour & (1 << p)) w |= 0xFFu << (8 * p);
  return w;
}

// A bit mask of one byte repeated for the four planes.
inline uint32_t plane_mask(uint8_t bits) {
  return bits * 0x01010101u;
}

struct Window {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive
  bool contains(int64_t x, int64_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Pixels l..r of row y for a flood fill to look at, reached from row y - dy.
struct FillSpan {
  int y, l, r, dy;
};

struct Surface {
  static constexpr int kStride = 80;
  uint32_t* cells = nullptr;
  int width = 640, height = 350;
  Window win;

  uint32_t& cell(int x, int y) const { return cells[y * kStride + (x >> 3)]; }

  void plot(int x, int y, uint32_t colour) const {
    uint32_t& w = cell(x, y);
    uint32_t m = plane_mask(uint8_t(0x80u >> (x & 7)));
    w = (w & ~m) | (colour & m);
  }
  void plot_clipped(int64_t x, int64_t y, uint32_t colour) const {
    if (win.contains(x, y)) plot(int(x), int(y), colour);
  }
  int colour_at(int x, int y) const {
    uint32_t w = cell(x, y) >> (7 - (x & 7));
    return int((w & 1) | ((w >> 7) & 2) | ((w >> 14) & 4) | ((w >> 21) & 8));
  }

  // Pixels x1..x2 of row y, whole bytes at a time.
  void span(int x1, int x2, int y, uint32_t colour) const {
    if (x1 > x2) return;
    uint32_t* row = cells + y * kStride;
    int b1 = x1 >> 3, b2 = x2 >> 3;
    uint8_t left = uint8_t(0xFFu >> (x1 & 7)), right = uint8_t(0xFF00u >> ((x2 & 7) + 1));
    if (b1 == b2) {
      uint32_t m = plane_mask(left & right);
      row[b1] = (row[b1] & ~m) | (colour & m);
      return;
    }
    uint32_t m = plane_mask(left);
    row[b1] = (row[b1] & ~m) | (colour & m);
    std::fill(row + b1 + 1, row + b2, colour);
    m = plane_mask(right);
    row[b2] = (row[b2] & ~m) | (colour & m);
  }
  void span_clipped(int64_t x1, int64_t x2, int64_t y, uint32_t colour) const {
    if (y < win.y1 || y > win.y2) return;
    if (x1 > x2) std::swap(x1, x2);
    x1 = std::max<int64_t>(x1, win.x1);
    x2 = std::min<int64_t>(x2, win.x2);
    if (x1 <= x2) span(int(x1), int(x2), int(y), colour);
  }
  // Pixels y1..y2 of column x.
  void column(int x, int y1, int y2, uint32_t colour) const {
    uint32_t m = plane_mask(uint8_t(0x80u >> (x & 7)));
    uint32_t* w = &cell(x, y1);
    for (int y = y1; y <= y2; ++y, w += kStride) *w = (*w & ~m) | (colour & m);
  }
  void column_clipped(int64_t x, int64_t y1, int64_t y2, uint32_t colour) const {
    if (x < win.x1 || x > win.x2) return;
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max<int64_t>(y1, win.y1);
    y2 = std::min<int64_t>(y2, win.y2);
    if (y1 <= y2) column(int(x), int(y1), int(y2), colour);
  }
};

}  // namespace pc::detail
