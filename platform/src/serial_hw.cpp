#include "platform/serial_hw.h"

#include "platform/machine.h"

namespace pc {

SerialHw::SerialHw(Machine& m, const std::array<std::string, 4>&) : m_(m) {
  for (int i = 0; i < 4; ++i) m_.bus().pokew(0x40, uint16_t(i * 2), 0);
}
SerialHw::~SerialHw() = default;

void SerialHw::catch_up() {}

}  // namespace pc
