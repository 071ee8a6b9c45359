#pragma once
// The two stereo title pictures: a soaring eagle (EAGLE.BMP) and a contour map of the region
// (CONTOUR.MPQ), in which low ground lies deeper than high ground.
#include "skyrun/terrain/title_format.h"
#include "tools/keldor/heightmap.h"

namespace keldor {

skyrun::StereoPicture draw_eagle();

// The map shows A = kTitleMapA + 4 x and B = kTitleMapB + 4 k, k rows above the bottom row,
// so that the start of the flight (A 1479, B 115) falls on x 307, y 456.
inline constexpr int kTitleMapA = 251;
inline constexpr int kTitleMapB = 23;
skyrun::StereoPicture draw_contour_title(const Heightmap& map);

}  // namespace keldor
