// Flood fill up to a border colour: scanline spans on an explicit stack, with a bitmap of
// the pixels already filled. Each span is filled once and pushes at most two entries, so
// the memory needed is bounded by the window's size and no region can recurse deeply.
#include <bit>
#include <vector>

#include "draw_state.h"
#include "platform/machine.h"

namespace pc {
namespace {

using detail::Surface;

class Filler {
 public:
  Filler(const Surface& s, int colour, int border)
      : s_(s),
        colour_(detail::colour_cell(colour)),
        border_(detail::colour_cell(border)),
        rows_(s.win.y2 - s.win.y1 + 1),
        filled_(size_t(rows_) * Surface::kStride, 0) {
    // Pixels outside the window count as border.
    for (int xb = 0; xb < Surface::kStride; ++xb) {
      uint8_t out = 0;
      for (int k = 0; k < 8; ++k) {
        int x = xb * 8 + k;
        if (x < s.win.x1 || x > s.win.x2) out |= uint8_t(0x80u >> k);
      }
      outside_[size_t(xb)] = out;
    }
  }

  void run(int x, int y) {
    if (blocked(y, x >> 3) & (0x80u >> (x & 7))) return;
    fill_run(x, y);
    while (!stack_.empty()) {
      Span sp = stack_.back();
      stack_.pop_back();
      if (sp.y < s_.win.y1 || sp.y > s_.win.y2) continue;
      for (int at = sp.l; at <= sp.r;) {
        int free = find_free(sp.y, at, sp.r);
        if (free < 0) break;
        at = fill_run(free, sp.y) + 1;
      }
    }
  }

 private:
  struct Span {
    int y, l, r;
  };

  uint8_t& filled(int y, int xb) { return filled_[size_t(y - s_.win.y1) * Surface::kStride + xb]; }

  // Pixels of one byte that stop the fill: border colour, filled already, or outside.
  uint8_t blocked(int y, int xb) {
    uint32_t d = s_.cells[y * Surface::kStride + xb] ^ border_;
    uint8_t differs = uint8_t(d | (d >> 8) | (d >> 16) | (d >> 24));
    return uint8_t(~differs) | filled(y, xb) | outside_[size_t(xb)];
  }

  // Fills the run of free pixels through (x, y); returns its right end.
  int fill_run(int x, int y) {
    int a = extend_left(x, y), b = extend_right(x, y);
    s_.span(a, b, y, colour_);
    for (int xb = a >> 3; xb <= b >> 3; ++xb) {
      uint8_t m = 0xFF;
      if (xb == a >> 3) m &= uint8_t(0xFFu >> (a & 7));
      if (xb == b >> 3) m &= uint8_t(0xFF00u >> ((b & 7) + 1));
      filled(y, xb) |= m;
    }
    stack_.push_back({y - 1, a, b});
    stack_.push_back({y + 1, a, b});
    return b;
  }

  int extend_left(int x, int y) {
    int xb = x >> 3;
    uint8_t bl = blocked(y, xb) & uint8_t(0xFF << (8 - (x & 7)));  // pixels left of x
    while (!bl) {
      if (xb == 0) return 0;
      bl = blocked(y, --xb);
    }
    return xb * 8 + 8 - std::countr_zero(bl);
  }

  int extend_right(int x, int y) {
    int xb = x >> 3;
    uint8_t br = blocked(y, xb) & uint8_t(0xFFu >> ((x & 7) + 1));  // pixels right of x
    while (!br) {
      if (xb == Surface::kStride - 1) return Surface::kStride * 8 - 1;
      br = blocked(y, ++xb);
    }
    return xb * 8 + std::countl_zero(br) - 1;
  }

  // The first free pixel in from..to of row y, or -1.
  int find_free(int y, int from, int to) {
    int xb = from >> 3, last = to >> 3;
    uint8_t free = uint8_t(~blocked(y, xb)) & uint8_t(0xFFu >> (from & 7));
    for (;;) {
      if (xb == last) free &= uint8_t(0xFF << (7 - (to & 7)));
      if (free) return xb * 8 + std::countl_zero(free);
      if (xb >= last) return -1;
      free = uint8_t(~blocked(y, ++xb));
    }
  }

  const Surface& s_;
  uint32_t colour_, border_;
  int rows_;
  std::vector<uint8_t> filled_;
  std::array<uint8_t, Surface::kStride> outside_{};
  std::vector<Span> stack_;
};

}  // namespace

void Draw::flood_fill(int x, int y, int colour, int border) {
  detail::check_colour(colour);
  detail::check_colour(border);
  detail::Surface s = surface();
  if (!s.win.contains(x, y)) return;
  Filler(s, colour, border).run(x, y);
  m_.video().touch();
}

}  // namespace pc
