#pragma once
// Drawing the picture: one command record into the drawing area, or the whole buffer.
#include <optional>

#include "pxldraw/editor/command_buffer.h"

namespace pc {
class Draw;
}

namespace pxldraw {

struct Editor;

// Draws one record clipped to the drawing area (640x350 at the top of the screen). Circles
// use `circle_aspect`, or the screen mode's own aspect when none is given (the view).
// Direct text, sound, wait, empty and header records draw nothing.
void draw_command(pc::Draw& d, const CommandRecord& r, std::optional<double> circle_aspect);
// draw_command in the editor, with the picture aspect.
void draw_command(Editor& e, const CommandRecord& r);
// Clears the drawing area to black and draws commands 1..count in order.
void redraw_picture(Editor& e);

}  // namespace pxldraw
