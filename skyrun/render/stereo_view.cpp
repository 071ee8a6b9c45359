/*
 * Draws one frame by preparing the page and then letting the terrain walk call back into the
 * drawer, which rasterises each mesh edge per image. The edges share the horizons in the draw
 * state, so what gets hidden depends on the order in which they arrive.
 */
#include "skyrun/render/stereo_view.h"

#include "platform/vga.h"
#include "skyrun/render/raster_internal.h"
#include "skyrun/render/view_walk_impl.h"

namespace skyrun {

void MeshDrawer::edge(const ScreenPoint& p, const ScreenPoint& q, bool shadow) {
  // Colour 0 sets no pixels, yet the edge still raises the horizon and hides later edges behind
  // it.
  uint8_t a = shadow ? 0 : ds_.colour_a, b = shadow ? 0 : ds_.colour_b;
  bool hidden_a = detail::hidden_on_view(ds_, ds_.horizon_a, p.col_a, p.row, q.col_a, q.row);
  bool hidden_b = detail::hidden_on_view(ds_, ds_.horizon_b, p.col_b, p.row, q.col_b, q.row);
  if (hidden_a && hidden_b) return;
  if (fill_) {
    if (!hidden_a) edge_fill(vga_, ds_, Image::kA, {p.col_a, p.row}, {q.col_a, q.row}, a);
    if (!hidden_b) edge_fill(vga_, ds_, Image::kB, {p.col_b, p.row}, {q.col_b, q.row}, b);
  } else {
    if (!hidden_a) edge_line(vga_, ds_, Image::kA, {p.col_a, p.row}, {q.col_a, q.row}, a);
    if (!hidden_b) edge_line(vga_, ds_, Image::kB, {p.col_b, p.row}, {q.col_b, q.row}, b);
  }
}

WalkStats draw_stereo_view(pc::Vga& vga, TerrainCache& cache, StereoView& sv, const ViewState& view,
                           const FrameRequest& request) {
  // The last argument selects 350-row projection, where row 320 becomes 240.
  set_view_angles(sv.setup, derive_view_angles(view), !sv.draw.vga);
  swap_page(sv.draw);
  // Must precede the walk: it resets both horizons to just below the view.
  begin_page(vga, sv.draw, sv.draw.draw_planes, request.panel_shown);
  if (request.paused) see_through(vga, sv.draw.page);
  select_planes(vga, sv.draw.draw_planes);

  ViewFrame frame;
  frame.paused = request.paused;
  frame.shadows = request.paused && request.shadows;
  frame.stereo_on = sv.draw.stereo_on;
  frame.limits = request.paused ? WalkLimits{kPausedFarAxis, kPausedFarDiag}
                                : WalkLimits{sv.lod.far_axis, sv.lod.far_diag};
  frame.poll_keys = request.poll_keys;
  if (request.paused && request.show_early) {
    // The callback outlives this block, so the page number is captured by value.
    int page = sv.draw.page;
    frame.passed_flying_limit = [&vga, page] { show_page(vga, page); };
  }
  MeshDrawer drawer(vga, sv.draw, request.paused && request.fill && !request.shadows);
  return detail::walk_view(cache, view, sv.setup, sv.lod, sv.parallax, sv.rows, frame, drawer);
}

}  // namespace skyrun
