#include "tools/keldor/shadows.h"

#include <algorithm>
#include <cmath>

#include "tools/keldor/parallel.h"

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
  // A ray runs along the axis nearer the sun's direction, one sample per step, the other
  // coordinate fractional, with heights interpolated between the two samples it falls
  // between; one grid step is four height steps, so it climbs 4 tan(elevation) per step.
  const double east = std::sin(sun.azimuth), north = std::cos(sun.azimuth);
  const bool along_a = std::fabs(east) >= std::fabs(north);
  const double major = along_a ? std::fabs(east) : std::fabs(north);
  const int step = (along_a ? east : north) >= 0 ? 1 : -1;
  const float minor = static_cast<float>((along_a ? north : east) / major);
  const float rise = static_cast<float>(4 * std::tan(sun.elevation) / major);
  const float top = *std::max_element(map.h.begin(), map.h.end());
  constexpr float kEpsilon = 0.25f;  // interpolation slack, so smooth sunlit slopes stay lit

  // Heights with the major axis i running fastest, so a ray reads memory in order.
  const int i_end = along_a ? W : H, j_end = along_a ? H : W;
  std::vector<uint8_t> rows(map.h.size());
  for (int b = 0; b < H; ++b) {
    for (int a = 0; a < W; ++a) {
      rows[along_a ? static_cast<size_t>(b) * W + a : static_cast<size_t>(a) * H + b] =
          map.at(a, b);
    }
  }
  auto height = [&](int i, int j) -> float { return rows[static_cast<size_t>(j) * i_end + i]; };

  // The highest sample of each tile, for tiles of 64 and of 8 samples a side: where a ray
  // passes above every tile it crosses in the next steps, it skips those steps.
  auto tile_tops = [&](int size) {
    const int count_i = (i_end + size - 1) / size;
    std::vector<uint8_t> tops(static_cast<size_t>(count_i) * ((j_end + size - 1) / size), 0);
    for (int j = 0; j < j_end; ++j) {
      for (int i = 0; i < i_end; ++i) {
        uint8_t& t = tops[(j / size) * count_i + i / size];
        t = std::max(t, rows[static_cast<size_t>(j) * i_end + i]);
      }
    }
    return tops;
  };
  const std::vector<uint8_t> tops64 = tile_tops(64), tops8 = tile_tops(8);
  // Steps from (i, j) to the end of the tile column holding the next sample, when the ray
  // stays above every tile it reads on the way (with `ray` its height now); else 0.
  auto clear_run = [&]<int kSize>(const std::vector<uint8_t>& tops, int i, float j, float ray) {
    const int count_i = (i_end + kSize - 1) / kSize;
    int next = i + step;
    int k = step > 0 ? kSize - next % kSize : next % kSize + 1;
    float j_first = j + minor, j_last = j + k * minor;
    int lo = static_cast<int>(std::min(j_first, j_last));  // j stays >= 0 while walking
    int hi = std::min(static_cast<int>(std::max(j_first, j_last)) + 1, j_end - 1);
    const uint8_t* column = &tops[next / kSize];
    for (int t = std::max(lo, 0) / kSize; t <= hi / kSize; ++t) {
      if (column[t * count_i] > ray + rise + kEpsilon) return 0;
    }
    return k;
  };

  std::vector<uint8_t> shaded(map.h.size(), 0);  // in the order of `rows`
  parallel_for(j_end, [&](int j_start) {
    for (int i_start = 0; i_start < i_end; ++i_start) {
      float ray = height(i_start, j_start);
      int i = i_start;
      float j = static_cast<float>(j_start);
      bool hit = false;
      for (;;) {
        if (i + step < 0 || i + step >= i_end || ray > top || j < 0 || j > j_end - 1) break;
        int k = clear_run.operator()<64>(tops64, i, j, ray);
        if (!k) k = clear_run.operator()<8>(tops8, i, j, ray);
        if (k) {
          i += k * step;
          j += k * minor;
          ray += k * rise;
          continue;
        }
        // Close to the ground: test each sample up to the end of the small tile.
        for (k = step > 0 ? 8 - (i + step) % 8 : (i + step) % 8 + 1; k > 0 && !hit; --k) {
          i += step;
          j += minor;
          ray += rise;
          if (j < 0 || j > j_end - 1) break;
          int j0 = static_cast<int>(j);
          float t = j - j0;
          float h0 = height(i, j0), h1 = height(i, std::min(j0 + 1, j_end - 1));
          hit = h0 + t * (h1 - h0) > ray + kEpsilon;
        }
        if (hit) break;
      }
      if (hit) shaded[static_cast<size_t>(j_start) * i_end + i_start] = 1;
    }
  });
  for (int b = 0; b < H; ++b) {
    for (int a = 0; a < W; ++a) {
      if (shaded[along_a ? static_cast<size_t>(b) * W + a : static_cast<size_t>(a) * H + b]) {
        set_bit(a, b);
      }
    }
  }
  return file;
}

}  // namespace keldor
