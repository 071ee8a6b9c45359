#include "shadows.h"

#include <algorithm>
#include <cmath>

#include "parallel.h"

namespace keldor {

using namespace skyrun;

SunPosition sun_position(int minutes, double latitude_deg, double declination_deg) {
  constexpr double kRad = M_PI / 180;
  double hour_angle = (minutes / 60.0 - 12.0) * 15.0 * kRad;
  double lat = latitude_deg * kRad, dec = declination_deg * kRad;
  double sin_el =
      std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(hour_angle);
  double az = std::atan2(-std::sin(hour_angle),
                         std::tan(dec) * std::cos(lat) - std::sin(lat) * std::cos(hour_angle));
  if (az < 0) az += 2 * M_PI;
  return {az, std::asin(std::clamp(sin_el, -1.0, 1.0))};
}

std::vector<uint8_t> cast_shadows(const Heightmap& map, SunPosition sun) {
  constexpr int W = Heightmap::kWidth, H = Heightmap::kHeight;
  std::vector<uint8_t> file(kShadowFileBytes, 0);
  auto set_bit = [&](int a, int b) {
    file[shadow_block(a, b) * kBlockBytes + shadow_byte(a, b)] |=
        static_cast<uint8_t>(1 << shadow_bit_index(a));
  };
  if (sun.elevation <= 0) {  // night: everything in shadow
    for (int b = 0; b < H; ++b) {
      for (int a = 0; a < W; ++a) set_bit(a, b);
    }
    return file;
  }
  // March towards the sun one sample at a time along the axis nearer its direction, with the
  // other coordinate fractional; heights are interpolated between the two samples it falls
  // between. One grid step is four height steps, so the ray climbs 4 tan(elevation) per step.
  const double east = std::sin(sun.azimuth), north = std::cos(sun.azimuth);
  const bool along_a = std::fabs(east) >= std::fabs(north);
  const double major = along_a ? std::fabs(east) : std::fabs(north);
  const int step = (along_a ? east : north) >= 0 ? 1 : -1;
  const float minor = static_cast<float>((along_a ? north : east) / major);
  const float rise = static_cast<float>(4 * std::tan(sun.elevation) / major);
  const float top = *std::max_element(map.h.begin(), map.h.end());
  constexpr float kEpsilon = 0.25f;  // interpolation slack, so smooth sunlit slopes stay lit

  parallel_for(H, [&](int b) {
    for (int a = 0; a < W; ++a) {
      float ray = map.at(a, b);
      int i = along_a ? a : b;                        // along the major axis
      float j = static_cast<float>(along_a ? b : a);  // along the minor axis
      const int i_end = along_a ? W : H, j_end = along_a ? H : W;
      for (;;) {
        i += step;
        j += minor;
        ray += rise;
        if (ray > top || i < 0 || i >= i_end || j < 0 || j > j_end - 1) break;
        int j0 = static_cast<int>(j);
        float t = j - j0;
        int j1 = std::min(j0 + 1, j_end - 1);
        float h0 = along_a ? map.at(i, j0) : map.at(j0, i);
        float h1 = along_a ? map.at(i, j1) : map.at(j1, i);
        if (h0 + t * (h1 - h0) > ray + kEpsilon) {
          set_bit(a, b);
          break;
        }
      }
    }
  });
  return file;
}

}  // namespace keldor
