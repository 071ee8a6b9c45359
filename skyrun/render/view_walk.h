#pragma once
// The view walk (`draw_view`): visits the terrain samples in front of the viewer row by row,
// from near to far, inside the 45-degree sector of the view heading, projects each one and
// hands the mesh edges between them to a sink (the rasteriser). The sample step doubles with
// distance, so the mesh is fine near the viewer and coarse far away.
#include <array>
#include <cstdint>
#include <functional>

#include "skyrun/render/parallax.h"
#include "skyrun/render/projection.h"
#include "skyrun/render/view_state.h"
#include "skyrun/terrain/terrain_cache.h"

namespace skyrun {

// A projected sample as the rasteriser takes it: its row and its column in each image.
struct ScreenPoint {
  int16_t row = 0, col_a = 0, col_b = 0;
};

// The last point stored at each index (`row_points`); index 1000 is the centre of an axis row.
inline constexpr int kRowPoints = 2001;
struct RowPoints {
  std::array<int16_t, kRowPoints> row{}, col_a{}, col_b{};
  std::array<bool, kRowPoints> behind{};  // the point lies behind the viewer
  // The offsets of the last sample given to the projection and the depth index it gave.
  int16_t last_dx = 0, last_dy = 0, last_dz = 0, last_depth = 0;
};

// Receives what the walk produces. An edge whose two ends both lie behind the viewer is not
// handed on: it cannot be seen, and its ends, pushed far off the screen, could otherwise fill
// the horizons of columns it never covers.
class ViewSink {
 public:
  virtual ~ViewSink() = default;
  // One mesh edge between two samples; `shadow`: drawn in colour 0 (paused frames, shadows on).
  virtual void edge(const ScreenPoint& p, const ScreenPoint& q, bool shadow) = 0;
  // Every sample projected, with the grid position and its row buffer index; called only when
  // wants_samples() says so.
  virtual bool wants_samples() const { return false; }
  virtual void sample(int16_t /*a*/, int16_t /*b*/, int16_t /*index*/, const ScreenPoint&) {}
};

// The far limits of the walk in this frame; the keyboard poll can lower them to end it.
struct WalkLimits {
  int16_t far_axis = 180, far_diag = 240;
};

struct ViewFrame {
  bool paused = false;    // full-detail frame: the paused doubling rows
  bool shadows = false;   // shadowed samples draw their edges in colour 0
  bool stereo_on = true;  // false: no parallax, both images coincide
  WalkLimits limits;      // usually 1296/1800 when paused, else lod.far_axis/far_diag
  // Called after every fourth row with the row just walked (the flight's keyboard handler).
  std::function<void(WalkLimits& limits, int16_t row)> poll_keys;
  // In a paused frame, called once when the walk passes the flying far limit of its sector
  // kind (lod.far_axis or lod.far_diag), so that the page can be shown early.
  std::function<void()> passed_flying_limit;
};

struct WalkStats {
  int32_t rows = 0, samples = 0, edges = 0;
  int16_t last_row = 0;
  bool diagonal = false;
};

// The sector of a view heading: 0 east, 1 north-east, 2 north, ... 7 south-east; the border
// belongs to the sector that starts there.
int view_sector(int16_t view_heading);

// Walks the sector of the frame's view heading (set_view_angles first) and hands every mesh
// edge to `sink`. Heights come through the block cache and may throw TerrainReadError.
WalkStats draw_view(TerrainCache& cache, const ViewState& view, const ProjectionSetup& setup,
                    const Lod& lod, const ParallaxTable& parallax, RowPoints& rows,
                    ViewFrame& frame, ViewSink& sink);

}  // namespace skyrun
