#pragma once
// The steps of project_sample, inline for the view walk, which projects every sample it visits.
#include <algorithm>
#include <cstdint>

#include "skyrun/render/projection.h"

namespace skyrun::detail {

// A Q15 product: (a x b) shifted right by 15.
inline int32_t q15(int32_t a, int32_t b) {
  return static_cast<int32_t>((int64_t{a} * b) >> 15);
}

inline int16_t clamp16_projection(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

inline ProjectedPoint project_steps(const ProjectionSetup& s, int16_t dx16, int16_t dy16,
                                    int16_t dz16, bool far) {
  // Worked in 32 bits: a near sample high above the ground would overflow 16 bits at four times
  // the scale, and the rotated sums can exceed 16 bits at the far corners of the walk.
  int32_t dx = dx16 * 4, dy = dy16 * 4, dz = far ? dz16 : dz16 * 4;
  int32_t x = q15(dy, s.cos_h) - q15(dx, s.sin_h);
  int32_t d = q15(dy, s.sin_h) + q15(dx, s.cos_h);
  int32_t v = q15(d, s.cos_p) - q15(dz, s.sin_p);
  int32_t up = q15(d, s.sin_p) + q15(dz, s.cos_p);
  if (s.angles.bank != 0) {
    int32_t xb = q15(x, s.cos_b) - q15(up, s.sin_b);
    up = q15(up, s.cos_b) + q15(x, s.sin_b);
    x = xb;
  }

  int32_t column, row;
  bool behind = v <= 0;
  bool divide = v > kFocalLength;
  if (!divide && v > 0) {
    // Close to the viewer the quotient must stay within 16 bits.
    int32_t limit = v >> 2;
    int32_t hx = (kFocalLength * x) >> 16, hv = (kFocalLength * up) >> 16;
    divide = hx > -limit && hx < limit && hv > -limit && hv < limit;
  }
  if (divide) {
    column = kCentreColumn - (kFocalLength * x) / v;
    row = kCentreRow - (kFocalLength * up) / v;
  } else {
    if (v < 0) v = 0;
    while (x >= -500 && x <= 500 && up >= -500 && up <= 500 && (x != 0 || up != 0)) {
      x *= 4;
      up *= 4;
    }
    column = kCentreColumn - x;
    row = kCentreRow - up;
  }
  if (s.ega && row <= 10922) row = (3 * row) >> 2;
  int32_t depth = std::min<int32_t>(v >> (far ? 4 : 6), kMaxDepthIndex);
  return ProjectedPoint{clamp16_projection(column), clamp16_projection(row),
                        static_cast<int16_t>(depth), behind};
}

}  // namespace skyrun::detail
