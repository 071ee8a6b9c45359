// The drawing library against the same work done one pixel at a time through a generic
// pixel call: the video BIOS write/read-dot service (INT 10h AH=0Ch/0Dh), which goes through
// the EGA/VGA registers like any program that sets single pixels, and, for comparison, the
// library's own pixel()/get_pixel(). Run by hand, for example with
// --benchmark_repetitions=5 --benchmark_report_aggregates_only=true:
//   build/bin/bench_graphics_bench
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/machine.h"

namespace {

pc::Machine& machine(int mode) {
  static pc::Machine* m = [] {
    pc::Config c;
    c.sound = false;
    return new pc::Machine(c);
  }();
  if (m->video().mode() != mode) m->video().set_mode(mode);
  return *m;
}

// One pixel through the BIOS.
void bios_dot(pc::Machine& m, int x, int y, int colour) {
  pc::VideoRegs r;
  r.ax = uint16_t(0x0C00 | colour);
  r.cx = uint16_t(x);
  r.dx = uint16_t(y);
  m.graphics().int10(r);
}

int bios_read(pc::Machine& m, int x, int y) {
  pc::VideoRegs r;
  r.ax = 0x0D00;
  r.cx = uint16_t(x);
  r.dx = uint16_t(y);
  m.graphics().int10(r);
  return r.ax & 0xFF;
}

enum Via { kLibrary, kBios, kLibraryPixel };

struct Seg {
  int x1, y1, x2, y2, c;
};

std::vector<Seg> random_lines(int n) {
  std::mt19937 rng(1);
  std::uniform_int_distribution<int> x(0, 639), y(0, 349), c(1, 15);
  std::vector<Seg> v;
  for (int i = 0; i < n; ++i) v.push_back({x(rng), y(rng), x(rng), y(rng), c(rng)});
  return v;
}

// The line's pixels (both ends, one per step of the longer axis) handed to `put`.
template <class Put>
void walk_line(const Seg& s, Put put) {
  int dx = std::abs(s.x2 - s.x1), dy = std::abs(s.y2 - s.y1);
  int sx = s.x2 > s.x1 ? 1 : -1, sy = s.y2 > s.y1 ? 1 : -1;
  int x = s.x1, y = s.y1;
  if (dx >= dy) {
    int err = dx;
    for (int i = 0; i <= dx; ++i, x += sx) {
      put(x, y);
      if ((err += 2 * dy) >= 2 * dx) err -= 2 * dx, y += sy;
    }
  } else {
    int err = dy;
    for (int i = 0; i <= dy; ++i, y += sy) {
      put(x, y);
      if ((err += 2 * dx) >= 2 * dy) err -= 2 * dy, x += sx;
    }
  }
}

void BM_Lines10000(benchmark::State& state, Via via) {
  pc::Machine& m = machine(0x10);
  pc::Draw& d = m.graphics().draw();
  static const std::vector<Seg> lines = random_lines(10000);
  for (auto _ : state) {
    for (const Seg& s : lines) {
      if (via == kLibrary)
        d.line(s.x1, s.y1, s.x2, s.y2, s.c);
      else if (via == kBios)
        walk_line(s, [&](int x, int y) { bios_dot(m, x, y, s.c); });
      else
        walk_line(s, [&](int x, int y) { d.pixel(x, y, s.c); });
    }
  }
}
BENCHMARK_CAPTURE(BM_Lines10000, library, kLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lines10000, bios_dot, kBios)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lines10000, library_pixel, kLibraryPixel)->Unit(benchmark::kMillisecond);

// Quarter points of a circle of radius r with the 640x350 aspect, by the midpoint rule.
template <class Put>
void walk_circle(int cx, int cy, int rx, int ry, Put put) {
  long long a2 = 1LL * rx * rx, b2 = 1LL * ry * ry;
  long long x = 0, y = ry, px = 0, py = 2 * a2 * y;
  long long p = 4 * b2 - 4 * a2 * ry + a2;
  auto four = [&] {
    put(int(cx + x), int(cy + y));
    put(int(cx - x), int(cy + y));
    put(int(cx + x), int(cy - y));
    put(int(cx - x), int(cy - y));
  };
  while (px < py) {
    four();
    ++x, px += 2 * b2;
    if (p < 0) {
      p += 4 * (px + b2);
    } else {
      --y, py -= 2 * a2;
      p += 4 * (px - py + b2);
    }
  }
  p = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    four();
    --y, py -= 2 * a2;
    if (p > 0) {
      p += 4 * (a2 - py);
    } else {
      ++x, px += 2 * b2;
      p += 4 * (px - py + a2);
    }
  }
}

