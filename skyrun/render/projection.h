#pragma once
// The fixed-point rotation and perspective projection of a terrain sample to a screen point:
// the sine table, the frame's projection set-up and `project_sample`.
#include <array>
#include <cstdint>

#include "skyrun/render/view_state.h"

namespace skyrun {

// Entry i is round(32767 x sin(i x 0.5 degrees)), i = 0..899, entry 540 being -32768. An even
// angle a in quarter degrees reads its sine at a / 2 and its cosine at a / 2 + 180.
const std::array<int16_t, 900>& sine_table();

// The view angles of one frame with their sines and cosines.
struct ProjectionSetup {
  ViewAngles angles;
  int32_t sin_h = 0, cos_h = 32767, sin_p = 0, cos_p = 32767, sin_b = 0, cos_b = 32767;
  bool ega = false;  // 350-row screen: rows are compressed to three quarters
};

// Copies the view angles for the frame (once per frame, before the walk).
void set_view_angles(ProjectionSetup& setup, const ViewAngles& angles, bool ega);

inline constexpr int kFocalLength = 800;
inline constexpr int kCentreColumn = 320;
inline constexpr int kCentreRow = 240;
inline constexpr int16_t kMaxDepthIndex = 1600;

struct ProjectedPoint {
  int16_t column = 0, row = 0;
  int16_t depth = 0;    // 0..1600, indexes the parallax table
  bool behind = false;  // the sample lies behind the viewer (depth v <= 0)
  friend bool operator==(const ProjectedPoint&, const ProjectedPoint&) = default;
};

// Projects the offset of a sample from the viewer. A far sample gives dx and dy in quarter grid
// steps and dz in world units; a near one gives all three in world units and is worked at four
// times the precision. Points behind or too close to the viewer land far off the screen in
// their own direction, so that an edge to them is clipped towards the right screen edge.
ProjectedPoint project_sample(const ProjectionSetup& setup, int16_t dx, int16_t dy, int16_t dz,
                              bool far);

}  // namespace skyrun
