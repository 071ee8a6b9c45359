#include "korvel/transfer/upload.h"

#include <string>

#include "korvel/core/port_output.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/transfer/status_window.h"
#include "korvel/transfer/transfer_module.h"
#include "korvel/transfer/xmodem.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr int kClicks = 5;
constexpr double kResultSeconds = 3;

// The serial port and the pop-up window as the sender's line.
struct PortLine : XmodemLine {
  Terminal& t;
  StatusWindow& window;
  PortLine(Terminal& terminal, StatusWindow& w) : t(terminal), window(w) {}
  void send(std::string_view bytes) override { send_to_port(t, bytes); }
  int read_byte() override {
    if (t.serial.count() <= 0) {
      // The keyboard is not read during a transfer, so the line is serviced here: the
      // receive interrupt runs at service points only.
      t.m.service();
      t.m.poll_idle();
      return -1;
    }
    std::string one = t.serial.read(1);
    return one.empty() ? -1 : uint8_t(one[0]);
  }
  void flush() override { t.serial.flush(); }
  uint32_t ticks() override { return t.m.clock().ticks(); }
  void status(std::string_view text) override { status_window(t.m, window, text); }
};
}  // namespace

void xmodem_upload(Terminal& t, TransferModule& tm) {
  pc::TextScreen& screen = t.m.text();
  select_text_screen(t);
  screen.set_colour(15, 1);
  screen.clear();
  click(t);
  std::string name;
  for (;;) {
    screen.print("\r\n");
    name = t.m.keyboard().input_line("Name of file to upload (using Xmodem)? ");
    if (name.empty()) {
      redraw_screen(t);
      return;
    }
    try {
      t.m.files().open_input(name).close();
      break;
    } catch (const pc::RuntimeError&) {
      screen.print("\x07\r\nFile not found\r\n");
    }
  }
  screen.print("\r\nSending file " + name + " using Xmodem protocol\r\n\r\n");
  PortLine line(t, tm.window);
  int16_t result = kDosFileError;
  try {
    result = xmodem_send(t.m.files(), line, name);
  } catch (...) {
    // A port that stops taking bytes goes to the main error handler; the window must not
    // stay marked open over the screen that handler draws.
    if (tm.window.open_flag != kFalse) status_window(t.m, tm.window, "");
    throw;
  }
  for (int i = 0; i < kClicks; ++i) {
    click(t);
    t.m.clock().sleep(1);
  }
  screen.print(std::string(xmodem_result_text(result)) + "\r\n\r\n");
  t.m.clock().sleep(kResultSeconds);
  redraw_screen(t);
}

}  // namespace korvel
