// Serial line benchmarks, run by hand:
//   bench_serial --benchmark_filter=Throughput   bytes per second through the UART and its
//                                                interrupt handler with pacing off
//   bench_serial --benchmark_filter=Pacing       how far the delivered rate strays from the
//                                                divisor's at 2400 and 115200 bit/s (real clock)
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cmath>

#include "../platform/tests/serial_support.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;

// A peer that sends zeros as fast as the line takes them until the line closes.
serial_test::Peer flood() {
  return serial_test::Peer([](int fd) {
    std::string chunk(65536, '\0');
    while (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
  });
}

// The program side: an interrupt handler that moves each byte into a ring, as a terminal's
// driver does, and a count of what the main loop took.
struct Receiver {
  pc::Machine& m;
  std::array<uint8_t, 16384> ring{};
  size_t head = 0, count = 0;

  Receiver(pc::Machine& mm, uint16_t divisor) : m(mm) {
    pc::Bus& b = m.bus();
    b.set_vector(0x0C, [this] {
      pc::Bus& bus = m.bus();
      bus.sti();
      if ((bus.in(kCom1 + 2) & 7) == 4)
        while (bus.in(kCom1 + 5) & 1) {
          ring[head] = bus.in(kCom1);
          head = (head + 1) % ring.size();
          ++count;
        }
      bus.cli();
      bus.out(0x20, 0x20);
    });
    b.out(kCom1 + 3, 0x83);
    b.out(kCom1, uint8_t(divisor));
    b.out(kCom1 + 1, uint8_t(divisor >> 8));
    b.out(kCom1 + 3, 0x03);
    b.out(kCom1 + 4, 0x0B);
    b.out(0x21, uint8_t(b.in(0x21) & ~0x10));
    b.out(kCom1 + 1, 0x01);
  }
  size_t take() {
    m.bus().cli();
    size_t n = count;
    count = 0;
    m.bus().sti();
    return n;
  }
};

std::unique_ptr<pc::Machine> machine(const std::string& line, bool pacing, bool virtual_clock) {
  pc::Config c;
  c.virtual_clock = virtual_clock;
  c.pacing = pacing;
  c.sound = false;
  c.com = {line, "none", "none", "none"};
  return std::make_unique<pc::Machine>(c);
}

void BM_Throughput(benchmark::State& state) {
  auto peer = flood();
  auto m = machine("tcp:" + peer.addr(), false, true);
  Receiver rx(*m, 1);
  size_t total = 0;
  for (auto _ : state) {
    m->service();
    total += rx.take();
  }
  // In MB/s of 10^6 bytes (the library's own bytes_per_second counts 2^20).
  state.counters["MB/s"] = benchmark::Counter(double(total) / 1e6, benchmark::Counter::kIsRate);
  m.reset();
}
BENCHMARK(BM_Throughput)->MinTime(2.0);

void BM_Pacing(benchmark::State& state) {
  const uint32_t bps = uint32_t(state.range(0));
  const size_t bytes = bps / 5;  // two seconds of line time
  double error = 0;
  for (auto _ : state) {
    auto peer = flood();
    auto m = machine("tcp:" + peer.addr(), true, false);
    Receiver rx(*m, uint16_t(115200 / bps));
    size_t got = 0;
    double first = -1, last = 0;
    while (got < bytes) {
      m->service();
      size_t n = rx.take();
      if (n && first < 0) {
        first = m->clock().now();
        --n;  // time is measured from the first byte's arrival
        got = 1;
      }
      got += n;
      last = m->clock().now();
      m->idle(0.0005);
    }
    double expected = (bytes - 1) * 10.0 / bps;
    error = (last - first - expected) / expected;
    m.reset();
  }
  state.counters["bytes"] = double(bytes);
  state.counters["error_pct"] = 100.0 * error;
}
BENCHMARK(BM_Pacing)->Arg(2400)->Arg(115200)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
