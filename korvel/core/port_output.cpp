/*
 * Sends text through the serial port, either in one go or a character at a time, and turns a
 * transmit time-out into an exception. In send_paced that exception ends the loop, and the
 * remaining characters are not sent.
 */
#include "korvel/core/port_output.h"

#include "korvel/core/character_processor.h"
#include "korvel/core/terminal.h"
#include "platform/machine.h"

namespace korvel {

std::string_view port_device_name(Terminal& t) {
  std::string_view spec = t.settings.com_spec;
  size_t colon = spec.find(':');
  // "COM2:9600" gives "COM2"; without a colon the whole setting is the name.
  return spec.substr(0, colon == std::string_view::npos ? spec.size() : colon);
}

void send_to_port(Terminal& t, std::string_view text) {
  t.serial.send(text);
  if (t.serial.error_code() == pc::kDeviceTimeout)
    throw pc::RuntimeError(pc::kDeviceTimeout, std::string(port_device_name(t)));
}

void send_paced(Terminal& t, std::string_view text) {
  for (char c : text) {
    send_to_port(t, std::string_view(&c, 1));
    if (t.state.download_state == kDownloadIdle) receive_poll(t);
    t.m.clock().wait_ticks(2);
  }
}

}  // namespace korvel
