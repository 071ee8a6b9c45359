// The serial driver against a fake UART on the bus: opening, interrupts into the ring
// buffer, reading, overflow, handshakes, time-out and closing.
#include "korvel/serial/serial_driver.h"

#include <gtest/gtest.h>

#include "fake_uart.h"
#include "platform/machine.h"

namespace korvel {
namespace {

pc::Config quiet_machine() {
  pc::Config c = pc::Config::quiet();
  c.mouse = true;  // the driver's tests ran with the mouse driver present
  return c;
}

struct KorvelDriver : ::testing::Test {
  pc::Machine m{quiet_machine()};
  testing::FakeUart com2{m, 0x2F8, 3, 1};
  SerialDriver d{m};
};

TEST_F(KorvelDriver, OpensCom2AsSpecified) {
  m.bus().out(0x21, 0xB8 | 0x08);  // IRQ 3 masked before the open
  d.open("COM2:2400,N,8,1,RB16384");
  ASSERT_EQ(d.error_code(), 0);
  const PortBlock& p = d.port_block(1);
  EXPECT_EQ(p.open_flag, kTrue);
  EXPECT_EQ(p.interrupt_vector, 0x0B);
  EXPECT_EQ(p.buffer_size, 16384);
  EXPECT_EQ(p.high_water, 16320);
  EXPECT_EQ(p.low_water, 32);
  EXPECT_EQ(p.handshake_mode, 0);
  EXPECT_EQ(com2.dll, 48);
  EXPECT_EQ(com2.dlm, 0);
  EXPECT_EQ(com2.lcr, 0x03);  // 8 data bits, no parity, one stop bit, latch off
  EXPECT_EQ(com2.mcr, 0x0B);
  EXPECT_EQ(com2.ier, 0x01);
  EXPECT_EQ(m.bus().pic_mask(0) & 0x08, 0);
  d.close();
  EXPECT_EQ(com2.mcr, 0);  // DTR back off: the modem hangs up
  EXPECT_EQ(com2.ier, 0);
  EXPECT_NE(m.bus().pic_mask(0) & 0x08, 0);
}

TEST_F(KorvelDriver, OpenFailuresRecordTheirCodes) {
  struct Case {
    const char* spec;
    int16_t code;
  } cases[] = {
      {"", 5},
      {"COM5:2400,N,8,1", 5},
      {"COM2:2400,M,8,1", 5},
      {"COM2:2400,N,9,1", 5},
      {"COM2:2400,N,8,3", 5},
      {"COM1:2400,N,8,1", 54},  // no base address
      {"COM3:2400,N,8,1", 54},  // default base, but no UART answers there
  };
  for (const Case& c : cases) {
    d.open(c.spec);
    EXPECT_EQ(d.error_code(), c.code) << c.spec;
    EXPECT_FALSE(d.is_open()) << c.spec;
  }
  // Speeds that give no divisor from 1 to 65535.
  for (const char* port : {"COM2:fast,N,8,1", "COM2:230400,N,8,1", "COM2:1000000000,N,8,1",
                           "COM2:1,N,8,1", "COM2:-2400,N,8,1"}) {
    d.open(port);
    EXPECT_EQ(d.error_code(), 5) << port;
    EXPECT_FALSE(d.is_open()) << port;
  }
  EXPECT_EQ(m.bus().dos_largest_free(), 0xA000u - 0x1800u);  // the buffer was given back
  d.open("COM2:2400,N,8,1");
  EXPECT_EQ(d.error_code(), 0);
  d.open("COM2:2400,N,8,1");
  EXPECT_EQ(d.error_code(), 52);
}

TEST_F(KorvelDriver, Com1VectorFollowsItsBaseAddress) {
  testing::FakeUart com1(m, 0x3F8, 4, 0);
  d.open("COM1:9600,N,8,1");
  EXPECT_EQ(d.port_block(1).interrupt_vector, 0x0C);
  EXPECT_EQ(com1.dll, 12);
  d.close();
  m.bus().pokew(0x40, 0, 0x2F8);
  d.open("COM1:9600,N,8,1");
  EXPECT_EQ(d.port_block(1).interrupt_vector, 0x0B);
}

TEST_F(KorvelDriver, BufferSizeDefaultsAndCarriesOver) {
  d.open("COM2:2400,N,8,1");
  EXPECT_EQ(d.port_block(1).buffer_size, 128);
  d.close();
  d.open("COM2:2400,N,8,1,RB1024");
  d.close();
  d.open("COM2:2400,N,8,1");
  EXPECT_EQ(d.port_block(1).buffer_size, 1024);
}

TEST_F(KorvelDriver, ReceivesByInterruptAndReadsAcrossTheRingEnd) {
  d.open("COM2:2400,N,8,1");
  EXPECT_EQ(d.empty(), -1);
  EXPECT_EQ(d.read(10), "");
  EXPECT_EQ(d.error_code(), 62);
  com2.arrive("0123456789");
  EXPECT_EQ(d.count(), 10);
  EXPECT_EQ(d.empty(), 0);
  EXPECT_EQ(d.read(100), "0123456789");
  EXPECT_EQ(d.error_code(), 0);
  // Fill past the end of the 128-byte ring and read it back in order.
  std::string data;
  for (int i = 0; i < 125; ++i) data.push_back(char('A' + i % 26));
  com2.arrive(data);
  EXPECT_EQ(d.read(0), "");
  EXPECT_EQ(d.read(5), data.substr(0, 5));
  EXPECT_EQ(d.read(32767), data.substr(5));
  EXPECT_EQ(d.port_block(1).read_index, (10 + 125) % 128);
}

TEST_F(KorvelDriver, OverflowLosesOnlyTheNewBytes) {
  d.open("COM2:2400,N,8,1");
  std::string data(128, 'x');
  com2.arrive(data);
  com2.arrive("LOST");
  EXPECT_EQ(d.port_block(1).overflow_flag, -1);
  EXPECT_EQ(d.read(200), data);
  com2.arrive("ok");
  d.flush();
  EXPECT_EQ(d.port_block(1).overflow_flag, 0);
  EXPECT_EQ(d.count(), 0);
}

TEST_F(KorvelDriver, HardwareHandshakeDropsAndRaisesRts) {
  d.open("COM2:2400,N,8,1,RB256,CS");
  ASSERT_EQ(d.port_block(1).handshake_mode, 1);
  com2.arrive(std::string(192, 'a'));
  EXPECT_NE(com2.mcr & 0x02, 0);
  com2.arrive("b");  // above the mark of 256 - 64
  EXPECT_EQ(com2.mcr & 0x02, 0);
  EXPECT_EQ(d.port_block(1).receive_throttled, -1);
  d.read(100);  // 93 left: still above the low mark
  EXPECT_EQ(com2.mcr & 0x02, 0);
  d.read(70);
  EXPECT_NE(com2.mcr & 0x02, 0);
  EXPECT_EQ(d.port_block(1).receive_throttled, 0);
}

// The terminal holds for seconds at a time (PXL waits and tones) while a far end sends at
// 115200 bit/s, more than the ring holds in each hold. Without a handshake in the port
// setting, and with either handshake, RTS stops the line at the high-water mark and
// every byte arrives in order; also without pacing, where the handler takes what waits in
// large pieces: the line stops at the same byte.
TEST(KorvelDriverLine, HoldsLongerThanTheRingLoseNothingAtAnyHandshake) {
  std::string want;
  for (int i = 1; i <= 30000; ++i) want += std::to_string(i) + "\n";
  for (bool pacing : {true, false})
    for (const char* options : {"", ",CS", ",XON"}) {
      SCOPED_TRACE(std::string(options) + (pacing ? " paced" : " unpaced"));
      pc::Config c = quiet_machine();
      c.com[0] = "exec:seq 1 30000";
      c.pacing = pacing;
      pc::Machine m(c);
      SerialDriver d(m);
      d.open(std::string("COM1:115200,N,8,1,RB16384") + options);
      ASSERT_EQ(d.error_code(), 0);
      std::string got;
      for (int hold = 0; hold < 40 && got.size() < want.size(); ++hold) {
        m.clock().sleep(2);  // 23040 bytes' worth of line time
        // The first hold fills the ring to one byte past the high-water mark, not a byte more.
        if (hold == 0) {
          EXPECT_EQ(d.count(), 16384 - 64 + 1);
        }
        got += d.read(d.count());
        ASSERT_EQ(d.port_block(1).overflow_flag, 0) << "after " << got.size() << " bytes";
      }
      size_t same = 0;
      while (same < got.size() && same < want.size() && got[same] == want[same]) ++same;
      EXPECT_TRUE(got == want) << got.size() << " bytes of " << want.size() << ", the first "
                               << same << " right";
    }
}

TEST_F(KorvelDriver, OverrunInTheUartCountsAsOverflow) {
  d.open("COM2:2400,N,8,1");
  com2.overrun = true;
  com2.arrive("x");
  EXPECT_EQ(d.read(5), "x");
  EXPECT_EQ(d.take_overflow(), -1);
  EXPECT_EQ(d.take_overflow(), 0);  // reported once
}

TEST_F(KorvelDriver, XonXoffThrottlesTheSenderAndPausesTransmission) {
  d.open("COM2:2400,N,8,1,RB256,XON");
  ASSERT_EQ(d.port_block(1).handshake_mode, 2);
  com2.arrive(std::string(193, 'a'));
  EXPECT_EQ(com2.tx, "\x13");  // XOFF
  d.read(193);
  EXPECT_EQ(com2.tx, "\x13\x11");  // XON once drained
  com2.tx.clear();

  com2.arrive("\x13");  // the far end says stop
  EXPECT_EQ(d.count(), 0);
  EXPECT_EQ(d.port_block(1).transmit_paused, -1);
  double before = m.clock().now();
  d.send("hi");
  EXPECT_EQ(d.error_code(), 24);
  EXPECT_EQ(com2.tx, "");
  EXPECT_GE(m.clock().now() - before, 90 / 18.3);
  EXPECT_EQ(d.transmit_position(), 1);
  com2.arrive("\x11");
  EXPECT_EQ(d.port_block(1).transmit_paused, 0);
  d.send("hi");
  EXPECT_EQ(com2.tx, "hi");
  com2.arrive("\x11");  // XON when not paused is an ordinary byte
  EXPECT_EQ(d.read(5), "\x11");
}

TEST_F(KorvelDriver, TimedOutSendResumesWhereItStopped) {
  d.open("COM2:2400,N,8,1");
  d.send("AB");
  EXPECT_EQ(com2.tx, "AB");
  com2.transmitter_ready = false;
  d.send("CD");
  EXPECT_EQ(d.error_code(), 24);
  com2.transmitter_ready = true;
  d.send("CD");
  EXPECT_EQ(com2.tx, "ABCD");
  EXPECT_EQ(d.error_code(), 0);
}

// A text cut off by a time-out is not carried over to another port: after the port has
// been closed and another opened (the error handler's port recovery), the next text goes
// out whole.
TEST_F(KorvelDriver, AnotherOpenStartsTheNextTextFromItsFirstCharacter) {
  testing::FakeUart com3{m, 0x3E8, 4, 3};
  d.open("COM2:2400,N,8,1");
  com2.transmit_room = 3;
  d.send("ATV1E1\r");
  EXPECT_EQ(d.error_code(), 24);
  EXPECT_EQ(com2.tx, "ATV");
  d.close();
  d.open("COM3:2400,N,8,1");
  ASSERT_EQ(d.error_code(), 0);
  d.send("ATZ\r");
  EXPECT_EQ(com3.tx, "ATZ\r");
  EXPECT_EQ(d.transmit_position(), 1);
}

TEST_F(KorvelDriver, CarrierAndClosedPortQueries) {
  EXPECT_EQ(d.carrier(), 0);
  EXPECT_EQ(d.error_code(), 52);
  EXPECT_EQ(d.empty(), -1);
  EXPECT_EQ(d.count(), 0);
  d.send("x");
  EXPECT_EQ(d.error_code(), 52);
  d.close();
  EXPECT_EQ(d.error_code(), 0);
  d.open("COM2:2400,N,8,1");
  EXPECT_EQ(d.carrier(), 0);
  com2.msr |= 0x80;
  EXPECT_EQ(d.carrier(), -1);
}

TEST_F(KorvelDriver, ClosingRestoresTheVectorAndExitClosesThePort) {
  d.open("COM2:2400,N,8,1");
  d.close();
  EXPECT_TRUE(m.bus().vector_present(0x0B));
  d.open("COM2:2400,N,8,1");
  m.run_exit_routines();
  EXPECT_FALSE(d.is_open());
  EXPECT_EQ(com2.mcr, 0);
  EXPECT_EQ(m.bus().dos_largest_free(), 0xA000u - 0x1800u);
}

TEST_F(KorvelDriver, SelectSlotChecksItsRange) {
  d.select_slot(5);
  EXPECT_EQ(d.error_code(), 5);
  EXPECT_EQ(d.current_slot(), 1);
  d.select_slot(2);
  EXPECT_EQ(d.current_slot(), 2);
}

}  // namespace
}  // namespace korvel
