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

// A point walking a line one pixel a step. The minor axis moves without branches, since its
// steps are the unpredictable ones; two pens walk the two halves of a line side by side, so
// that their chains of additions overlap.
struct Pen {
  int x, row;  // column, and the cell offset of its row
  int64_t err;
};

template <bool kXMajor>
void walk(uint32_t* cells, Pen p, Pen q, int64_t count, int sx, int ystep, int64_t inc, int64_t lim,
          uint32_t c) {
  auto step = [&](Pen& pen) {
    uint32_t& w = cells[pen.row + (pen.x >> 3)];
    uint32_t m = detail::plane_mask(uint8_t(0x80u >> (pen.x & 7)));
    w = (w & ~m) | (c & m);
    pen.err += inc;
    int minor = -int(pen.err >= lim);  // all ones when the minor axis steps
    pen.err -= lim & int64_t(minor);
    if (kXMajor) {
      pen.x += sx;
      pen.row += ystep & minor;
    } else {
      pen.x += sx & minor;
      pen.row += ystep;
    }
  };
  const int64_t second = count / 2;  // steps of pen q; pen p takes the rest
  for (int64_t k = 0; k < second; ++k) {
    step(p);
    step(q);
  }
  if (count - second > second) step(p);
}

void draw_line(const Surface& s, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t c) {
  if (y1 == y2) return s.span_clipped(x1, x2, y1, c);
  if (x1 == x2) return s.column_clipped(x1, y1, y2, c);
  int64_t adx = std::llabs(x2 - x1), ady = std::llabs(y2 - y1);
  int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
  const auto& w = s.win;
  const bool x_major = adx >= ady;
  const int64_t major = x_major ? adx : ady, minor = x_major ? ady : adx;
  const int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
  const int sa = x_major ? sx : sy, sb = x_major ? sy : sx;
  StepRange r = x_major ? clip_steps(x1, sx, w.x1, w.x2, y1, sy, w.y1, w.y2, adx, ady)
                        : clip_steps(y1, sy, w.y1, w.y2, x1, sx, w.x1, w.x2, ady, adx);
  if (r.lo > r.hi) return;
  // The minor coordinate of step i is b1 + sb * floor((2 i minor + major) / (2 major)).
  auto minor_of = [&](int64_t i) {
    return int64_t((Wide(2) * i * minor + major) / (Wide(2) * major));
  };
  if (major >= 2 * minor) {
    // Runs of two pixels or more: one span (or column piece) per minor value q, which
    // starts at the step ceil((2 major q - major) / (2 minor)), kept as quotient and
    // remainder from run to run.
    const int64_t den = 2 * minor, per_run = (2 * major) / den, rem = (2 * major) % den;
    int64_t q = minor_of(r.lo);
    Wide n = Wide(2) * major * q - major, first = ceil_div(n, den);
    int64_t left = int64_t(first * den - n) - rem, len = int64_t(first) + per_run - r.lo;
    if (left < 0) left += den, ++len;
    int at = int(a1 + sa * r.lo), row = int(b1 + sb * q);
    for (int64_t todo = r.hi - r.lo + 1; todo > 0;) {
      int l = int(std::min(len, todo));
      int end = at + sa * (l - 1);
      if (x_major)
        s.span(std::min(at, end), std::max(at, end), row, c);
      else
        s.column(row, std::min(at, end), std::max(at, end), c);
      at = end + sa;
      row += sb;
      todo -= l;
      len = per_run;
      left -= rem;
      if (left < 0) left += den, ++len;
    }
    return;
  }
  // Close to the diagonal: a pixel a step.
  const int ystep = sy * Surface::kStride;
  auto pen_at = [&](int64_t i) {
    Wide num = Wide(2) * i * minor + major;
    int a = int(a1 + sa * i), b = int(b1 + sb * int64_t(num / (2 * major)));
    int x = x_major ? a : b, y = x_major ? b : a;
    return Pen{x, y * Surface::kStride, int64_t(num % (2 * major))};
  };
  const int64_t count = r.hi - r.lo + 1;
  Pen p = pen_at(r.lo), q = pen_at(r.lo + (count - count / 2));
  (x_major ? walk<true> : walk<false>)(s.cells, p, q, count, sx, ystep, 2 * minor, 2 * major, c);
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
