// The skyrun program: the start-up screens, the frame loop of the flight, the closing
// screens. Any run-time failure ends on the error screen, then the closing screens.
#include "main_loop.h"
#include "panel.h"
#include "platform/machine.h"
#include "screens.h"

namespace {

int skyrun_main(pc::Machine& m) {
  skyrun::Skyrun s(m);
  try {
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
    skyrun::show_error_screen(s, pc::kIllegalFunctionCall, e.what());
  }
  skyrun::show_closing_screens(m);
  return 0;
}

}  // namespace

int main() {
  return pc::run(skyrun_main);
}
