#pragma once
// Arithmetic of the drawing tools, free of the screen: the circle's radius rule, the second
// line of a thick line, and the regions that hold a rubber band.
#include "pxldraw/editor/command_buffer.h"

namespace pxldraw {

// Vertical over horizontal size of circles in the picture (the editing screen is 640x480,
// the terminal's screen 640x350).
inline constexpr double kPictureAspect = 50000.0 / 64000.0;

struct Rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive corners, x1 <= x2, y1 <= y2
  bool operator==(const Rect&) const = default;
};

// Radius from the pointer's distance: the integer part of sqrt(dx^2 + dy^2) while that sum
// is below 65000, otherwise 180.
int circle_radius(int dx, int dy);

// The second line of a thick line: one pixel to the left for lines at least as steep as 45
// degrees, one pixel higher for flatter ones.
CommandRecord thick_line_partner(int x1, int y1, int x2, int y2, int colour);

// Capture regions of rubber bands. Circle and ellipse regions are cut at the left and top
// screen edges; the others are the box spanned by their points.
Rect span_region(int x1, int y1, int x2, int y2);
Rect circle_region(int cx, int cy, int radius);
Rect ellipse_region(int cx, int cy, int rx, int ry);
Rect triangle_region(int x1, int y1, int x2, int y2, int x3, int y3);

}  // namespace pxldraw
