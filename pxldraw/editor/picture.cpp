/*
 * Turns command records into calls on the drawing library. Both draw_command forms and
 * redraw_picture end in draw_shape, which does no clipping of its own, so each caller sets the
 * window to the drawing area first and resets it afterwards.
 */
#include "pxldraw/editor/picture.h"

#include "platform/draw.h"
#include "pxldraw/editor/editor.h"
#include "pxldraw/editor/screen.h"
#include "pxldraw/editor/tool_geometry.h"

namespace pxldraw {

namespace {

// A colour byte outside the palette (only a damaged file holds one) is drawn in its low bits
// rather than stopping the editor.
int colour(uint8_t c) {
  // For example, 17 becomes colour 1.
  return c & 15;
}

void draw_shape(pc::Draw& d, const CommandRecord& r, std::optional<double> aspect) {
  using namespace field;
  switch (r.kind()) {
    case kCircle:
      // Without a value the library's own aspect for the current screen mode applies; the editor
      // passes its picture aspect instead.
      if (aspect)
        d.circle(r.word(kX), r.word(kY), r.word(kRadius), colour(r.byte(kCircleColour)), *aspect);
      else
        d.circle(r.word(kX), r.word(kY), r.word(kRadius), colour(r.byte(kCircleColour)));
      break;
    case kEllipse:
      d.ellipse(r.word(kX), r.word(kY), r.word(kRadiusX), r.word(kRadiusY),
                colour(r.byte(kEllipseColour)));
      break;
    // A fill spreads up to the border colour already on the page, so its result depends on the
    // records drawn before it.
    case kFill:
      d.flood_fill(r.word(kX), r.word(kY), colour(r.byte(kFillColour)),
                   colour(r.byte(kBorderColour)));
      break;
    case kLine:
      d.line(r.word(kX1), r.word(kY1), r.word(kX2), r.word(kY2), colour(r.byte(kLineColour)));
      break;
    case kPixel:
      d.pixel(r.word(kX), r.word(kY), colour(r.byte(kPixelColour)));
      break;
    case kRectangle:
      d.rectangle(r.word(kRectX1), r.word(kRectY1), r.word(kRectX2), r.word(kRectY2),
                  colour(r.byte(kRectColour)));
      break;
    case kTriangle: {
      int c = colour(r.byte(kTriangleColour));
      d.line(r.word(kX1), r.word(kY1), r.word(kX2), r.word(kY2), c);
      d.line(r.word(kX1), r.word(kY1), r.word(kX3), r.word(kY3), c);
      d.line(r.word(kX3), r.word(kY3), r.word(kX2), r.word(kY2), c);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void draw_command(pc::Draw& d, const CommandRecord& r, std::optional<double> circle_aspect) {
  d.set_window(0, 0, 639, kAreaBottom);
  draw_shape(d, r, circle_aspect);
  d.reset_window();
}

void draw_command(Editor& e, const CommandRecord& r) {
  draw_command(e.draw(), r, kPictureAspect);
}

// Sets the window once for the whole loop instead of once per record. Buffer order matters, since
// later shapes cover earlier ones, and slot 0 is skipped because it holds the header and not a
// shape.
void redraw_picture(Editor& e) {
  // The pointer is kept off the page while the pixels under it change.
  PointerHidden hidden(e);
  pc::Draw& d = e.draw();
  d.bar(0, 0, 639, kAreaBottom, 0);
  d.set_window(0, 0, 639, kAreaBottom);
  for (int i = 1; i <= e.buffer.count(); ++i) draw_shape(d, e.buffer.at(i), kPictureAspect);
  d.reset_window();
}

}  // namespace pxldraw
