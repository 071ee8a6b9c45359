#pragma once
// The editor's core: start-up checks and screen, the idle loop, the dispatch of clicks on
// the tool bar and the palette, the one-shot commands UNDO, NEW and EXIT, and the end.
#include "pxldraw/editor/editor.h"

namespace pc {
class Machine;
}

namespace pxldraw {

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitNoGraphics = 1;
inline constexpr int kExitNoMouse = 2;

// The whole program: returns its exit status.
int run_editor(pc::Machine& m);

// Handles a click as the core does (tool bar, palette); a tool started from it runs until
// its own ending click, which is handled in turn.
void handle_click(Editor& e, Click c);
// The idle loop until EXIT.
void idle_loop(Editor& e);

void undo_command(Editor& e);
void new_command(Editor& e);
// Asks about an unsaved picture; true when the editor is to end.
bool exit_command(Editor& e);

}  // namespace pxldraw
