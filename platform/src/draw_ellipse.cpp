// Circles, ellipses and arcs: the midpoint ellipse walk, mirrored into four quadrants, with
// arcs choosing the points whose angle on the unscaled circle lies between the two ends.
#include <cmath>
#include <numbers>

#include "draw_state.h"
#include "platform/machine.h"

namespace pc {
namespace {

constexpr int kMaxRadius = 65535;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Angles a caller computed from degrees (360 x 3.14159265 / 180) fall a hair short of the
// exact value; the tolerance keeps the end points of such arcs.
constexpr double kAngleSlack = 1e-6;

// Calls fn(x, y) for the points of the quadrant x >= 0, y >= 0 of the ellipse with radii
// rx, ry, in order from (0, ry) to (rx, 0).
template <class Fn>
void quadrant(int64_t rx, int64_t ry, Fn fn) {
  if (rx == 0 || ry == 0) {
    for (int64_t y = ry; y > 0; --y) fn(0, y);
    for (int64_t x = 0; x <= rx; ++x) fn(x, 0);
    return;
  }
  using Wide = __int128;
  const Wide a2 = Wide(rx) * rx, b2 = Wide(ry) * ry;
  int64_t x = 0, y = ry;
  Wide dx = 0, dy = 2 * a2 * y;
  Wide d = 4 * b2 - 4 * a2 * ry + a2;  // 4 x the decision value at (0, ry)
  while (dx < dy) {
    fn(x, y);
    ++x;
    dx += 2 * b2;
    if (d < 0) {
      d += 4 * (dx + b2);
    } else {
      --y;
      dy -= 2 * a2;
      d += 4 * (dx - dy + b2);
    }
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * Wide(y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    fn(x, y);
    --y;
    dy -= 2 * a2;
    if (d > 0) {
      d += 4 * (a2 - dy);
    } else {
      ++x;
      dx += 2 * b2;
      d += 4 * (dx - dy + a2);
    }
  }
}

void check_radius(int64_t r) {
  if (r < 0 || r > kMaxRadius) throw RuntimeError(kIllegalFunctionCall, "radius");
}

void check_angle(double a) {
  if (!(std::fabs(a) <= kTwoPi + kAngleSlack)) throw RuntimeError(kIllegalFunctionCall, "angle");
}

struct Radii {
  int rx, ry;
};

// The radius is the longer axis; the aspect sets the other one.
Radii radii_for(int r, double aspect) {
  check_radius(r);
  if (!(aspect >= 0) || !std::isfinite(aspect)) throw RuntimeError(kIllegalFunctionCall, "aspect");
  if (aspect < 1) return {r, int(std::nearbyint(r * aspect))};
  return {int(std::nearbyint(r / aspect)), r};
}

// Angle of the screen offset (x right, y down) on the circle the ellipse was scaled from,
// 0..2pi counter-clockwise from 3 o'clock.
double angle_of(int64_t x, int64_t y, int rx, int ry) {
  double a = rx > 0 && ry > 0 ? std::atan2(double(-y) * rx, double(x) * ry)
                              : std::atan2(double(-y), double(x));
  return a < 0 ? a + kTwoPi : a;
}

}  // namespace

void Draw::plot_ellipse(int cx, int cy, int rx, int ry, double start, double end, bool whole,
                        int colour) {
  detail::check_colour(colour);
  check_radius(rx);
  check_radius(ry);
  if (!whole) {
    check_angle(start);
    check_angle(end);
  }
  detail::Surface s = surface();
  m_.video().touch();
  uint32_t c = detail::colour_cell(colour);
  double a0 = std::fabs(start), a1 = std::fabs(end);
  if (!whole) {
    // Negative ends also draw the radius to them.
    auto radius_line = [&](double a) {
      detail::line(s, cx, cy, cx + std::llround(rx * std::cos(a)),
                   cy - std::llround(ry * std::sin(a)), c);
    };
    if (start < 0) radius_line(a0);
    if (end < 0) radius_line(a1);
  }
  const auto& w = s.win;
  if (int64_t(cx) + rx < w.x1 || int64_t(cx) - rx > w.x2 || int64_t(cy) + ry < w.y1 ||
      int64_t(cy) - ry > w.y2)
    return;
  auto wanted = [&](int64_t x, int64_t y) {
    if (whole) return true;
    double a = angle_of(x, y, rx, ry);
    if (a0 <= a1) return a >= a0 - kAngleSlack && a <= a1 + kAngleSlack;
    return a >= a0 - kAngleSlack || a <= a1 + kAngleSlack;
  };
  auto put = [&](int64_t x, int64_t y) {
    if (w.contains(cx + x, cy + y) && wanted(x, y)) s.plot(int(cx + x), int(cy + y), c);
  };
  quadrant(rx, ry, [&](int64_t x, int64_t y) {
    put(x, -y);
    put(-x, -y);
    put(-x, y);
    put(x, y);
  });
}

void Draw::circle(int cx, int cy, int r, int colour) {
  circle(cx, cy, r, colour, aspect());
}

void Draw::circle(int cx, int cy, int r, int colour, double aspect) {
  Radii rr = radii_for(r, aspect);
  plot_ellipse(cx, cy, rr.rx, rr.ry, 0, 0, true, colour);
}

void Draw::arc(int cx, int cy, int r, double start, double end, int colour) {
  arc(cx, cy, r, start, end, colour, aspect());
}

void Draw::arc(int cx, int cy, int r, double start, double end, int colour, double aspect) {
  Radii rr = radii_for(r, aspect);
  plot_ellipse(cx, cy, rr.rx, rr.ry, start, end, false, colour);
}

void Draw::ellipse(int cx, int cy, int rx, int ry, int colour) {
  plot_ellipse(cx, cy, rx, ry, 0, 0, true, colour);
}

void Draw::ellipse_arc(int cx, int cy, int rx, int ry, double start, double end, int colour) {
  plot_ellipse(cx, cy, rx, ry, start, end, false, colour);
}

}  // namespace pc
