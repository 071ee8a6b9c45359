#pragma once
// MOVE's arithmetic: the box and half sizes that stand for a command while it is dragged,
// and the command put at a new place.
#include <optional>

#include "pxldraw/editor/command_buffer.h"
#include "pxldraw/editor/tool_geometry.h"

namespace pxldraw {

struct MoveBox {
  Rect box;
  int hw = 0, hh = 0;  // half width and half height
};

// The box of a drawing command; nullopt for kinds that cannot be moved.
std::optional<MoveBox> move_box(const CommandRecord& r);

// The command moved so that its box's top-left corner comes to (px - hw, py - hh): centred
// kinds get (px, py) as their point, lines, rectangles and triangles are shifted whole.
CommandRecord moved_command(const CommandRecord& r, const MoveBox& b, int px, int py);

}  // namespace pxldraw
