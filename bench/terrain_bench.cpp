// Terrain cache benchmarks: the cost of a lookup that hits, and the miss rate and frame cost
// of flying and of paused (full-detail) frames with 16, 64 and 150 slots. Reads the data set built
// into keldor-data beside this program (or the directory named by KELDOR_DATA).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "skyrun/terrain/host_files.h"
#include "skyrun/terrain/terrain_cache.h"

namespace {

using namespace skyrun;

std::filesystem::path data_dir() {
  if (const char* env = std::getenv("KELDOR_DATA")) return env;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "keldor-data";
}

bool start(TerrainCache& cache, HostDirectory& dir, int slots, benchmark::State& state) {
  TerrainInit init = init_terrain(cache, dir, static_cast<uint32_t>(slots) * kBlockBytes);
  if (init.fault != TerrainFault::kNone) {
    state.SkipWithError(init.message.c_str());
    return false;
  }
  return true;
}

// Samples around the start of the free flight, inside 4 x 4 detail blocks.
constexpr int kA0 = 1472, kB0 = 64;

void BM_HeightDetailHit(benchmark::State& state) {
  HostDirectory dir(data_dir());
  TerrainCache cache;
  if (!start(cache, dir, 150, state)) return;
  uint32_t x = 12345;
  int64_t sum = 0;
  for (auto _ : state) {
    x = x * 1664525u + 1013904223u;
    sum += height_detail(cache, static_cast<int16_t>(kA0 + (x >> 8) % 256),
                         static_cast<int16_t>(kB0 + (x >> 20) % 256));
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  state.counters["loads"] = static_cast<double>(cache.loads);
}
BENCHMARK(BM_HeightDetailHit);

void BM_HeightOverview4Hit(benchmark::State& state) {
  HostDirectory dir(data_dir());
  TerrainCache cache;
  if (!start(cache, dir, 150, state)) return;
  uint32_t x = 777;
  int64_t sum = 0;
  for (auto _ : state) {
    x = x * 1664525u + 1013904223u;
    sum += height_overview4(cache, static_cast<int16_t>((x >> 8) % kGridA),
                            static_cast<int16_t>((x >> 19) % kGridB));
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeightOverview4Hit);

void BM_ShadowBitHit(benchmark::State& state) {
  HostDirectory dir(data_dir());
  TerrainCache cache;
  if (!start(cache, dir, 150, state)) return;
  if (!open_shadow(cache, dir, 3)) {
    state.SkipWithError("no shadow file");
    return;
  }
  uint32_t x = 99;
  int64_t sum = 0;
  for (auto _ : state) {
    x = x * 1664525u + 1013904223u;
    sum += shadow_bit(cache, static_cast<int16_t>(kA0 + (x >> 8) % 256),
                      static_cast<int16_t>(kB0 + (x >> 20) % 256));
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShadowBitHit);

void BM_GroundHeight(benchmark::State& state) {
  HostDirectory dir(data_dir());
  TerrainCache cache;
  if (!start(cache, dir, 150, state)) return;
  uint32_t x = 4242;
  int64_t sum = 0;
  for (auto _ : state) {
    x = x * 1664525u + 1013904223u;
    sum += ground_height(cache, 16 * kA0 + static_cast<int32_t>((x >> 8) % 4000),
                         16 * kB0 + static_cast<int32_t>((x >> 18) % 4000));
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroundHeight);

// One frame's terrain reads, the way the view walk makes them: rows from the viewer outwards
// across a 90-degree fan, the sample step doubling with distance (first at row
// `first_double`, then after `first_double` x step more rows), detail heights while the step
// is below 4 and overview heights beyond, out to `far` rows; paused frames also read the
// shadow bit of every sample.
struct Walk {
  int far, first_double;
  bool shadows;
};
constexpr Walk kFlying{180, 18, false};
constexpr Walk kPaused{1296, 170, true};

int64_t walk_frame(TerrainCache& cache, int a0, int b0, int sector, Walk walk, int64_t& lookups) {
  int64_t sum = 0;
  int step = 1, next_double = walk.first_double;
  for (int r = 0; r <= walk.far; r += step) {
    for (int c = -r - step; c <= r + step; c += step) {
      int a = 0, b = 0;
      switch (sector) {
        case 0:
          a = a0 + r, b = b0 + c;
          break;
        case 1:
          a = a0 - c, b = b0 + r;
          break;
        case 2:
          a = a0 - r, b = b0 - c;
          break;
        default:
          a = a0 + c, b = b0 - r;
          break;
      }
      a -= a % step;
      b -= b % step;
      if (!in_grid(a, b)) continue;
      auto a16 = static_cast<int16_t>(a), b16 = static_cast<int16_t>(b);
      sum += step >= 4 ? height_overview4(cache, a16, b16) : height_detail4(cache, a16, b16);
      ++lookups;
      if (walk.shadows) {
        sum += shadow_bit(cache, a16, b16);
        ++lookups;
      }
    }
    if (r >= next_double) {
      step *= 2;
      next_double += step * walk.first_double;
    }
  }
  return sum;
}

// The viewer circles the middle of the free-flight box at radius 250 samples; `advance` is the
// distance flown between frames, in samples.
void run_frames(benchmark::State& state, Walk walk, double advance) {
  HostDirectory dir(data_dir());
  TerrainCache cache;
  if (!start(cache, dir, static_cast<int>(state.range(0)), state)) return;
  if (walk.shadows && !open_shadow(cache, dir, 0)) {
    state.SkipWithError("no shadow file");
    return;
  }
  int64_t lookups = 0, frames = 0, sum = 0;
  double angle = 0;
  for (auto _ : state) {
    angle += advance / 250;
    int a0 = 1728 + static_cast<int>(250 * std::cos(angle));
    int b0 = 440 + static_cast<int>(250 * std::sin(angle));
    double heading = std::fmod(angle + M_PI / 2, 2 * M_PI);
    int sector = static_cast<int>(std::lround(heading / (M_PI / 2))) % 4;
    sum += walk_frame(cache, a0, b0, sector, walk, lookups);
    ++frames;
  }
  benchmark::DoNotOptimize(sum);
  state.counters["lookups/frame"] = static_cast<double>(lookups) / frames;
  state.counters["loads/frame"] = static_cast<double>(cache.loads) / frames;
  state.counters["miss_rate"] = static_cast<double>(cache.loads) / lookups;
  state.SetItemsProcessed(lookups);
}

// Flying at 200 knots with 0.1 s frames: 5 world units, 0.3 samples, per frame.
void BM_FlyingFrames(benchmark::State& state) {
  run_frames(state, kFlying, 0.3125);
}
BENCHMARK(BM_FlyingFrames)->Arg(16)->Arg(64)->Arg(150)->Unit(benchmark::kMicrosecond);

// A full-detail frame with shadows each time the flight pauses, pauses 64 samples apart.
void BM_PausedFrames(benchmark::State& state) {
  run_frames(state, kPaused, 64);
}
BENCHMARK(BM_PausedFrames)->Arg(16)->Arg(64)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
