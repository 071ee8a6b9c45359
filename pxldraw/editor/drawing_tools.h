#pragma once
// The drawing tools: the interactive ones (pixel, line, thick line, fill, ellipse, circle,
// triangle, rectangle), which take shape after shape until a press below the drawing area,
// and the one-shot commands text placement, sound and wait.
#include "pxldraw/editor/editor.h"

namespace pxldraw {

// Waits for a press of either button (the left one is looked at first), keeping the pointer
// shape in step with its row.
Click wait_press(Editor& e);

// Appends a command; on a full buffer shows the alert and returns false.
bool store(Editor& e, const CommandRecord& r);

// Starts an interactive tool and runs it until a press at y >= 350, which it returns.
Click run_drawing_tool(Editor& e, Tool t);

void text_placement(Editor& e);
void sound_command(Editor& e);
void wait_command(Editor& e);

}  // namespace pxldraw
