// Interrupt delivery through the 8259 model: masks, end of interrupt, disabled interrupts.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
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

// A handler left by an exception (before its end-of-interrupt) leaves interrupts enabled
// and delivery working: the next request on the same line runs it again.
TEST_F(PicTest, AHandlerThatThrowsLeavesDeliveryOn) {
  m.bus().set_vector(0x0C, [this] {
    if (++calls == 1) throw std::runtime_error("handler failed");
    m.bus().out(0x20, 0x20);
  });
  m.bus().out(0x21, m.bus().in(0x21) & ~0x10);
  EXPECT_THROW(pulse(), std::runtime_error);
  m.bus().set_irq(4, false);
  EXPECT_TRUE(m.bus().interrupts_enabled());
  pulse();
  EXPECT_EQ(calls, 2);
}

// The AT's priorities: IRQ 8-15 come in on the cascade (IRQ 2), so they rank above IRQ 3-7.
TEST(PicPriority, SlaveLinesRankAtTheCascade) {
  pc::Config c;
  c.virtual_clock = true;
  pc::Machine m(c);
  pc::Bus& bus = m.bus();
  std::vector<int> order;
  bool eoi = true;
  auto vector_of = [](int irq) { return irq < 8 ? 8 + irq : 0x70 + irq - 8; };
  for (int irq : {3, 4, 9})
    bus.set_vector(vector_of(irq), [&, irq] {
      order.push_back(irq);
      if (!eoi) return;
      if (irq >= 8) bus.out(0xA0, 0x20);
      bus.out(0x20, 0x20);
    });
  bus.out(0x21, bus.in(0x21) & ~0x18);  // IRQ 3 and 4
  bus.out(0xA1, bus.in(0xA1) & ~0x02);  // IRQ 9

  // Requested together, they run highest priority first.
  bus.cli();
  for (int irq : {4, 9, 3}) bus.set_irq(irq, true);
  bus.sti();
  m.service();
  EXPECT_EQ(order, (std::vector<int>{9, 3, 4}));
  for (int irq : {3, 4, 9}) bus.set_irq(irq, false);

  // While one is in service (no end-of-interrupt yet), only a higher one gets through.
  struct Case {
    int first, second;
    bool delivered;
  };
  for (Case k : {Case{4, 9, true}, Case{3, 9, true}, Case{9, 3, false}, Case{9, 4, false}}) {
    order.clear();
    eoi = false;
    bus.set_irq(k.first, true);
    m.service();
    bus.set_irq(k.second, true);
    m.service();
    EXPECT_EQ(order.size(), k.delivered ? 2u : 1u) << k.first << " then " << k.second;
    bus.set_irq(k.first, false);
    bus.set_irq(k.second, false);
    // Back to nothing in service: end both chips' interrupts.
    for (int i = 0; i < 2; ++i) {
      bus.out(0xA0, 0x20);
      bus.out(0x20, 0x20);
    }
    eoi = true;
  }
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
  pc::Bus::Mapping ma = bus.map_ports(0x300, 0x307, a);
  pc::Bus::Mapping mb = bus.map_ports(0x304, 0x305, b);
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

// A mapping gives back, when it goes, what of its range is still its own; a mapping of
// functions takes them with it.
TEST(BusPorts, AMappingGivesBackItsOwnPortsWhenItGoes) {
  pc::Config c;
  c.virtual_clock = true;
  pc::Machine m(c);
  pc::Bus& bus = m.bus();
  auto alive = std::make_shared<int>(0);
  auto reads = [&](uint8_t value) { return [alive, value](uint16_t) { return value; }; };
  pc::Bus::Mapping a = bus.map_ports(0x300, 0x307, reads(0xA), nullptr);
  pc::Bus::Mapping b = bus.map_ports(0x304, 0x305, reads(0xB), [alive](uint16_t, uint8_t) {});
  pc::Bus::Mapping moved = std::move(a);  // the claim goes with it
  EXPECT_FALSE(a);
  a.reset();
  EXPECT_EQ(bus.in(0x300), 0x0A);
  moved.reset();
  EXPECT_EQ(bus.in(0x300), 0xFF);
  EXPECT_EQ(bus.in(0x304), 0x0B);  // the later mapping keeps its ports
  { pc::Bus::Mapping gone = std::move(b); }
  EXPECT_EQ(bus.in(0x304), 0xFF);
  EXPECT_EQ(alive.use_count(), 1);  // no copy of the functions is left on the bus
}

// Memory ranges: the latest mapping of an address wins, unmap_memory gives back part of a
// range and keeps the rest, and a mapping that goes takes every piece of its range.
TEST(BusMemory, MappingsUnmappingAndTheirEnd) {
  pc::Config c;
  c.virtual_clock = true;
  pc::Machine m(c);
  pc::Bus& bus = m.bus();
  auto reads = [](uint8_t v) { return [v](uint32_t) { return v; }; };
  std::vector<uint32_t> written;
  pc::Bus::Mapping low = bus.map_memory(0xC0000, 0xC00FF, reads(1),
                                        [&](uint32_t a, uint8_t) { written.push_back(a); });
  pc::Bus::Mapping high = bus.map_memory(0xC0080, 0xC008F, reads(2), nullptr);
  EXPECT_EQ(bus.peek(0xC000, 0x7F), 1);
  EXPECT_EQ(bus.peek(0xC000, 0x80), 2);
  bus.poke(0xC000, 0x85, 9);  // the later mapping takes no writes
  bus.unmap_memory(0xC0010, 0xC001F);
  EXPECT_EQ(bus.peek(0xC000, 0x0F), 1);
  EXPECT_EQ(bus.peek(0xC000, 0x10), 0xFF);
  EXPECT_EQ(bus.peek(0xC000, 0x1F), 0xFF);
  EXPECT_EQ(bus.peek(0xC000, 0x20), 1);
  bus.poke(0xC000, 0x15, 9);
  bus.poke(0xC000, 0x25, 9);
  EXPECT_EQ(written, std::vector<uint32_t>{0xC0025});
  high.reset();
  EXPECT_EQ(bus.peek(0xC000, 0x80), 1);
  low.reset();
  for (uint16_t off : {0x00, 0x20, 0xFF}) EXPECT_EQ(bus.peek(0xC000, off), 0xFF) << off;
}

}  // namespace
