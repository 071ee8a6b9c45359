/*
 * Turns a run-time error into the caller's next move: go on, open the port again or end.
 * main_error_handler sorts by error number and leaves a device timeout to port_recovery, which
 * moves the port digit in the settings one on and counts the tries in the state.
 */
#include "korvel/core/error_handler.h"

#include <string>

#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

namespace {
constexpr size_t kPortDigit = 3;  // "COMn": the fourth character
constexpr double kMessageSeconds = 5;

void line(Terminal& t, std::string_view text) {
  t.m.text().print(std::string(text) + "\r\n");
}
}  // namespace

char next_port_digit(char d) {
  switch (d) {
    case '1':
      return '2';
    case '2':
      return '3';
    case '3':
      return '4';
    default:
      return '1';
  }
}

Recovery port_recovery(Terminal& t) {
  t.serial.close();
  std::string& com = t.settings.com_spec;
  line(t, "I/O Port not responding - configured as " + com);
  line(t, "Check your modem for power ON and proper cable connection.");
  line(t, "You may need to change the setup file (KORVEL.SET) using");
  line(t, "your system text editor to a different communications");
  line(t, "port. This program works with comm ports 1 through 4.");
  // Without a digit to read, '4' stands in, so port 1 is announced; the specification itself is
  // then left as it is.
  char next = next_port_digit(com.size() > kPortDigit ? com[kPortDigit] : '4');
  line(t, "");
  line(t, std::string("Trying port ") + next);
  if (com.size() > kPortDigit) com[kPortDigit] = next;  // in memory only
  t.m.clock().sleep(kMessageSeconds);
  ++t.state.port_retry_count;
  // Counted from 0, twelve calls ask for a restart, three rounds of the four ports, and the
  // thirteenth gives up.
  if (t.state.port_retry_count <= kMaxPortRetries) return Recovery::kRestart;
  line(t, "Unable to find a useable comm port");
  t.m.clock().sleep(kMessageSeconds);
  return Recovery::kEnd;
}

Recovery main_error_handler(Terminal& t, int e, std::string_view device) {
  // Handled before the screen is touched, because the terminal goes on with what it shows.
  if (e == pc::kCommBufferOverflow) {
    t.serial.flush();
    return Recovery::kResume;
  }
  pc::TextScreen& screen = t.m.text();
  // Set together with the real mode, so that the state agrees with the screen after a restart.
  t.state.screen_mode = kTextScreen;
  screen.set_text_mode(t.state.screen_rows);  // also clears it
  screen.set_colour(20, 7);
  t.m.sound().beep();
  line(t, "");
  line(t, "Error number " + std::to_string(e));
  line(t, "Error device " + std::string(device));
  line(t, "");
  screen.set_colour(4, 7);
  if (e == pc::kDeviceTimeout) {
    if (port_recovery(t) == Recovery::kRestart) return Recovery::kRestart;
    return Recovery::kEnd;
  }
  if (e == pc::kDeviceIOError) {
    line(t, "");
    line(t, "Modem not responding");
    line(t, "");
  }
  t.m.clock().sleep(kMessageSeconds);
  return Recovery::kEnd;
}

}  // namespace korvel
