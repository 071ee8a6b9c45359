// Incoming text per second: korvel's receive poll (ring buffer, character processor, text
// screen and screen line store) beside libvterm fed the same bytes, for plain text and for
// colour-dense ANSI text.
//   build/bin/bench_korvel_stream_bench
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <chrono>
#include <string>

#include "korvel/core/character_processor.h"
#include "korvel/core/screen.h"
#include "korvel/core/terminal.h"
#include "korvel/serial/tests/fake_uart.h"
#include "platform/machine.h"

namespace {

constexpr size_t kStreamBytes = 64 * 1024;

std::string plain_text() {
  std::string s;
  const std::string words =
      "the quick brown fox jumps over the lazy dog while the talk line goes on ";
  for (int line = 0; s.size() < kStreamBytes; ++line) {
    s += std::to_string(line) + " ";
    s += words.substr(size_t(line) % 9, 60);
    s += "\r\n";
  }
  s.resize(kStreamBytes);
  return s;
}

// What a service's ANSI screens look like at their densest: a colour change every few
// characters, bold on and off, backgrounds, cursor positioning and line clearing.
std::string ansi_text() {
  std::string s;
  const char* fg[] = {"31", "32", "33", "34", "35", "36", "37"};
  for (int i = 0; s.size() < kStreamBytes; ++i) {
    if (i % 40 == 0) s += "\x1b[" + std::to_string(i / 40 % 24 + 1) + ";1H\x1b[K";
    s += "\x1b[" + std::string(i % 2 ? "1;" : "0;") + fg[i % 7] + "m";
    if (i % 5 == 0) s += "\x1b[4" + std::to_string(i % 8) + "m";
    s += "txt";
    if (i % 13 == 0) s += "\x1b[0m";
  }
  s.resize(kStreamBytes);
  return s;
}

pc::Config headless() {
  pc::Config c = pc::Config::quiet();
  c.pacing = false;
  return c;
}

void run_korvel(benchmark::State& state, const std::string& stream) {
  pc::Machine m(headless());
  korvel::testing::FakeUart uart(m, 0x2F8, 3, 1);
  korvel::Terminal t(m);
  t.serial.open("COM2:9600,N,8,1,RB16384");
  t.m.text().set_text_mode(25);
  korvel::clear_screen(t);
  constexpr size_t kChunk = 4096;  // what the line delivers between two main-loop turns
  // Only the receive polls are timed; the line filling the buffer in between is not.
  for (auto _ : state) {
    std::chrono::duration<double> spent{0};
    for (size_t off = 0; off < stream.size(); off += kChunk) {
      uart.arrive(std::string_view(stream).substr(off, kChunk));
      auto start = std::chrono::steady_clock::now();
      korvel::receive_poll(t);
      spent += std::chrono::steady_clock::now() - start;
    }
    state.SetIterationTime(spent.count());
  }
  benchmark::DoNotOptimize(t.state.cursor_row);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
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
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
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

BENCHMARK(BM_KorvelPlain)->UseManualTime();
BENCHMARK(BM_LibvtermPlain);
BENCHMARK(BM_KorvelAnsi)->UseManualTime();
BENCHMARK(BM_LibvtermAnsi);

}  // namespace

BENCHMARK_MAIN();
