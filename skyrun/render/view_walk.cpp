/*
 * Maps view headings to sectors and instantiates the walker template for virtual sinks.
 */
#include "skyrun/render/view_walk.h"

#include "skyrun/render/view_walk_impl.h"

namespace skyrun {

int view_sector(int16_t view_heading) {
  // The modulo wraps the last half sector to east: 1350 gives 8, hence 0.
  return ((view_heading + 90) / 180) % 8;
}

WalkStats draw_view(TerrainCache& cache, const ViewState& view, const ProjectionSetup& setup,
                    const Lod& lod, const ParallaxTable& parallax, RowPoints& rows,
                    ViewFrame& frame, ViewSink& sink) {
  return detail::walk_view(cache, view, setup, lod, parallax, rows, frame, sink);
}

}  // namespace skyrun
