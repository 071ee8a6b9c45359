#include "tools/keldor/terrain_gen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace keldor {
namespace {

// Any seed gives the region its features; seed 7 is not the default of the build.
TEST(GeneratedTerrain, HasMountainsRiversAndALake) {
  TerrainSummary summary;
  const Heightmap map = generate_terrain(7, &summary);
  constexpr int W = Heightmap::kWidth, H = Heightmap::kHeight;

  auto [lo, hi] = std::minmax_element(map.h.begin(), map.h.end());
  EXPECT_EQ(*lo, 0);
  EXPECT_EQ(*hi, 255);
  // Mountains: a good share of the land is steeper than 20 degrees (1.5 height steps a sample).
  int steep = 0, total = 0;
  for (int b = 0; b + 1 < H; b += 3) {
    for (int a = 0; a + 1 < W; a += 3) {
      double g = std::hypot(map.at(a + 1, b) - map.at(a, b), map.at(a, b + 1) - map.at(a, b));
      steep += g > 1.5;
      ++total;
    }
  }
  EXPECT_GT(steep, total / 10);

  // Rivers carve down to the edge: the lowest ground lies where they leave the region.
  EXPECT_GT(summary.river_cells, 20000);
  int lowest_on_edge = 255, lowest_inside = 255;
  for (int b = 0; b < H; ++b) {
    for (int a = 0; a < W; ++a) {
      bool edge = a == 0 || b == 0 || a == W - 1 || b == H - 1;
      int& lowest = edge ? lowest_on_edge : lowest_inside;
      lowest = std::min<int>(lowest, map.at(a, b));
    }
  }
  EXPECT_LE(lowest_on_edge, lowest_inside + 2);

  // A lake in the free-flight area, its water one flat surface reaching out from the dam.
  EXPECT_GT(summary.lake_cells, 5000);
  EXPECT_GE(summary.lake_a, 1408);
  EXPECT_LE(summary.lake_a, 2048);
  EXPECT_GE(summary.lake_b, 115);
  EXPECT_LE(summary.lake_b, 768);
  std::vector<uint8_t> seen(map.h.size(), 0);
  std::vector<std::pair<int, int>> todo = {{summary.lake_a, summary.lake_b}};
  int flat = 0;
  while (!todo.empty()) {
    auto [a, b] = todo.back();
    todo.pop_back();
    if (a < 0 || a >= W || b < 0 || b >= H) continue;
    size_t i = static_cast<size_t>(b) * W + a;
    if (seen[i] || map.h[i] != summary.lake_height) continue;
    seen[i] = 1;
    ++flat;
    for (int da = -1; da <= 1; ++da) {
      for (int db = -1; db <= 1; ++db) todo.emplace_back(a + da, b + db);
    }
  }
  EXPECT_GE(flat, summary.lake_cells * 9 / 10);
}

}  // namespace
}  // namespace keldor
