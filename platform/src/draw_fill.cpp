// Flood fill up to a border colour: scanline spans on an explicit stack, with a bitmap of
// the pixels already filled. Each run is filled once and pushes at most three entries: the
// row ahead, and of the row it came from only the parts beyond the run that led to it (the
// rest of that row is filled already). So the memory needed is bounded by the window's size
// and no region can recurse deeply.
#include <bit>
#include <utility>
#include <vector>

#include "draw_state.h"
#include "platform/machine.h"

namespace pc {
namespace {

using detail::Surface;
using Span = detail::FillSpan;

// Pixels of one byte that stop the fill: border colour, filled already, or outside.
uint8_t stops(uint32_t cell, uint32_t border, uint8_t filled, uint8_t outside) {
  uint32_t d = cell ^ border;
  uint8_t differs = uint8_t(d | (d >> 8) | (d >> 16) | (d >> 24));
  return uint8_t(~differs) | filled | outside;
}

class Filler {
 public:
  // `marks` and `spans` are the bitmap and the stack to work in, whatever they held before.
  Filler(const Surface& s, int colour, int border, std::vector<uint8_t>& marks,
         std::vector<Span>& spans)
      : s_(s),
        colour_(detail::colour_cell(colour)),
        border_(detail::colour_cell(border)),
        filled_(marks),
        stack_(spans) {
    filled_.assign(size_t(s.win.y2 - s.win.y1 + 1) * Surface::kStride, 0);
    stack_.clear();
    // Pixels outside the window count as border.
    for (int xb = 0; xb < Surface::kStride; ++xb) {
      uint8_t out = 0;
      for (int k = 0; k < 8; ++k) {
        int x = xb * 8 + k;
        if (x < s.win.x1 || x > s.win.x2) out |= uint8_t(0x80u >> k);
      }
      outside_[xb] = out;
    }
  }

  void run(int x, int y) {
    if (row(y).blocked(x >> 3) & (0x80u >> (x & 7))) return;
    auto [a, b] = fill_run(x, y);
    stack_.push_back({y - 1, a, b, -1});
    stack_.push_back({y + 1, a, b, 1});
    while (!stack_.empty()) {
      Span sp = stack_.back();
      stack_.pop_back();
      if (sp.y < s_.win.y1 || sp.y > s_.win.y2) continue;
      const Row r = row(sp.y);
      for (int at = sp.l; at <= sp.r;) {
        int free = r.find_free(at, sp.r);
        if (free < 0) break;
        auto [l, rr] = fill_run(free, sp.y);
        stack_.push_back({sp.y + sp.dy, l, rr, sp.dy});
        if (l < sp.l) stack_.push_back({sp.y - sp.dy, l, sp.l - 1, -sp.dy});
        if (rr > sp.r) stack_.push_back({sp.y - sp.dy, sp.r + 1, rr, -sp.dy});
        at = rr + 1;
      }
    }
  }

 private:
  // One row of the page and of the bitmap of filled pixels.
  struct Row {
    const uint32_t* cells;
    uint8_t* filled;
    const uint8_t* outside;
    uint32_t border;

    // Runs for every byte a fill looks at: always inlined, also in the fuzz build, whose
    // checks would otherwise keep it a call.
    [[gnu::always_inline]] uint8_t blocked(int xb) const {
      return stops(cells[xb], border, filled[xb], outside[xb]);
    }

    int extend_left(int x) const {
      int xb = x >> 3;
      uint8_t bl = blocked(xb) & uint8_t(0xFF << (8 - (x & 7)));  // pixels left of x
      while (!bl) {
        if (xb == 0) return 0;
        --xb;
        bl = blocked(xb);
      }
      return xb * 8 + 8 - std::countr_zero(bl);
    }

    int extend_right(int x) const {
      int xb = x >> 3;
      uint8_t br = blocked(xb) & uint8_t(0xFFu >> ((x & 7) + 1));  // pixels right of x
      while (!br) {
        if (xb == Surface::kStride - 1) return Surface::kStride * 8 - 1;
        ++xb;
        br = blocked(xb);
      }
      return xb * 8 + std::countl_zero(br) - 1;
    }

    // The first free pixel in from..to, or -1.
    int find_free(int from, int to) const {
      int xb = from >> 3, last = to >> 3;
      uint8_t free = uint8_t(~blocked(xb)) & uint8_t(0xFFu >> (from & 7));
      for (;;) {
        if (xb == last) free &= uint8_t(0xFF << (7 - (to & 7)));
        if (free) return xb * 8 + std::countl_zero(free);
        if (xb >= last) return -1;
        ++xb;
        free = uint8_t(~blocked(xb));
      }
    }
  };

  Row row(int y) {
    return {s_.cells + y * Surface::kStride,
            filled_.data() + size_t(y - s_.win.y1) * Surface::kStride, outside_, border_};
  }

  // Fills the run of free pixels through (x, y); returns its ends.
  std::pair<int, int> fill_run(int x, int y) {
    const Row r = row(y);
    int a = r.extend_left(x), b = r.extend_right(x);
    s_.span(a, b, y, colour_);
    for (int xb = a >> 3; xb <= b >> 3; ++xb) {
      uint8_t m = 0xFF;
      if (xb == a >> 3) m &= uint8_t(0xFFu >> (a & 7));
      if (xb == b >> 3) m &= uint8_t(0xFF00u >> ((b & 7) + 1));
      r.filled[xb] |= m;
    }
    return {a, b};
  }

  const Surface& s_;
  uint32_t colour_, border_;
  std::vector<uint8_t>& filled_;
  uint8_t outside_[Surface::kStride] = {};
  std::vector<Span>& stack_;
};

}  // namespace

void Draw::flood_fill(int x, int y, int colour, int border) {
  detail::check_colour(colour);
  detail::check_colour(border);
  detail::Surface s = surface();
  if (!s.win.contains(x, y)) return;
  Filler(s, colour, border, s_->fill_marks, s_->fill_spans).run(x, y);
  m_.video().touch();
}

}  // namespace pc
