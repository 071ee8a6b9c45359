/*
 * Turns a command record into the box that stands for it during a drag, and a chosen point back
 * into a shifted record. moved_command must get the box that move_box made from the same record,
 * because it measures the shift from that box's old corner.
 */
#include "pxldraw/editor/move_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace pxldraw {

namespace {
MoveBox centred(int x, int y, int hw, int hh) {
  return {{x - hw, y - hh, x + hw, y + hh}, hw, hh};
}

// Half sizes round down: x from 10 to 15 gives hw 2, so the box reaches 2 left and 3 right of the
// point that holds it.
MoveBox spanned(int x1, int y1, int x2, int y2) {
  return {span_region(x1, y1, x2, y2), std::abs(x1 - x2) / 2, std::abs(y1 - y2) / 2};
}
}  // namespace

std::optional<MoveBox> move_box(const CommandRecord& r) {
  using namespace field;
  switch (r.kind()) {
    case kCircle:
      // Multiplying before dividing keeps the precision: radius 100 gives 3500 / 48 = 72 rows.
      return centred(r.word(kX), r.word(kY), r.word(kRadius), r.word(kRadius) * 35 / 48);
    case kEllipse:
      return centred(r.word(kX), r.word(kY), r.word(kRadiusX), r.word(kRadiusY));
    case kPixel:
    case kFill:
      return centred(r.word(kX), r.word(kY), 9, 9);
    case kLine:
      return spanned(r.word(kX1), r.word(kY1), r.word(kX2), r.word(kY2));
    case kRectangle:
      return spanned(r.word(kRectX1), r.word(kRectY1), r.word(kRectX2), r.word(kRectY2));
    case kTriangle: {
      Rect b = triangle_region(r.word(kX1), r.word(kY1), r.word(kX2), r.word(kY2), r.word(kX3),
                               r.word(kY3));
      return MoveBox{b, (b.x2 - b.x1) / 2, (b.y2 - b.y1) / 2};
    }
    default:
      return std::nullopt;
  }
}

CommandRecord moved_command(const CommandRecord& r, const MoveBox& b, int px, int py) {
  using namespace field;
  CommandRecord m = r;
  // New corner minus old: with x from 10 to 15, hw 2 and px 50, the left edge goes from 10 to 48,
  // so dx is 38.
  const int dx = (px - b.hw) - b.box.x1, dy = (py - b.hh) - b.box.y1;
  auto shift = [&](int xo, int yo) {
    m.set_word(xo, r.word(xo) + dx);
    m.set_word(yo, r.word(yo) + dy);
  };
  switch (r.kind()) {
    case kCircle:
    case kEllipse:
    case kPixel:
    case kFill:
      m.set_word(kX, px);
      m.set_word(kY, py);
      break;
    case kLine:
      shift(kX1, kY1);
      shift(kX2, kY2);
      break;
    case kRectangle:
      shift(kRectX1, kRectY1);
      shift(kRectX2, kRectY2);
      break;
    case kTriangle:
      shift(kX1, kY1);
      shift(kX2, kY2);
      shift(kX3, kY3);
      break;
    default:
      break;
  }
  return m;
}

}  // namespace pxldraw
