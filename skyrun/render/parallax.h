#pragma once
// The parallax table: how far apart the red and the cyan image of a point are drawn, by the
// point's depth index (0 at the viewer, 1600 far away).
#include <array>
#include <cstdint>

#include "skyrun/render/projection.h"

namespace skyrun {

struct ParallaxTable {
  // Separation s = round(191 d / (d + 100)) pixels: image A is drawn ceil(s / 2) to the right,
  // image B floor(s / 2) to the left.
  std::array<uint8_t, kMaxDepthIndex + 1> offset_a{}, offset_b{};
};

// Computed once at start-up.
ParallaxTable make_parallax_table();

}  // namespace skyrun
