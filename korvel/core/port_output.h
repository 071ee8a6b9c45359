#pragma once
// Sending through the serial port. A transmit time-out is raised as device time-out (24),
// so that the main error handler's port recovery tries the next port.
#include <string_view>

namespace korvel {

struct Terminal;

// The text as it stands, as fast as the line takes it.
void send_to_port(Terminal& t, std::string_view text);
// One character at a time; after each, a receive poll while no background download runs,
// then a wait of two clock ticks, so the service keeps up and incoming text still shows.
void send_paced(Terminal& t, std::string_view text);
// The name of the port in `com_spec` for error reports ("COM2").
std::string_view port_device_name(Terminal& t);

}  // namespace korvel
