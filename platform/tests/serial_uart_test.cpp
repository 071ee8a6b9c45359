// The UART registers as a DOS program meets them: the BIOS list of ports, the probe, the
// divisor and the line rate it sets, overrun, loopback, interrupt gating and priorities.
#include <gtest/gtest.h>

#include <vector>

#include "serial_support.h"

namespace {

using serial_test::kCom1;
using serial_test::machine;
using serial_test::Port;
using serial_test::run_for;
using serial_test::run_until;

// The UART probe a terminal runs before it opens a port: the divisor latch must hold 30h
// while it is switched in, and the receive register must not show it once switched out.
bool probe(pc::Bus& b, uint16_t base) {
  b.cli();
  uint8_t lcr = b.in(base + 3);
  b.out(base + 3, uint8_t(lcr | 0x80));
  uint8_t saved = b.in(base);
  b.out(base, 0x30);
  bool ok = b.in(base) == 0x30;
  b.out(base + 3, lcr);
  if (ok) {
    b.in(base);
    if (b.in(base) == 0x30) ok = false;
  }
  b.out(base + 3, uint8_t(lcr | 0x80));
  b.out(base, saved);
  b.out(base + 3, lcr);
  b.sti();
  return ok;
}

uint16_t divisor(pc::Bus& b, uint16_t base) {
  uint8_t lcr = b.in(base + 3);
  b.out(base + 3, uint8_t(lcr | 0x80));
  uint16_t d = uint16_t(b.in(base) | (b.in(base + 1) << 8));
  b.out(base + 3, lcr);
  return d;
}

TEST(SerialUart, BiosListsPresentPortsAndTheProbeFindsOnlyThose) {
  auto m = machine({"modem", "none", "modem", "none"});
  pc::Bus& b = m->bus();
  EXPECT_EQ(b.peekw(0x40, 0), 0x3F8);
  EXPECT_EQ(b.peekw(0x40, 2), 0);
  EXPECT_EQ(b.peekw(0x40, 4), 0x3E8);
  EXPECT_EQ(b.peekw(0x40, 6), 0);

  uint16_t before = divisor(b, 0x3F8);
  EXPECT_TRUE(probe(b, 0x3F8));
  EXPECT_TRUE(probe(b, 0x3E8));
  EXPECT_FALSE(probe(b, 0x2F8));
  EXPECT_FALSE(probe(b, 0x2E8));
  EXPECT_EQ(divisor(b, 0x3F8), before);  // the probe puts the divisor back

  b.out(0x3F8 + 7, 0x5A);  // scratch register
  EXPECT_EQ(b.in(0x3F8 + 7), 0x5A);
  b.out(0x2F8 + 7, 0x5A);
  EXPECT_EQ(b.in(0x2F8 + 7), 0xFF);  // nothing answers at an absent port
}

TEST(SerialUart, DivisorSetsTheRateBytesArriveAt) {
  struct Case {
    uint32_t bps;
    uint16_t divisor;
  };
  for (Case c : {Case{1200, 96}, Case{2400, 48}, Case{9600, 12}}) {
    SCOPED_TRACE(c.bps);
    auto m = machine({"modem", "none", "none", "none"});
    Port p(*m);
    p.open(c.bps);
    EXPECT_EQ(divisor(m->bus(), kCom1), c.divisor);
    // The modem echoes and answers; time the arrival of the answer byte by byte.
    std::vector<double> times;
    p.send("AT\r");
    ASSERT_TRUE(run_until(*m, [&] {
      while (times.size() < p.bytes().size()) times.push_back(m->clock().now());
      return p.received().find("OK\r\n") != std::string::npos;
    }));
    ASSERT_GE(times.size(), 9u);
    double per_byte = 10.0 / c.bps;
    double span = times[8] - times[3];  // "\r\nOK\r\n": five gaps
    EXPECT_NEAR(span, 5 * per_byte, 0.0012);
  }
}

TEST(SerialUart, UnreadReceiveRegisterOverruns) {
  // Bytes keep coming while nobody reads: without an interrupt, or with interrupts disabled.
  for (bool use_interrupt : {false, true}) {
    SCOPED_TRACE(use_interrupt);
    auto m = machine({"modem", "none", "none", "none"});
    pc::Bus& b = m->bus();
    Port p(*m);
    p.open(9600, use_interrupt ? 0x0B : 0x03);
    if (!use_interrupt) b.out(kCom1 + 1, 0);
    if (use_interrupt) b.cli();
    p.send("AT\r");
    run_for(*m, 0.05);
    if (use_interrupt) {
      EXPECT_EQ(p.interrupts(), 0);
      b.sti();
      m->service();
      // The handler runs once, late, and finds only the last byte.
      EXPECT_EQ(p.received(), "\n");
      continue;
    }
    uint8_t lsr = b.in(kCom1 + 5);
    EXPECT_EQ(lsr & 0x03, 0x03);  // data ready, overrun
    EXPECT_EQ(b.in(kCom1), '\n');
    EXPECT_EQ(b.in(kCom1 + 5) & 0x03, 0);  // reading LSR cleared OE, reading RBR cleared DR
  }
}

TEST(SerialUart, LoopbackFeedsTheReceiverAndTheModemInputs) {
  auto m = machine({"modem", "none", "none", "none"});
  pc::Bus& b = m->bus();
  Port p(*m);
  p.open(9600);
  b.out(kCom1 + 4, 0x1F);            // loop with DTR, RTS, OUT1, OUT2
  b.in(kCom1 + 6);                   // clear the changes that entering loop mode made
  EXPECT_EQ(b.in(kCom1 + 6), 0xF0);  // DCD, RI, DSR, CTS follow OUT2, OUT1, DTR, RTS
  std::string got;
  for (char c : std::string("loop\xff")) {
    b.out(kCom1, uint8_t(c));
    while (!(b.in(kCom1 + 5) & 1)) {
    }
    EXPECT_EQ(b.in(kCom1 + 2) & 0x07, 0x04);  // identified inside the chip
    got += char(b.in(kCom1));
  }
  EXPECT_EQ(got, "loop\xff");
  EXPECT_EQ(p.interrupts(), 0);  // in loop mode the interrupt stays inside the chip

  b.out(kCom1 + 4, 0x10);
  EXPECT_EQ(b.in(kCom1 + 6), 0x0F);  // every input fell: three changes and the ring's end

  // The modem never saw those bytes: back on the line it has nothing to answer.
  b.out(kCom1 + 4, 0x0B);
  run_for(*m, 0.05);
  EXPECT_EQ(p.received(), "");
}

TEST(SerialUart, InterruptNeedsIerOut2AndTheControllerMask) {
  struct Case {
    const char* name;
    uint8_t ier, mcr;
    bool unmask;
    bool cli;
    bool runs;
  };
  const Case cases[] = {
      {"all enabled", 0x01, 0x0B, true, false, true},
      {"received-data interrupt off", 0x00, 0x0B, true, false, false},
      {"OUT2 off", 0x01, 0x03, true, false, false},
      {"masked at the controller", 0x01, 0x0B, false, false, false},
      {"interrupts disabled", 0x01, 0x0B, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = machine({"modem", "none", "none", "none"});
    pc::Bus& b = m->bus();
    Port p(*m);
    p.open(9600, c.mcr);
    b.out(kCom1 + 1, c.ier);
    if (!c.unmask) b.out(0x21, uint8_t(b.in(0x21) | 0x10));
    if (c.cli) b.cli();
    p.send("A");  // the modem echoes one byte
    run_for(*m, 0.02);
    EXPECT_EQ(p.interrupts() > 0, c.runs);
    if (c.cli) {
      b.sti();
      m->service();
      EXPECT_EQ(p.received(), "A");  // deferred, not lost
    }
  }
  // Closing restores the vector: the BIOS handler acknowledges, the program sees nothing.
  auto m = machine({"modem", "none", "none", "none"});
  Port p(*m);
  p.open(9600);
  p.close();
  m->bus().out(kCom1 + 1, 0x01);
  m->bus().out(kCom1 + 4, 0x0B);
  m->bus().out(0x21, uint8_t(m->bus().in(0x21) & ~0x10));
  p.send("A");
  run_for(*m, 0.02);
  EXPECT_EQ(p.interrupts(), 0);
}

TEST(SerialUart, InterruptIdentificationFollowsPriority) {
  auto m = machine({"modem", "none", "none", "none"});
  pc::Bus& b = m->bus();
  {
    Port p(*m);
    p.open(9600);
    p.send("AT&C0\r");  // carrier detect forced on: a modem status change
    ASSERT_TRUE(p.expect("OK\r\n"));
  }
  b.out(0x21, uint8_t(b.in(0x21) | 0x10));  // nobody services the interrupt
  b.out(kCom1 + 4, 0x0B);
  b.out(kCom1 + 1, 0x0F);
  for (char c : std::string("AT\r")) {
    while (!(b.in(kCom1 + 5) & 0x20)) {
    }
    b.out(kCom1, uint8_t(c));
  }
  run_for(*m, 0.05);
  EXPECT_EQ(b.in(kCom1 + 2), 0x06);  // line status: overrun
  b.in(kCom1 + 5);
  EXPECT_EQ(b.in(kCom1 + 2), 0x04);  // received data
  b.in(kCom1);
  EXPECT_EQ(b.in(kCom1 + 2), 0x02);         // transmitter empty, cleared by this read
  EXPECT_EQ(b.in(kCom1 + 2), 0x00);         // modem status
  EXPECT_EQ(b.in(kCom1 + 6) & 0x88, 0x88);  // carrier on, and its change
  EXPECT_EQ(b.in(kCom1 + 2), 0x01);
}

}  // namespace

// Without pacing a handler may take what waits in runs of one call each, mixed with its own
// register reads: every byte comes once and in order, none overruns, the UART ends up as the
// reads alone would leave it, and outside a handler no run is handed over.
TEST(SerialUart, ReceiveRunsMixedWithRegisterReadsKeepEveryByte) {
  std::string want;
  for (int i = 1; i <= 20000; ++i) want += std::to_string(i) + "\n";
  auto m = machine({"exec:seq 1 20000", "none", "none", "none"}, false);
  pc::Bus& b = m->bus();
  Port p(*m);
  p.open(115200);
  uint8_t buf[16];
  EXPECT_EQ(b.receive_run(kCom1 + 5, buf, sizeof buf), 0u);
  std::string got;
  size_t in_runs = 0;
  bool overrun = false;
  int k = 0;
  b.set_vector(0x0C, [&] {
    b.sti();
    if ((b.in(kCom1 + 2) & 7) == 4)
      for (;;) {
        size_t n = b.receive_run(kCom1 + 5, buf, size_t(1 + k++ % 16));
        got.append(reinterpret_cast<char*>(buf), n);
        in_runs += n;
        uint8_t lsr = b.in(kCom1 + 5);
        overrun = overrun || (lsr & 0x02);
        if (!(lsr & 0x01)) break;
        got += char(b.in(kCom1));
      }
    b.cli();
    b.out(0x20, 0x20);
  });
  ASSERT_TRUE(run_until(*m, [&] { return got.size() >= want.size(); }));
  EXPECT_TRUE(got == want) << got.size() << " bytes of " << want.size();
  EXPECT_FALSE(overrun);
  EXPECT_GT(in_runs, want.size() / 2);
  EXPECT_EQ(b.in(kCom1 + 5) & 0x01, 0);
  EXPECT_EQ(b.in(kCom1 + 2), 0x01);  // nothing left to identify
}

// Without pacing, a backlog held by a low RTS goes on at once when RTS rises while the
// received-data interrupt is ready to take it (a driver back under its low-water mark), but
// only one character time after a rise with interrupts disabled (a driver opening its port,
// about to clear the receiver). Either way every byte arrives once, in order.
TEST(SerialUart, UnpacedBacklogHeldByRtsGoesOnAtOnceForAReadyHandler) {
  std::string want;
  for (int i = 1; i <= 20000; ++i) want += std::to_string(i) + "\n";
  auto m = machine({"exec:seq 1 20000", "none", "none", "none"}, false);
  pc::Bus& b = m->bus();
  Port p(*m);
  p.open(9600, 0x09);  // RTS low: the output waits on the line
  run_for(*m, 0.2);
  EXPECT_EQ(p.received(), "");
  p.set_mcr(0x0B);  // the write's own service point hands the backlog over
  size_t got = p.received().size();
  EXPECT_GT(got, 0u);
  p.set_mcr(0x09);
  run_for(*m, 0.01);
  EXPECT_EQ(p.received().size(), got);  // held again
  b.cli();
  p.set_mcr(0x0B);
  EXPECT_EQ(b.in(kCom1 + 5) & 0x01, 0);  // not yet: the first byte is a character time away
  b.sti();
  ASSERT_TRUE(run_until(*m, [&] { return p.received().size() >= want.size(); }));
  EXPECT_TRUE(p.received() == want) << p.received().size() << " bytes of " << want.size();
}
