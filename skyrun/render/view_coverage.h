#pragma once
// How much of the 3-D view the drawn ground covers: for each screen column the rows from the
// highest inked pixel down to the bottom of the view count as ground. Used to check that a
// flight (the canned tour) keeps the terrain in sight.
#include "skyrun/render/stereo_view.h"

namespace skyrun {

struct ViewCoverage {
  double share = 0;  // ground rows over all rows of the view, 0..1
  int inked = 0;     // pixels of the view that are not background
};

// Reads the page shown on the screen, rows 0..view_bottom.
ViewCoverage measure_view_coverage(const pc::Video& video, int view_bottom);

// Draws one flying frame (the flying far limits and doubling rows of `sv.lod`, the panel
// shown) from `view`, shows it and measures it.
ViewCoverage flying_view_coverage(pc::Video& video, TerrainCache& cache, StereoView& sv,
                                  const ViewState& view);

}  // namespace skyrun
