// The pxldraw picture editor. It reads no command line and no settings of its own; the
// platform's settings come from the environment as for every program of the disk.
#include "platform/machine.h"
#include "pxldraw/editor/editor_core.h"

int main() {
  return pc::run([](pc::Machine& m) { return pxldraw::run_editor(m); });
}
