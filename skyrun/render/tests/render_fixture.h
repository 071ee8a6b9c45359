#pragma once
// Small fixtures for the view tests: an in-memory terrain whose heights a test chooses, and an
// emulated machine with the stereo screen open.
#include <functional>

#include "platform/machine.h"
#include "skyrun/render/raster.h"
#include "skyrun/terrain/memory_files.h"
#include "skyrun/terrain/terrain_cache.h"
#include "terrain_files.h"

namespace skyrun::testing {

// A terrain without detail blocks: every sample reads the overview, whose height at overview
// sample (A / 4, B / 4) is height(A / 4, B / 4).
inline void make_terrain(MemoryFiles& files, TerrainCache& cache,
                         const std::function<uint8_t(int, int)>& height) {
  files.put(kDetailFile, make_detail({}));
  std::vector<uint8_t> overview(kOverviewFileBytes, 0);
  for (int a = 0; a < kGridA; a += 4) {
    for (int b = 0; b < kGridB; b += 4) {
      overview[overview_block(a, b) * kBlockBytes + overview_offset(a, b)] = height(a / 4, b / 4);
    }
  }
  files.put(kOverviewFile, std::move(overview));
  init_terrain(cache, files, 150 * kBlockBytes);
}

inline pc::Config quiet(pc::Adapter adapter) {
  pc::Config c = pc::Config::quiet();
  c.adapter = adapter;
  return c;
}

// The machine with the stereo screen open (page 0 shown, nothing drawn).
struct Screen {
  explicit Screen(bool vga = true)
      : m(quiet(vga ? pc::Adapter::kVga : pc::Adapter::kEga)), vga(m.video().vga()) {
    open_stereo_screen(m.video(), ds, vga);
  }
  // The four plane bits of pixel (x, y), and the EGA colour the monitor shows there.
  int bits(int x, int y) const { return m.video().pixel_at(x, y); }
  uint8_t shown(int x, int y) const { return m.video().palette(bits(x, y)); }

  pc::Machine m;
  pc::Vga& vga;
  DrawState ds;
};

}  // namespace skyrun::testing
