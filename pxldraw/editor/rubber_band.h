#pragma once
// A shape that follows the pointer without touching the picture: it is drawn on the hidden
// scratch page, the region holding it is captured into the image buffer, and the capture is
// combined with the visible page by exclusive-or; a second exclusive-or removes it exactly.
#include <functional>

#include "pxldraw/editor/editor.h"
#include "pxldraw/editor/tool_geometry.h"

namespace pxldraw {

using Painter = std::function<void(pc::Draw& d, int colour)>;

class RubberBand {
 public:
  explicit RubberBand(Editor& e) : e_(e) {}
  ~RubberBand() { remove(); }
  RubberBand(const RubberBand&) = delete;
  RubberBand& operator=(const RubberBand&) = delete;

  // Replaces the band shown (if any) with what `paint` draws in `colour` inside `region`.
  void place(const Rect& region, const Painter& paint, int colour);
  // Takes the band off the screen and off the scratch page.
  void remove();
  bool shown() const { return shown_; }

 private:
  Editor& e_;
  bool shown_ = false;
  Rect region_;
};

}  // namespace pxldraw
