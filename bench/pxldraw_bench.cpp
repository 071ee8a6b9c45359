// pxldraw: the redraw of a full buffer of 4000 mixed commands (UNDO, NEW and LOAD redraw the
// whole picture), and one step of the rubber band of the largest circle the tool makes
// (remove the old band, draw the new one on the scratch page, capture, exclusive-or), which
// must keep up with a pointer moving at 60 Hz. Headless machine, virtual clock.
#include <benchmark/benchmark.h>

#include "platform/machine.h"
#include "pxldraw/editor/editor.h"
#include "pxldraw/editor/picture.h"
#include "pxldraw/editor/rubber_band.h"
#include "pxldraw/editor/tool_geometry.h"

namespace {

pc::Config bench_config() {
  pc::Config c = pc::Config::quiet();
  c.mouse = true;
  return c;
}

// Lines, thick lines, circles, ellipses, rectangles, triangles and pixels spread over the
// drawing area, with a closed box and a fill inside it every 100 commands.
void fill_mixed(pxldraw::CommandBuffer& b) {
  using pxldraw::CommandRecord;
  unsigned seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % unsigned(n));
  };
  while (b.count() < pxldraw::CommandBuffer::kCapacity) {
    const int x = next(640), y = next(350), c = 1 + next(15);
    switch (b.count() % 100 == 98 ? 7 : b.count() % 100 == 99 ? 8 : next(7)) {
      case 0:
        b.append(CommandRecord::line(x, y, next(640), next(350), c));
        break;
      case 1:
        b.append(CommandRecord::circle(x, y, 5 + next(120), c));
        break;
      case 2:
        b.append(CommandRecord::ellipse(x, y, next(100), next(60), c));
        break;
      case 3:
        b.append(CommandRecord::rectangle(x, y, next(640), next(350), c));
        break;
      case 4:
        b.append(CommandRecord::triangle(x, y, next(640), next(350), next(640), next(350), c));
        break;
      case 5:
        b.append(CommandRecord::pixel(x, y, c));
        break;
      case 6:
        b.append(CommandRecord::line(x, y, next(640), next(350), c));
        break;
      case 7:
        b.append(CommandRecord::rectangle(300, 150, 340, 180, 15));
        break;
      default:
        b.append(CommandRecord::fill(320, 165, c, 15));
        break;
    }
  }
}

void BM_RedrawFullBuffer(benchmark::State& state) {
  pc::Machine m(bench_config());
  m.graphics().open(0x12);
  pxldraw::Editor e(m);
  fill_mixed(e.buffer);
  for (auto _ : state) pxldraw::redraw_picture(e);
  state.counters["commands"] = e.buffer.count();
}
BENCHMARK(BM_RedrawFullBuffer)->Unit(benchmark::kMillisecond);

void BM_RubberBandStepLargestCircle(benchmark::State& state) {
  pc::Machine m(bench_config());
  m.graphics().open(0x12);
  pxldraw::Editor e(m);
  fill_mixed(e.buffer);
  pxldraw::redraw_picture(e);
  pxldraw::RubberBand band(e);
  int r = 180;
  for (auto _ : state) {
    r = r == 180 ? 179 : 180;  // the pointer moved: the band changes every step
    band.place(
        pxldraw::circle_region(320, 175, r),
        [r](pc::Draw& d, int c) { d.circle(320, 175, r, c, pxldraw::kPictureAspect); }, 15);
  }
}
BENCHMARK(BM_RubberBandStepLargestCircle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
