#pragma once
// Shadow files: for each time of day the sun's position is worked out for a summer day at a
// mid-northern latitude, and a ray is cast from every sample towards the sun; a sample whose
// ray meets higher ground lies in shadow.
#include <cstdint>
#include <vector>

#include "tools/keldor/heightmap.h"

namespace keldor {

inline constexpr double kLatitudeDeg = 45.0;     // mid-northern
inline constexpr double kDeclinationDeg = 15.5;  // the sun on 10 August

struct SunPosition {
  double azimuth;    // radians clockwise from north
  double elevation;  // radians above the horizon
};

// Position of the sun at a local solar time of day, in minutes after midnight.
SunPosition sun_position(int minutes, double latitude_deg = kLatitudeDeg,
                         double declination_deg = kDeclinationDeg);

// The shadow file for one sun position (kShadowFileBytes bytes).
std::vector<uint8_t> cast_shadows(const Heightmap& map, SunPosition sun);

}  // namespace keldor
