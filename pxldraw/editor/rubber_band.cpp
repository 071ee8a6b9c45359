/*
 * Shows a temporary shape over the picture and takes it away again through exclusive-or. The
 * editor's image buffer holds the only copy of the captured band, so nothing else may overwrite it
 * between a place and the next place or remove.
 */
#include "pxldraw/editor/rubber_band.h"

#include <algorithm>

#include "platform/draw.h"

namespace pxldraw {

namespace {

// The region inside the drawing area; the band is clipped to it.
Rect on_area(Rect r) {
  r.x1 = std::max(r.x1, 0);
  r.y1 = std::max(r.y1, 0);
  r.x2 = std::min(r.x2, 639);
  r.y2 = std::min(r.y2, kAreaBottom);
  return r;
}

// Clipping can turn a region inside out: x from -20 to -5 becomes 0 to -5, which counts as empty.
bool empty(const Rect& r) {
  return r.x1 > r.x2 || r.y1 > r.y2;
}

}  // namespace

void RubberBand::place(const Rect& region, const Painter& paint, int colour) {
  pc::Draw& d = e_.draw();
  d.set_window(0, 0, 639, kAreaBottom);
  d.set_active_page(kScratchPage);
  if (shown_) {
    d.set_active_page(kPage);
    d.put_image(region_.x1, region_.y1, e_.image_buffer, pc::PutOp::kXor);
    d.set_active_page(kScratchPage);
    // Only the old region is wiped, so the region passed in must cover everything the painter
    // draws, or leftovers would show up in later captures.
    d.bar(region_.x1, region_.y1, region_.x2, region_.y2, 0);
  }
  paint(d, colour);
  region_ = on_area(region);
  shown_ = !empty(region_);
  if (shown_) {
    e_.image_buffer = d.get_image(region_.x1, region_.y1, region_.x2, region_.y2);
    d.set_active_page(kPage);
    d.put_image(region_.x1, region_.y1, e_.image_buffer, pc::PutOp::kXor);
  }
  d.set_active_page(kPage);
  d.reset_window();
}

void RubberBand::remove() {
  // Makes a repeated call harmless, including the one from the destructor after an explicit
  // remove.
  if (!shown_) return;
  pc::Draw& d = e_.draw();
  d.set_window(0, 0, 639, kAreaBottom);
  d.set_active_page(kPage);
  d.put_image(region_.x1, region_.y1, e_.image_buffer, pc::PutOp::kXor);
  d.set_active_page(kScratchPage);
  d.bar(region_.x1, region_.y1, region_.x2, region_.y2, 0);
  d.set_active_page(kPage);
  d.reset_window();
  shown_ = false;
}

}  // namespace pxldraw
