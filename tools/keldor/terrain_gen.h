#pragma once
// The synthetic Keldor terrain: ranges of ridged mountains over rolling land, river valleys
// carved along the drainage network, and a lake dammed in a valley inside the free-flight area.
#include <cstdint>

#include "tools/keldor/heightmap.h"

namespace keldor {

struct TerrainSummary {
  int lake_cells = 0;
  int lake_a = 0, lake_b = 0;  // where the lake's dam is
  uint8_t lake_height = 0;
  int river_cells = 0;
};

Heightmap generate_terrain(uint64_t seed, TerrainSummary* summary = nullptr);

}  // namespace keldor
