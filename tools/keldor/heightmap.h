#pragma once
// The region's heights in memory, one byte per sample of the 2816 x 1792 grid.
#include <cstdint>
#include <vector>

#include "skyrun/terrain/terrain_format.h"

namespace keldor {

struct Heightmap {
  static constexpr int kWidth = skyrun::kGridA;   // along A, west to east
  static constexpr int kHeight = skyrun::kGridB;  // along B, south to north
  std::vector<uint8_t> h = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight, 0);

  uint8_t at(int a, int b) const { return h[static_cast<size_t>(b) * kWidth + a]; }
  uint8_t& at(int a, int b) { return h[static_cast<size_t>(b) * kWidth + a]; }
};

// A real-valued field on the same grid, used while the terrain is being shaped.
struct Field {
  std::vector<float> v =
      std::vector<float>(static_cast<size_t>(Heightmap::kWidth) * Heightmap::kHeight, 0.f);
  float& at(int a, int b) { return v[static_cast<size_t>(b) * Heightmap::kWidth + a]; }
  float at(int a, int b) const { return v[static_cast<size_t>(b) * Heightmap::kWidth + a]; }
};

// Scales a field linearly so that its lowest value becomes 0 and its highest 255.
Heightmap quantize(const Field& field);

}  // namespace keldor
