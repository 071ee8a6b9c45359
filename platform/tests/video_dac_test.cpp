// The VGA colour registers: the DAC through its ports, and the defaults every mode set
// brings back.
#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {

pc::Config config() {
  pc::Config c;
  c.sound = false;
  return c;
}

TEST(VideoDac, ModeSetReloadsTheDefaultColours) {
  struct Case {
    int from_mode, to_mode, index;
  } cases[] = {
      {0x12, 0x12, 1}, {0x12, 0x10, 6}, {0x10, 3, 14}, {3, 0x12, 15}, {0x10, 0x10, 0},
  };
  for (const Case& c : cases) {
    pc::Machine m{config()};
    pc::Video& v = m.video();
    v.set_mode(c.from_mode);
    uint8_t dac_index = v.palette(c.index);
    // Through the ports, as a program does: write index, then red, green, blue.
    m.bus().out(0x3C8, dac_index);
    for (uint8_t part : {uint8_t(63), uint8_t(0), uint8_t(63)}) m.bus().out(0x3C9, part);
    ASSERT_EQ(v.colour_rgb(c.index), 0xFF00FFu) << c.from_mode << " colour " << c.index;
    v.set_mode(c.to_mode);
    auto d = v.dac(v.palette(c.index));
    uint32_t want = pc::Video::ega_rgb(v.palette(c.index));
    EXPECT_EQ(v.colour_rgb(c.index), want) << c.from_mode << " -> " << c.to_mode;
    EXPECT_EQ(d[0], (want >> 16) * 63 / 255) << c.to_mode;
  }
}

}  // namespace
