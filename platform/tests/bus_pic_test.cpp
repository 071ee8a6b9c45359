// Interrupt delivery through the 8259 model: masks, end of interrupt, disabled interrupts.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/machine.h"

namespace {

struct PicTest : ::testing::Test {
  pc::Config cfg = [] {
    pc::Config c;
    c.virtual_clock = true;
    return c;
  }();
  pc::Machine m{cfg};
  int calls = 0;
  void install(bool eoi) {
    m.bus().set_vector(0x0C, [this, eoi] {
      ++calls;
      if (eoi) m.bus().out(0x20, 0x20);
    });
  }
  // The device raises its line, the controller takes it at the next service point, and the
  // device lowers the line again once the handler has serviced it.
  void pulse() {
    m.bus().set_irq(4, true);
    m.service();
    m.bus().set_irq(4, false);
  }
};

TEST_F(PicTest, MaskedLineWaitsUntilUnmasked) {
  install(true);
  m.bus().set_irq(4, true);
  m.service();
  EXPECT_EQ(calls, 0);  // IRQ 4 is masked after start-up
  m.bus().out(0x21, m.bus().in(0x21) & ~0x10);
  EXPECT_EQ(calls, 1);
}

TEST_F(PicTest, DisabledInterruptsDeferTheHandler) {
  install(true);
  m.bus().out(0x21, m.bus().in(0x21) & ~0x10);
  m.bus().cli();
  m.bus().set_irq(4, true);
  m.service();
  EXPECT_EQ(calls, 0);
  m.bus().sti();
  m.service();
  EXPECT_EQ(calls, 1);
}

TEST_F(PicTest, NoEndOfInterruptBlocksTheNextOne) {
  install(false);
  m.bus().out(0x21, m.bus().in(0x21) & ~0x10);
  pulse();
  pulse();
  EXPECT_EQ(calls, 1);
  m.bus().out(0x20, 0x20);
  pulse();
  EXPECT_EQ(calls, 2);
}

TEST_F(PicTest, VectorTableShowsInstalledHandlers) {
  EXPECT_NE(m.bus().peekw(0, 0x0C * 4 + 2), 0);  // the BIOS default handler
  m.bus().set_vector(0x60, {});
  EXPECT_EQ(m.bus().peekw(0, 0x60 * 4 + 2), 0);
  EXPECT_FALSE(m.bus().vector_present(0x60));
}

TEST(DosMemory, AllocatesFreesAndReportsTheLargestBlock) {
  pc::Config c;
  pc::Machine m(c);
  uint32_t all = m.bus().dos_largest_free();
  uint16_t a = m.bus().dos_alloc(1024);
  ASSERT_NE(a, 0);
  uint16_t b = m.bus().dos_alloc(16);
  EXPECT_EQ(b, a + 1024);
  EXPECT_EQ(m.bus().dos_largest_free(), all - 1040);
  EXPECT_EQ(m.bus().dos_alloc(all), 0);  // more than is left
  EXPECT_TRUE(m.bus().dos_free(a));
  EXPECT_FALSE(m.bus().dos_free(a));
  EXPECT_EQ(m.bus().dos_alloc(512), a);  // the freed hole is reused
}

}  // namespace

namespace {

// A device on the I/O bus sees the full port address; the latest mapping of a port wins, and
// an unmapped port reads FFh again.
TEST(BusPorts, DevicesGetTheirPortsAndTheLatestMappingWins) {
  struct Recorder final : pc::PortDevice {
    std::vector<std::pair<uint16_t, int>> seen;  // port, value written or -1 for a read
    uint8_t in(uint16_t port) override {
      seen.emplace_back(port, -1);
      return uint8_t(port);
    }
    void out(uint16_t port, uint8_t value) override { seen.emplace_back(port, value); }
  } a, b;
  pc::Config c;
  c.virtual_clock = true;
  pc::Machine m(c);
  pc::Bus& bus = m.bus();
  bus.map_ports(0x300, 0x307, a);
  bus.map_ports(0x304, 0x305, b);
  EXPECT_EQ(bus.in(0x303), 0x03);
  EXPECT_EQ(bus.in(0x305), 0x05);
  bus.out(0x307, 0x42);
  bus.out(0x304, 0x17);
  EXPECT_EQ(a.seen, (std::vector<std::pair<uint16_t, int>>{{0x303, -1}, {0x307, 0x42}}));
  EXPECT_EQ(b.seen, (std::vector<std::pair<uint16_t, int>>{{0x305, -1}, {0x304, 0x17}}));
  bus.unmap_ports(0x300, 0x307);
  EXPECT_EQ(bus.in(0x303), 0xFF);
  bus.out(0x303, 1);
  EXPECT_EQ(a.seen.size(), 2u);
}

}  // namespace
