/*
 * Stretches a float field over the full byte range; a flat field has no range to divide by and
 * becomes all zeros.
 */
#include "tools/keldor/heightmap.h"

#include <algorithm>
#include <cmath>

namespace keldor {

Heightmap quantize(const Field& field) {
  auto [lo, hi] = std::minmax_element(field.v.begin(), field.v.end());
  float low = *lo, range = *hi - *lo;
  Heightmap map;
  for (size_t i = 0; i < field.v.size(); ++i) {
    float t = range > 0 ? (field.v[i] - low) / range : 0.f;
    map.h[i] = static_cast<uint8_t>(std::lround(std::clamp(t, 0.f, 1.f) * 255.f));
  }
  return map;
}

}  // namespace keldor
