// The pxldraw picture editor. It reads no command line and no settings of its own; the
// platform's settings come from the environment as for every program of the disk.
#include "platform/machine.h"
#include "platform/program.h"
#include "pxldraw/editor/editor_core.h"

namespace {

pc::ProgramInfo pxldraw_info() {
  pc::ProgramInfo info;
  info.name = "pxldraw";
  info.summary = "the mouse-driven PXL picture editor";
  info.about =
      "Draws lines, thick lines, rectangles, triangles, circles, ellipses, fills, points,\n"
      "text, tones and waits with the mouse on a 640x350 drawing area, and saves the picture\n"
      "as a PXL file that korvel shows and sends. korvel starts it on ALT-G.\n";
  info.files =
      "  Pictures are saved and loaded in the current folder: NAME.PXL (the command\n"
      "  language as text) and NAME.PXR (raw records). Started from the desktop menu it\n"
      "  works in $XDG_DATA_HOME/velmora/pxldraw (~/.local/share/velmora/pxldraw).\n";
  return info;
}

}  // namespace

int main(int argc, char** argv) {
  return pc::run(argc, argv, pxldraw_info(), [](pc::Machine& m) { return pxldraw::run_editor(m); });
}
