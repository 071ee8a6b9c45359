/*
 * Works out pixel geometry for the drawing tools from plain numbers, with no state and no drawing.
 * Circles go through the ellipse region with equal radii, so both are cut at 0 by the same code.
 */
#include "pxldraw/editor/tool_geometry.h"

#include <algorithm>
#include <cmath>

namespace pxldraw {

int circle_radius(int dx, int dy) {
  long sum = long(dx) * dx + long(dy) * dy;
  if (sum >= 65000) return 180;
  return int(std::sqrt(double(sum)));
}

CommandRecord thick_line_partner(int x1, int y1, int x2, int y2, int colour) {
  // Equality takes this branch, so an exact diagonal moves left, and so does a line of no length.
  if (std::abs(x2 - x1) <= std::abs(y2 - y1))
    return CommandRecord::line(x1 - 1, y1, x2 - 1, y2, colour);
  return CommandRecord::line(x1, y1 - 1, x2, y2 - 1, colour);
}

Rect span_region(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

Rect circle_region(int cx, int cy, int radius) {
  return ellipse_region(cx, cy, radius, radius);
}

Rect ellipse_region(int cx, int cy, int rx, int ry) {
  return {std::max(cx - rx, 0), std::max(cy - ry, 0), cx + rx, cy + ry};
}

Rect triangle_region(int x1, int y1, int x2, int y2, int x3, int y3) {
  return {std::min({x1, x2, x3}), std::min({y1, y2, y3}), std::max({x1, x2, x3}),
          std::max({y1, y2, y3})};
}

}  // namespace pxldraw
