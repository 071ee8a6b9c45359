// A mebibyte at 115200 bit/s into a program that draws while its interrupt handler fills a
// ring buffer at the platform's service points: nothing lost, nothing out of order, and the
// line keeps its rate (on the virtual clock, so the run takes seconds, not minutes).
#include <gtest/gtest.h>

#include <array>
#include <chrono>

#include "serial_support.h"

namespace {

using serial_test::kCom1;

// The far end's stream: a generator the receiver can replay to check every byte.
struct Pattern {
  uint32_t state = 12345;
  uint8_t next() {
    state = state * 1103515245u + 12345u;
    return uint8_t(state >> 16);
  }
};

TEST(SerialStress, MebibyteAt115200WhileDrawing) {
  constexpr size_t kTotal = 1 << 20;
  serial_test::Peer peer([](int fd) {
    Pattern gen;
    std::string chunk(8192, '\0');
    for (size_t sent = 0; sent < kTotal; sent += chunk.size()) {
      for (char& c : chunk) c = char(gen.next());
      serial_test::write_all(fd, chunk);
    }
    serial_test::wait_closed(fd, 60000);
  });
  auto m = serial_test::machine({"tcp:" + peer.addr(), "none", "none", "none"});
  pc::Bus& b = m->bus();

  // The program's driver: a 16 KiB ring that the handler fills and the main loop empties.
  std::array<uint8_t, 16384> ring{};
  size_t head = 0, tail = 0, count = 0;
  bool overflow = false, overrun = false;
  b.set_vector(0x0C, [&] {
    b.sti();
    if ((b.in(kCom1 + 2) & 7) == 4) {
      for (uint8_t lsr; (lsr = b.in(kCom1 + 5)) & 1;) {
        if (lsr & 2) overrun = true;
        uint8_t v = b.in(kCom1);
        if (count == ring.size()) {
          overflow = true;
          continue;
        }
        ring[head] = v;
        head = (head + 1) % ring.size();
        ++count;
      }
    }
    b.cli();
    b.out(0x20, 0x20);
  });
  b.out(kCom1 + 3, 0x83);
  b.out(kCom1, 1);  // 115200 bit/s
  b.out(kCom1 + 1, 0);
  b.out(kCom1 + 3, 0x03);
  b.out(kCom1 + 4, 0x0B);
  b.out(0x21, uint8_t(b.in(0x21) & ~0x10));
  b.out(kCom1 + 1, 0x01);

  pc::VideoRegs r;
  r.ax = 0x0012;
  m->graphics().int10(r);

  Pattern expect;
  size_t got = 0, mismatches = 0;
  int x = 0;
  double start = m->clock().now();
  auto real_end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (got < kTotal && std::chrono::steady_clock::now() < real_end) {
    for (int i = 0; i < 8; ++i, ++x) {  // draw a little
      pc::VideoRegs px;
      px.ax = uint16_t(0x0C00 | (x & 15));
      px.cx = uint16_t(x % 640);
      px.dx = uint16_t((x / 640) % 480);
      m->graphics().int10(px);
    }
    m->keyboard().key_waiting();
    b.cli();
    size_t n = count;
    b.sti();
    for (size_t i = 0; i < n; ++i) {
      if (ring[tail] != expect.next()) ++mismatches;
      tail = (tail + 1) % ring.size();
    }
    b.cli();
    count -= n;
    b.sti();
    got += n;
    m->idle(0.002);  // the rest of the turn's work
  }
  double elapsed = m->clock().now() - start;
  EXPECT_EQ(got, kTotal);
  EXPECT_EQ(mismatches, 0u);
  EXPECT_FALSE(overflow);
  EXPECT_FALSE(overrun);
  double line_time = kTotal * 10.0 / 115200.0;
  EXPECT_GT(elapsed, line_time * 0.99);
  EXPECT_LT(elapsed, line_time * 1.02);
}

}  // namespace
