#pragma once
// The 16-bit CRC of an Xmodem block (polynomial 1021h, starting at 0, high bit first), as
// the terminal's upload sends it and the demo service's receiver checks it.
#include <cstdint>
#include <string_view>

namespace formats {

uint16_t xmodem_crc(std::string_view data);

}  // namespace formats
