// The drawing library's state (pages, window, aspect, text style) and its straight shapes:
// pixels, lines, rectangles and bars.
#include "platform/draw.h"

#include <cmath>
#include <cstdlib>

#include "draw_state.h"
#include "draw_surface.h"
#include "platform/machine.h"

namespace pc {
namespace {

using detail::Surface;

using Wide = __int128;

Wide floor_div(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

Wide ceil_div(Wide a, Wide b) {  // b > 0
  return -floor_div(-a, b);
}

// Steps 0..major of a line whose minor coordinate at step i is
// floor((2 i minor + major) / (2 major)): the steps whose pixel lies in the window, found
// without walking the outside part, so the pixels are the same as the unclipped line's.
struct StepRange {
  int64_t lo, hi;
};

StepRange clip_steps(int64_t a1, int sa, int lo_a, int hi_a, int64_t b1, int sb, int lo_b, int hi_b,
                     int64_t major, int64_t minor) {
  // Major axis: a = a1 + sa * i.
  Wide ilo = sa > 0 ? lo_a - a1 : a1 - hi_a;
  Wide ihi = sa > 0 ? hi_a - a1 : a1 - lo_a;
  // Minor axis: b = b1 + sb * q(i), q non-decreasing.
  Wide qlo = sb > 0 ? lo_b - b1 : b1 - hi_b;
  Wide qhi = sb > 0 ? hi_b - b1 : b1 - lo_b;
  Wide two_major = Wide(2) * major, two_minor = Wide(2) * minor;
  ilo = std::max({ilo, Wide(0), ceil_div(two_major * qlo - major, two_minor)});
  ihi = std::min({ihi, Wide(major), ceil_div(two_major * (qhi + 1) - major, two_minor) - 1});
  if (ilo > ihi) return {1, 0};
  return {int64_t(ilo), int64_t(ihi)};
}

void draw_line(const Surface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t c) {
  if (y1 == y2) return s.span_clipped(x1, x2, y1, c);
  if (x1 == x2) return s.column_clipped(x1, y1, y2, c);
  int64_t adx = std::llabs(x2 - x1), ady = std::llabs(y2 - y1);
  int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
  const auto& w = s.win;
  if (adx >= ady) {
    StepRange r = clip_steps(x1, sx, w.x1, w.x2, y1, sy, w.y1, w.y2, adx, ady);
    if (r.lo > r.hi) return;
    Wide num = Wide(2) * r.lo * ady + adx;
    int x = int(x1 + sx * r.lo), y = int(y1 + sy * int64_t(num / (2 * adx)));
    int64_t err = int64_t(num % (2 * adx));
    // Pixels that share a byte of one row are written together.
    uint32_t* cell = &s.cell(x, y);
    uint8_t bits = 0;
    for (int64_t i = r.lo; i <= r.hi; ++i) {
      bits |= uint8_t(0x80u >> (x & 7));
      int nx = x + sx;
      err += 2 * ady;
      bool step = err >= 2 * adx;
      if (step) err -= 2 * adx;
      if (step || (nx >> 3) != (x >> 3) || i == r.hi) {
        uint32_t m = detail::plane_mask(bits);
        *cell = (*cell & ~m) | (c & m);
        bits = 0;
        if (step) y += sy;
        if (i < r.hi) cell = &s.cell(nx, y);
      }
      x = nx;
    }
  } else {
    StepRange r = clip_steps(y1, sy, w.y1, w.y2, x1, sx, w.x1, w.x2, ady, adx);
    if (r.lo > r.hi) return;
    Wide num = Wide(2) * r.lo * adx + ady;
    int y = int(y1 + sy * r.lo), x = int(x1 + sx * int64_t(num / (2 * ady)));
    int64_t err = int64_t(num % (2 * ady));
    for (int64_t i = r.lo; i <= r.hi; ++i) {
      s.plot(x, y, c);
      y += sy;
      err += 2 * adx;
      if (err >= 2 * ady) {
        err -= 2 * ady;
        x += sx;
      }
    }
  }
}

}  // namespace

void detail::check_colour(int colour) {
  if (colour < 0 || colour > 15) throw RuntimeError(kIllegalFunctionCall, "colour");
}

void detail::line(const Surface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t c) {
  draw_line(s, x1, y1, x2, y2, c);
}

Draw::Draw(Machine& m) : m_(m), s_(std::make_unique<State>()) {}
Draw::~Draw() = default;

void Draw::sync() const {
  const Video& v = m_.video();
  if (s_->mode_serial == v.mode_serial()) return;
  s_->mode_serial = v.mode_serial();
  s_->active = 0;
  s_->win = {0, 0, 639, v.graphics() ? v.height() - 1 : 349};
  s_->aspect = 4.0 * v.height() / v.width() / 3.0;
}

detail::Surface Draw::surface() const {
  sync();
  Video& v = m_.video();
  if (!v.graphics()) throw RuntimeError(kIllegalFunctionCall, "not a graphics mode");
  detail::Surface s;
  s.cells = v.vram() + v.page_offset(s_->active);
  s.width = 640;
  s.height = v.height();
  s.win = s_->win;
  return s;
}

void Draw::set_active_page(int page) {
  sync();
  if (page < 0 || page >= m_.video().pages()) throw RuntimeError(kIllegalFunctionCall, "page");
  s_->active = page;
}

void Draw::set_visual_page(int page) {
  sync();
  if (page < 0 || page >= m_.video().pages()) throw RuntimeError(kIllegalFunctionCall, "page");
  m_.video().set_display_page(page);
}

int Draw::active_page() const {
  sync();
  return s_->active;
}

int Draw::width() const {
  return 640;
}

int Draw::height() const {
  return m_.video().graphics() ? m_.video().height() : 350;
}

void Draw::set_window(int x1, int y1, int x2, int y2) {
  detail::Surface s = surface();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 < 0 || y1 < 0 || x2 >= s.width || y2 >= s.height)
    throw RuntimeError(kIllegalFunctionCall, "window off the screen");
  s_->win = {x1, y1, x2, y2};
}

void Draw::reset_window() {
  detail::Surface s = surface();
  s_->win = {0, 0, s.width - 1, s.height - 1};
}

void Draw::set_aspect(double aspect) {
  sync();
  if (!(aspect > 0) || !std::isfinite(aspect)) throw RuntimeError(kIllegalFunctionCall, "aspect");
  s_->aspect = aspect;
}

double Draw::aspect() const {
  sync();
  return s_->aspect;
}

void Draw::clear(int colour) {
  detail::check_colour(colour);
  detail::Surface s = surface();
  std::fill(s.cells, s.cells + s.height * Surface::kStride, detail::colour_cell(colour));
  Video& v = m_.video();
  if (v.page_offset(s_->active) == v.display_offset()) v.clear_grid();
  v.touch();
}

void Draw::clear_window(int colour) {
  detail::check_colour(colour);
  detail::Surface s = surface();
  for (int y = s.win.y1; y <= s.win.y2; ++y)
    s.span(s.win.x1, s.win.x2, y, detail::colour_cell(colour));
  m_.video().touch();
}

void Draw::pixel(int x, int y, int colour) {
  detail::check_colour(colour);
  surface().plot_clipped(x, y, detail::colour_cell(colour));
  m_.video().touch();
}

int Draw::get_pixel(int x, int y) const {
  detail::Surface s = surface();
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return -1;
  return s.colour_at(x, y);
}

void Draw::line(int x1, int y1, int x2, int y2, int colour) {
  detail::check_colour(colour);
  draw_line(surface(), x1, y1, x2, y2, detail::colour_cell(colour));
  m_.video().touch();
}

void Draw::rectangle(int x1, int y1, int x2, int y2, int colour) {
  detail::check_colour(colour);
  detail::Surface s = surface();
  uint32_t c = detail::colour_cell(colour);
  s.span_clipped(x1, x2, y1, c);
  s.span_clipped(x1, x2, y2, c);
  s.column_clipped(x1, y1, y2, c);
  s.column_clipped(x2, y1, y2, c);
  m_.video().touch();
}

void Draw::bar(int x1, int y1, int x2, int y2, int colour) {
  detail::check_colour(colour);
  detail::Surface s = surface();
  if (y1 > y2) std::swap(y1, y2);
  uint32_t c = detail::colour_cell(colour);
  for (int64_t y = std::max(y1, s.win.y1); y <= std::min(y2, s.win.y2); ++y)
    s.span_clipped(x1, x2, y, c);
  m_.video().touch();
}

}  // namespace pc
