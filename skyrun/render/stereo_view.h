#pragma once
// One frame of the stereo view as the frame loop draws it: the records it needs in one place,
// the sink that hands the walk's mesh edges to the rasteriser in both images, and the frame's
// drawing steps up to (not including) the final show_page, which the loop does after the
// instruments are updated.
#include <functional>

#include "skyrun/render/parallax.h"
#include "skyrun/render/projection.h"
#include "skyrun/render/raster.h"
#include "skyrun/render/view_state.h"
#include "skyrun/render/view_walk.h"

namespace skyrun {

struct StereoView {
  Lod lod;
  DrawState draw;
  ParallaxTable parallax = make_parallax_table();
  RowPoints rows;
  ProjectionSetup setup;
};

// Draws each mesh edge once in image A (its A columns, colour_a) and once in image B, each
// behind its own horizon; shadowed edges in colour 0. Fill mode uses edge_fill.
class MeshDrawer final : public ViewSink {
 public:
  MeshDrawer(pc::Vga& vga, DrawState& ds, bool fill) : vga_(vga), ds_(ds), fill_(fill) {}
  void edge(const ScreenPoint& p, const ScreenPoint& q, bool shadow) override;

 private:
  pc::Vga& vga_;
  DrawState& ds_;
  bool fill_;
};

struct FrameRequest {
  bool paused = false;      // the full-detail frame of a pause
  bool shadows = false;     // shadows on (paused frames only)
  bool fill = false;        // fill mode (paused frames with shadows off only)
  bool panel_shown = true;  // the view ends above the instrument panel
  bool show_early = false;  // paused: show the page once the walk passes the flying far limit
  std::function<void(WalkLimits& limits, int16_t row)> poll_keys;
};

// Copies the view angles, swaps the page, begins it, loads the see-through palette in a paused
// frame and walks the view into the page. The page drawn is `sv.draw.page`; show it with
// show_page when the frame is complete.
WalkStats draw_stereo_view(pc::Vga& vga, TerrainCache& cache, StereoView& sv, const ViewState& view,
                           const FrameRequest& request);

}  // namespace skyrun
