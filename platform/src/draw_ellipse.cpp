// Circles, ellipses and arcs: the midpoint ellipse walk, mirrored into four quadrants, with
// arcs choosing the points whose angle on the unscaled circle lies between the two ends.
#include <algorithm>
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

// Calls run(x0, x1, y) for the points of the quadrant x >= 0, y >= 0 of the ellipse with
// radii rx, ry, from (0, ry) to (rx, 0): points x0..x1 of row y. Wide holds 16 rx^2 ry^2.
template <class Wide, class Run>
void quadrant(int64_t rx, int64_t ry, Run run) {
  if (rx == 0 || ry == 0) {
    for (int64_t y = ry; y > 0; --y) run(0, 0, y);
    run(0, rx, 0);
    return;
  }
  const Wide a2 = Wide(rx) * rx, b2 = Wide(ry) * ry;
  int64_t x = 0, y = ry, from = 0;
  Wide dx = 0, dy = 2 * a2 * y;
  Wide d = 4 * b2 - 4 * a2 * ry + a2;  // 4 x the decision value at (0, ry)
  // Where the slope is below 1, points come in runs along a row.
  while (dx < dy) {
    ++x;
    dx += 2 * b2;
    if (d < 0) {
      d += 4 * (dx + b2);
    } else {
      run(from, x - 1, y);
      from = x;
      --y;
      dy -= 2 * a2;
      d += 4 * (dx - dy + b2);
    }
  }
  if (from < x) run(from, x - 1, y);
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * Wide(y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    run(x, x, y);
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
  auto each = [&](auto run) {
    if (std::max(rx, ry) < (1 << 14))
      quadrant<int64_t>(rx, ry, run);
    else
      quadrant<__int128>(rx, ry, run);
  };
  if (!whole) {
    auto put = [&](int64_t x, int64_t y) {
      if (w.contains(cx + x, cy + y) && wanted(x, y)) s.plot(int(cx + x), int(cy + y), c);
    };
    each([&](int64_t x0, int64_t x1, int64_t y) {
      for (int64_t x = x0; x <= x1; ++x) {
        put(x, -y);
        put(-x, -y);
        put(-x, y);
        put(x, y);
      }
    });
    return;
  }
  if (w.contains(int64_t(cx) - rx, int64_t(cy) - ry) &&
      w.contains(int64_t(cx) + rx, int64_t(cy) + ry)) {
    // Wholly inside the window: no tests.
    each([&](int64_t x0, int64_t x1, int64_t y) {
      int t = cy - int(y), b = cy + int(y), l0 = cx - int(x1), l1 = cx - int(x0);
      int r0 = cx + int(x0), r1 = cx + int(x1);
      s.span(r0, r1, t, c);
      s.span(l0, l1, t, c);
      s.span(l0, l1, b, c);
      s.span(r0, r1, b, c);
    });
    return;
  }
  each([&](int64_t x0, int64_t x1, int64_t y) {
    s.span_clipped(cx + x0, cx + x1, cy - y, c);
    s.span_clipped(cx - x1, cx - x0, cy - y, c);
    s.span_clipped(cx - x1, cx - x0, cy + y, c);
    s.span_clipped(cx + x0, cx + x1, cy + y, c);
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
