// Filled polygons: each row of the window crosses the edges; the spans between pairs of
// crossings (even-odd rule) are filled, then the outline is drawn.
#include <algorithm>
#include <vector>

#include "draw_state.h"
#include "platform/machine.h"

namespace pc {
namespace {

using Wide = __int128;

Wide floor_div(Wide a, Wide b) {  // b > 0
  Wide q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

int64_t clamp64(Wide v) {
  constexpr int64_t kFar = int64_t(1) << 40;  // far beyond any screen, well inside int64
  return int64_t(std::clamp<Wide>(v, -kFar, kFar));
}

struct Crossing {
  double at;      // for ordering
  int64_t first;  // first pixel at or right of the crossing
  int64_t last;   // last pixel at or left of it
};

}  // namespace

void Draw::fill_polygon(const std::vector<Point>& points, int colour) {
  detail::check_colour(colour);
  detail::Surface s = surface();
  m_.video().touch();
  if (points.empty()) return;
  uint32_t c = detail::colour_cell(colour);
  auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                      [](const Point& a, const Point& b) { return a.y < b.y; });
  int64_t top = std::max<int64_t>(lo->y, s.win.y1), bottom = std::min<int64_t>(hi->y, s.win.y2);
  std::vector<Crossing> xs;
  const size_t n = points.size();
  for (int64_t y = top; y <= bottom; ++y) {
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
      Point a = points[i], b = points[(i + 1) % n];
      if (a.y == b.y) continue;
      if (a.y > b.y) std::swap(a, b);
      // Each edge covers the rows from its upper end up to, not including, its lower end.
      if (y < a.y || y >= b.y) continue;
      Wide num = Wide(y - a.y) * (int64_t(b.x) - a.x), den = int64_t(b.y) - a.y;
      Wide fl = floor_div(num, den);
      Wide ce = fl + ((num - fl * den) != 0 ? 1 : 0);
      xs.push_back({double(a.x) + double(num) / double(den), clamp64(a.x + ce), clamp64(a.x + fl)});
    }
    std::sort(xs.begin(), xs.end(),
              [](const Crossing& p, const Crossing& q) { return p.at < q.at; });
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
      if (xs[k].first <= xs[k + 1].last) s.span_clipped(xs[k].first, xs[k + 1].last, y, c);
  }
  for (size_t i = 0; i < n; ++i) {
    const Point &a = points[i], &b = points[(i + 1) % n];
    detail::line(s, a.x, a.y, b.x, b.y, c);
  }
}

}  // namespace pc