void BM_Circles1000(benchmark::State& state, Via via) {
  pc::Machine& m = machine(0x10);
  pc::Draw& d = m.graphics().draw();
  std::mt19937 rng(2);
  std::uniform_int_distribution<int> x(0, 639), y(0, 349), r(5, 200), c(1, 15);
  struct C {
    int x, y, r, c;
  };
  std::vector<C> circles;
  for (int i = 0; i < 1000; ++i) circles.push_back({x(rng), y(rng), r(rng), c(rng)});
  for (auto _ : state) {
    for (const C& k : circles) {
      int ry = int(k.r * d.aspect() + 0.5);
      if (via == kLibrary)
        d.circle(k.x, k.y, k.r, k.c);
      else if (via == kBios)
        walk_circle(k.x, k.y, k.r, ry, [&](int px, int py) { bios_dot(m, px, py, k.c); });
      else
        walk_circle(k.x, k.y, k.r, ry, [&](int px, int py) { d.pixel(px, py, k.c); });
    }
  }
}
BENCHMARK_CAPTURE(BM_Circles1000, library, kLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Circles1000, bios_dot, kBios)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Circles1000, library_pixel, kLibraryPixel)->Unit(benchmark::kMillisecond);

// A fill of the whole 640x350 screen; each pass fills with another colour, so every pass
// repaints every pixel. The pixel-by-pixel fill is the plain four-way seed fill.
void BM_FloodFill640x350(benchmark::State& state, Via via) {
  pc::Machine& m = machine(0x10);
  pc::Draw& d = m.graphics().draw();
  d.clear();
  int colour = 1;
  std::vector<std::pair<int, int>> stack;
  for (auto _ : state) {
    colour = colour % 14 + 1;
    if (via == kLibrary) {
      d.flood_fill(320, 175, colour, 15);
      continue;
    }
    stack.assign(1, {320, 175});
    while (!stack.empty()) {
      auto [x, y] = stack.back();
      stack.pop_back();
      if (x < 0 || y < 0 || x > 639 || y > 349) continue;
      int now = via == kBios ? bios_read(m, x, y) : d.get_pixel(x, y);
      if (now == 15 || now == colour) continue;
      if (via == kBios)
        bios_dot(m, x, y, colour);
      else
        d.pixel(x, y, colour);
      stack.push_back({x + 1, y});
      stack.push_back({x - 1, y});
      stack.push_back({x, y + 1});
      stack.push_back({x, y - 1});
    }
  }
}
BENCHMARK_CAPTURE(BM_FloodFill640x350, library, kLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodFill640x350, bios_dot, kBios)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FloodFill640x350, library_pixel, kLibraryPixel)->Unit(benchmark::kMillisecond);

// The planes and palette of a 640x480 picture turned into the RGB frame a window shows: the
// library's renderer against a plain decode of the bit planes (each byte of the four planes
// of a row, its bits shifted out one pixel at a time, the colour looked up in the palette),
// and, for scale, a BIOS read-dot per pixel.
enum PresentVia { kRender, kPlainPlanes, kBiosRead };

void BM_Present640x480(benchmark::State& state, PresentVia via) {
  pc::Machine& m = machine(0x12);
  pc::Draw& d = m.graphics().draw();
  for (int i = 0; i < 16; ++i) d.bar(i * 40, 0, i * 40 + 39, 479, i);
  d.circle(320, 240, 200, 15);
  pc::Frame f;
  uint32_t rgb[16];
  for (auto _ : state) {
    if (via == kRender) {
      m.video().render(f, true);
      benchmark::DoNotOptimize(f.pixels.data());
      continue;
    }
    f.width = 640, f.height = 480;
    f.pixels.resize(640 * 480);
    for (int i = 0; i < 16; ++i) rgb[i] = m.video().colour_rgb(i);
    if (via == kPlainPlanes) {
      const uint32_t* vram = m.video().vram();  // byte p of each entry: plane p
      const uint32_t start = m.video().display_offset();
      uint32_t* out = f.pixels.data();
      for (int y = 0; y < 480; ++y) {
        for (int xb = 0; xb < 80; ++xb) {
          uint32_t w = vram[start + uint32_t(y) * 80 + uint32_t(xb)];
          uint8_t p0 = uint8_t(w), p1 = uint8_t(w >> 8), p2 = uint8_t(w >> 16),
                  p3 = uint8_t(w >> 24);
          for (int bit = 7; bit >= 0; --bit) {
            int c = ((p0 >> bit) & 1) | (((p1 >> bit) & 1) << 1) | (((p2 >> bit) & 1) << 2) |
                    (((p3 >> bit) & 1) << 3);
            *out++ = rgb[c];
          }
        }
      }
    } else {
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) f.pixels[size_t(y) * 640 + x] = rgb[bios_read(m, x, y)];
    }
    benchmark::DoNotOptimize(f.pixels.data());
  }
  // Every way must make the same picture, or its time says nothing.
  pc::Frame ref;
  m.video().render(ref, true);
  if (ref.pixels != f.pixels) state.SkipWithError("the decoded frame differs from the library's");
}
BENCHMARK_CAPTURE(BM_Present640x480, library, kRender)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Present640x480, plain_planes, kPlainPlanes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Present640x480, bios_dot, kBiosRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
