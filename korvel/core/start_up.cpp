#include "korvel/core/start_up.h"

#include "korvel/core/error_handler.h"
#include "korvel/core/main_loop.h"
#include "korvel/core/port_output.h"
#include "korvel/core/quit.h"
#include "korvel/core/screen.h"
#include "korvel/core/settings_file.h"
#include "korvel/core/terminal.h"
#include "korvel/core/welcome_pages.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr int kErrorEndStatus = 1;

// The device a device error came from: the serial port is the terminal's only device.
std::string device_of(Terminal& t, int e) {
  switch (e) {
    case pc::kDeviceTimeout:
    case pc::kDeviceFault:
    case pc::kDeviceIOError:
    case pc::kDeviceUnavailable:
    case pc::kCommBufferOverflow:
      return std::string(port_device_name(t));
    default:
      return "";
  }
}
}  // namespace

void start_up(Terminal& t) {
  if (t.hooks.opening_pictures) t.hooks.opening_pictures(t);
  t.state = TerminalState{};
  select_text_screen(t);
  open_download_resume_file(t);
  remove_stale_settings_saves(t);
  read_settings(t);
  clear_screen(t);
}

void restart(Terminal& t) {
  t.serial.open(t.settings.com_spec);
  send_to_port(t, t.settings.modem_init + "\r");
  welcome_pages(t);
  clear_screen(t);
}

int run_terminal(Terminal& t) {
  enum class Stage { kStartUp, kRestart, kLoop } stage = Stage::kStartUp;
  for (;;) {
    try {
      if (stage == Stage::kStartUp) {
        start_up(t);
        stage = Stage::kRestart;
      }
      if (stage == Stage::kRestart) {
        restart(t);
        stage = Stage::kLoop;
      }
      for (;;) main_loop_turn(t);
    } catch (const EndProgram& end) {
      return end.status;
    } catch (const pc::RuntimeError& e) {
      // A handler resumes at a fixed point: the stage that failed starts again, or the next
      // main-loop turn.
      try {
        switch (main_error_handler(t, e.code(), device_of(t, e.code()))) {
          case Recovery::kResume:
            break;
          case Recovery::kRestart:
            stage = Stage::kRestart;
            break;
          case Recovery::kEnd:
            t.serial.close();
            return kErrorEndStatus;
        }
      } catch (const pc::RuntimeError&) {
        t.serial.close();  // an error inside the handler ends the program
        return kErrorEndStatus;
      }
    }
  }
}

}  // namespace korvel
