/*
 * Works out the checksum bit by bit, without a table; an empty block gives 0.
 */
#include "formats/xmodem_crc.h"

namespace formats {

uint16_t xmodem_crc(std::string_view data) {
  uint16_t v = 0;
  for (char c : data) {
    v = uint16_t(v ^ (uint16_t(uint8_t(c)) << 8));
    for (int i = 0; i < 8; ++i) v = uint16_t(v & 0x8000 ? (v << 1) ^ 0x1021 : v << 1);
  }
  return v;
}

}  // namespace formats
