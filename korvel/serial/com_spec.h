#pragma once
// The port specification text, "COM2:2400,N,8,1,RB16384": port, speed, parity, data bits,
// stop bits, then options (RBn sets the receive buffer size; any other option, the last one
// winning, selects the handshake).
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

struct ComSpec {
  int16_t port_number = 0;  // last character of the first token minus "0"
  int32_t speed = 0;        // bits per second
  char parity = 'N';        // upper-cased first character
  int16_t data_bits = 8;
  int16_t stop_bits = 1;
  int16_t buffer_size = 0;  // kept from the previous specification when there is no RB
  std::string options;      // the last non-RB option, kept from the previous when absent
};

// Parses `text` on top of `spec` (buffer size and options carry over). Returns 0, or 5 for an
// empty or incomplete specification or an RB option without a size; fields parsed before
// the fault are left in `spec`.
int parse_com_spec(std::string_view text, ComSpec& spec);

}  // namespace korvel
