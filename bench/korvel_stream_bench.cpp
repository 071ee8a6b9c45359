// Incoming text per second, from bytes at the line backend to cells on the screen: korvel on
// an unpaced loopback TCP line (UART, interrupt controller, interrupt handler, ring buffer,
// character processor, text screen) beside libvterm's screen layer fed the same bytes, for
// plain text, colour-dense ANSI text and a denser mix (a colour change before every 2 to 5
// characters, cursor moves, erases).
//   build/bin/bench_korvel_stream_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "korvel/core/character_processor.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel_streams.h"
#include "platform/machine.h"

namespace {

constexpr size_t kStreamBytes = 64 * 1024;

std::string plain_text() {
  return bench_streams::plain_block(kStreamBytes);
}

std::string ansi_text() {
  return bench_streams::ansi_block(kStreamBytes, false);
}

std::string dense_text() {
  return bench_streams::dense_block(kStreamBytes);
}

pc::Config headless() {
  pc::Config c = pc::Config::quiet();
  c.pacing = false;
  return c;
}

// A far end on the loopback interface that sends the stream again and again as fast as the
// line takes it, until it is told to stop.
class FarEnd {
 public:
  FarEnd(int port, const std::string& stream) : stream_(stream) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    thread_ = std::thread([this] {
      while (!stop_) {
        for (size_t off = 0; off < stream_.size() && !stop_;) {
          ssize_t n = send(fd_, stream_.data() + off, stream_.size() - off, MSG_NOSIGNAL);
          if (n <= 0) return;
          off += size_t(n);
        }
      }
    });
  }
  ~FarEnd() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }

 private:
  const std::string& stream_;
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The line stopped while the far end still sends: what the UART and the interrupt controller
// show, then the end of the run.
[[noreturn]] void report_stall(pc::Machine& m) {
  pc::Bus& b = m.bus();
  uint8_t lsr = b.in(0x3FD), mcr = b.in(0x3FC), ier = b.in(0x3F9), iir = b.in(0x3FA),
          msr = b.in(0x3FE);
  b.out(0x20, 0x0A);
  uint8_t irr = b.in(0x20);
  b.out(0x20, 0x0B);
  uint8_t isr = b.in(0x20);
  std::fprintf(
      stderr,
      "line stalled: LSR %02X MSR %02X MCR %02X IER %02X IIR %02X; PIC IRR %02X ISR %02X IMR %02X; "
      "interrupts %s; next serial event in %g s; line %s\n",
      lsr, msr, mcr, ier, iir, irr, isr, b.pic_mask(0),
      b.interrupts_enabled() ? "enabled" : "disabled",
      m.serial().next_event(m.clock().now()) - m.clock().now(),
      m.serial().live() ? "empty, waiting on the far end" : "holding bytes");
  std::abort();
}

// The whole path a user pays for: bytes at the line backend (a TCP connection), the UART and
// interrupt controller, korvel's interrupt handler filling its ring buffer, then its receive
// poll, character processor and text screen.
void run_korvel(benchmark::State& state, const std::string& stream) {
  pc::Config c = headless();
  c.virtual_clock = false;  // the real clock, as a user has: this loop never idles
  c.com = {"listen:0", "none", "none", "none"};
  pc::Machine m(c);
  korvel::Terminal t(m);
  FarEnd far(m.serial().listening_port(0), stream);
  t.serial.open("COM1:9600,N,8,1,RB16384");
  t.m.text().set_text_mode(25);
  korvel::clear_screen(t);
  for (auto _ : state) {
    size_t got = 0;
    auto progress = std::chrono::steady_clock::now();
    while (got < stream.size()) {
      m.service();  // the main loop's platform calls: the line catches up
      int16_t waiting = t.serial.count();
      korvel::receive_poll(t);
      if (waiting > 0) {
        got += size_t(waiting);
        progress = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - progress > std::chrono::seconds(10)) {
        report_stall(m);
      }
    }
  }
  benchmark::DoNotOptimize(t.state.cursor_row);
  // In MB/s of 10^6 bytes (the library's own bytes_per_second counts 2^20).
  state.counters["MB/s"] = benchmark::Counter(
      double(state.iterations()) * double(stream.size()) / 1e6, benchmark::Counter::kIsRate);
}

void run_libvterm(benchmark::State& state, const std::string& stream) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  constexpr size_t kChunk = 4096;
  for (auto _ : state) {
    for (size_t off = 0; off < stream.size(); off += kChunk) {
      size_t n = std::min(kChunk, stream.size() - off);
      vterm_input_write(vt, stream.data() + off, n);
    }
  }
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  benchmark::DoNotOptimize(pos.row);
  vterm_free(vt);
  // In MB/s of 10^6 bytes (the library's own bytes_per_second counts 2^20).
  state.counters["MB/s"] = benchmark::Counter(
      double(state.iterations()) * double(stream.size()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_KorvelPlain(benchmark::State& s) {
  run_korvel(s, plain_text());
}
void BM_LibvtermPlain(benchmark::State& s) {
  run_libvterm(s, plain_text());
}
void BM_KorvelAnsi(benchmark::State& s) {
  run_korvel(s, ansi_text());
}
void BM_LibvtermAnsi(benchmark::State& s) {
  run_libvterm(s, ansi_text());
}

void BM_KorvelDense(benchmark::State& s) {
  run_korvel(s, dense_text());
}
void BM_LibvtermDense(benchmark::State& s) {
  run_libvterm(s, dense_text());
}

BENCHMARK(BM_KorvelPlain)->UseRealTime();
BENCHMARK(BM_LibvtermPlain)->UseRealTime();
BENCHMARK(BM_KorvelAnsi)->UseRealTime();
BENCHMARK(BM_LibvtermAnsi)->UseRealTime();
BENCHMARK(BM_KorvelDense)->UseRealTime();
BENCHMARK(BM_LibvtermDense)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
