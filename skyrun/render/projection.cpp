/*
 * Builds the sine table on first use and copies a frame's six sines and cosines from it into the
 * setup. Projecting a sample reads only that setup, so the angles must be set before the first
 * sample.
 */
#include "skyrun/render/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "skyrun/render/projection_steps.h"
#include "skyrun/render/rounding.h"

namespace skyrun {
namespace {

std::array<int16_t, 900> make_sine_table() {
  std::array<int16_t, 900> t{};
  for (int i = 0; i < 900; ++i) {
    t[i] = static_cast<int16_t>(round_even(32767.0 * std::sin(i * std::numbers::pi / 360.0)));
  }
  // Entry 540 is 270 degrees; with -32768 a Q15 product there is exactly the negated operand.
  t[540] = -32768;
  return t;
}

}  // namespace

const std::array<int16_t, 900>& sine_table() {
  static const std::array<int16_t, 900> table = make_sine_table();
  return table;
}

void set_view_angles(ProjectionSetup& s, const ViewAngles& a, bool ega) {
  // Angles must lie in 0..1439, as nothing wraps here. Odd ones drop to the even angle below; 1439
  // reads its cosine at 719 + 180 = 899, the last entry.
  const auto& t = sine_table();
  auto sin_of = [&](int16_t angle) { return int32_t{t[(angle & ~1) / 2]}; };
  auto cos_of = [&](int16_t angle) { return int32_t{t[(angle & ~1) / 2 + 180]}; };
  s.angles = a;
  s.sin_h = sin_of(a.heading), s.cos_h = cos_of(a.heading);
  s.sin_p = sin_of(a.pitch), s.cos_p = cos_of(a.pitch);
  s.sin_b = sin_of(a.bank), s.cos_b = cos_of(a.bank);
  s.ega = ega;
}

ProjectedPoint project_sample(const ProjectionSetup& s, int16_t dx, int16_t dy, int16_t dz,
                              bool far) {
  return detail::project_steps(s, dx, dy, dz, far);
}

}  // namespace skyrun
