// The cost of showing the PC's screen: writing text cells, rendering the monitor's image
// (25-row text at 720x400, the 640x350 and 640x480 16-colour modes) and, when a display is
// reachable, uploading a frame to the window's texture and the whole present of the window.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/machine.h"

namespace {

constexpr int kCells = 80 * 25;

std::unique_ptr<pc::Machine> machine() {
  pc::Config cfg;  // headless: nothing but the devices
  return std::make_unique<pc::Machine>(cfg);
}

// A screen of varied characters and colours: every cell differs from its neighbour.
std::string screen_text(int cells) {
  std::string s;
  for (int i = 0; i < cells; ++i) s.push_back(char(33 + (i * 7) % 94));
  return s;
}

void fill(pc::Machine& m, int rows) {
  pc::TextScreen& t = m.text();
  std::string line = screen_text(80);
  for (int r = 1; r <= rows; ++r) {
    t.set_colour(1 + r % 15, r % 8);
    t.locate(r, 1);
    t.write(line);
  }
}

void BM_TextWriteScreen(benchmark::State& state) {
  auto m = machine();
  m->text().set_text_mode(25);
  std::string text = screen_text(kCells);
  for (auto _ : state) {
    m->text().locate(1, 1);
    m->text().write(text);
    benchmark::DoNotOptimize(m->video().text_row(0)[0]);
  }
  state.SetItemsProcessed(state.iterations() * kCells);
  state.counters["per_cell"] = benchmark::Counter(
      kCells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextWriteScreen);

// Video::render of a full screen in one mode; args: mode, text rows.
void BM_Render(benchmark::State& state) {
  auto m = machine();
  int mode = int(state.range(0)), rows = int(state.range(1));
  if (mode == 3)
    m->text().set_text_mode(rows);
  else
    m->video().set_mode(mode, rows);
  fill(*m, m->text().rows());
  pc::Frame f;
  bool phase = false;
  for (auto _ : state) {
    m->video().render(f, phase);
    phase = !phase;
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.SetLabel(std::to_string(f.width) + "x" + std::to_string(f.height));
  state.counters["per_frame"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Render)->Args({3, 25})->Args({3, 43})->Args({0x10, 25})->Args({0x12, 25});

// SDL_UpdateTexture of one frame into a streaming texture, the window's upload alone.
void BM_SdlTextureUpload(benchmark::State& state) {
  int w = int(state.range(0)), h = int(state.range(1));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display");
    return;
  }
  SDL_Window* win = SDL_CreateWindow("bench", 0, 0, w, h, SDL_WINDOW_HIDDEN);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  SDL_Texture* tex =
      ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h)
          : nullptr;
  if (tex) {
    SDL_RendererInfo info;
    SDL_GetRendererInfo(ren, &info);
    state.SetLabel(info.name);
    std::vector<uint32_t> pixels(size_t(w) * h, 0x336699);
    size_t n = 0;
    for (auto _ : state) {
      pixels[n++ % pixels.size()] ^= 1;  // a changed picture every time
      SDL_UpdateTexture(tex, nullptr, pixels.data(), w * 4);
    }
    state.counters["per_frame"] = benchmark::Counter(
        1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  } else {
    state.SkipWithError(SDL_GetError());
  }
  if (tex) SDL_DestroyTexture(tex);
  if (ren) SDL_DestroyRenderer(ren);
  if (win) SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_SdlTextureUpload)->Args({720, 400})->Args({640, 480});

// The window's present of a frame: upload, enlarge, scale into the window, show. Args:
// frame width, height, and what changed since the frame before: 0 a text cell (9x16, a
// cursor's blink), 1 every pixel (a scroll). The window is at PC_SCALE (default fit). Where
// the window draws on the CPU it redraws only the part of the picture a change touches.
void BM_SdlPresent(benchmark::State& state) {
  auto m = machine();
  auto backend = pc::make_sdl_backend(*m);
  if (!backend) {
    state.SkipWithError("no display");
    return;
  }
  int w = int(state.range(0)), h = int(state.range(1));
  bool whole = state.range(2) != 0;
  pc::Frame f{w, h, std::vector<uint32_t>(size_t(w) * h, 0x336699)};
  backend->present(f);  // the window takes the mode's size
  backend->pump();
  for (auto _ : state) {
    if (whole) {
      for (uint32_t& p : f.pixels) p ^= 0x000101;
    } else {
      for (int y = 200; y < 216; ++y)
        for (int x = 90; x < 99; ++x) f.pixels[size_t(y) * size_t(w) + size_t(x)] ^= 0xFFFFFF;
    }
    backend->present(f);
  }
  state.counters["per_frame"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Process CPU time: a GL driver that draws in software does it on threads of its own.
BENCHMARK(BM_SdlPresent)
    ->Args({720, 400, 0})
    ->Args({720, 400, 1})
    ->Args({640, 350, 0})
    ->Args({640, 350, 1})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
