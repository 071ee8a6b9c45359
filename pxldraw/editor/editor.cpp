/*
 * Binds the editor to its machine and fetches the drawing surface on each call.
 */
#include "pxldraw/editor/editor.h"

#include "platform/machine.h"

namespace pxldraw {

Editor::Editor(pc::Machine& machine) : m(machine), mouse(machine) {}

pc::Draw& Editor::draw() {
  return m.graphics().draw();
}

}  // namespace pxldraw
