#pragma once
// MOVE drags the last command of the buffer to another place; VIEW shows the picture as
// the terminal's 640x350 screen shows it, with its tones and waits, then a white flash.
#include "pxldraw/editor/editor.h"

namespace pxldraw {

void move_command(Editor& e);
void view_picture(Editor& e);

}  // namespace pxldraw
