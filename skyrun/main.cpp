// The skyrun program: the start-up screens, the frame loop of the flight, the closing
// screens. Any run-time failure ends on the error screen, then the closing screens.
#include "platform/machine.h"
#include "platform/program.h"
#include "skyrun/flight/main_loop.h"
#include "skyrun/flight/panel.h"
#include "skyrun/flight/tour_hooks.h"
#include "skyrun/screens/screens.h"

namespace {

int skyrun_main(pc::Machine& m) {
  // Declared outside the try block so that the handlers can still use it. It is destroyed when the
  // function returns, after the closing screens, and its tour hooks are released with it.
  skyrun::Skyrun s(m);
  skyrun::install_tour_hooks(s);
  try {
    // A false result skips the flight without an error screen; control goes straight on to the
    // closing screens.
    if (skyrun::run_start_up(s)) {
      skyrun::draw_panel(s);
      skyrun::run_main_loop(s);
      m.text().set_text_mode(25);
    }
  } catch (const pc::RuntimeError& e) {
    skyrun::show_error_screen(s, e.code(), e.what());
  } catch (const skyrun::TerrainReadError& e) {
    skyrun::show_error_screen(s, pc::kDeviceIOError, e.what());
  } catch (const std::exception& e) {
    // Handlers are tried in order, so the general one stands last: placed first, it would take any
    // type derived from std::exception and report it as kIllegalFunctionCall.
    skyrun::show_error_screen(s, pc::kIllegalFunctionCall, e.what());
  }
  skyrun::show_closing_screens(m);
  // The exit value is 0 after an error screen too.
  return 0;
}

pc::ProgramInfo skyrun_info() {
  pc::ProgramInfo info;
  info.name = "skyrun";
  info.summary = "a red/cyan stereo 3-D flight over the Keldor region";
  info.about =
      "Watch the canned tour or fly yourself with the arrow keys over the terrain of Keldor,\n"
      "drawn in two overlaid images for red and cyan glasses; 8 9 6 3 2 1 4 7 choose the view,\n"
      "Space pauses at full detail with shadows, F10 quits.\n";
  info.files =
      "  The terrain (KELDORD.QD1, KELDORD.QD4), the shadow files KELDhhmm.SDW, the title\n"
      "  pictures EAGLE.BMP and CONTOUR.MPQ and the canned tour KELDOR.TUR are read from the\n"
      "  current folder, else from keldor-data beside the program (the build tree), else\n"
      "  from share/skyrun of its prefix (/usr/share/skyrun from the package). Recorded\n"
      "  flights (NAME.TUR) are kept in the current folder. Started from the desktop menu\n"
      "  it works in $XDG_DATA_HOME/velmora/skyrun (~/.local/share/velmora/skyrun).\n";
  return info;
}

}  // namespace

int main(int argc, char** argv) {
  // pc::run receives the description and the program body as a callback, so skyrun_main is not
  // called directly here.
  return pc::run(argc, argv, skyrun_info(), skyrun_main);
}
