/*
 * Draws a flying frame, shows its page, then reads the pixels back through the palette, so that
 * what counts is what the screen displays.
 */
#include "skyrun/render/view_coverage.h"

#include "platform/video.h"

namespace skyrun {

ViewCoverage measure_view_coverage(const pc::Video& video, int view_bottom) {
  constexpr uint8_t kWhite = 63;
  ViewCoverage c;
  long ground_rows = 0;
  for (int x = 0; x < kScreenWidth; ++x) {
    int top = -1;
    for (int y = 0; y <= view_bottom; ++y) {
      if (video.palette(video.pixel_at(x, y)) == kWhite) continue;
      ++c.inked;
      if (top < 0) top = y;
    }
    // White gaps below the topmost inked pixel count as ground too: with view_bottom 379 and top
    // 240 the column adds 140 rows; an all-white column adds none.
    if (top >= 0) ground_rows += view_bottom + 1 - top;
  }
  c.share = double(ground_rows) / (double(kScreenWidth) * (view_bottom + 1));
  return c;
}

ViewCoverage flying_view_coverage(pc::Video& video, TerrainCache& cache, StereoView& sv,
                                  const ViewState& view) {
  if (!video.graphics()) open_stereo_screen(video, sv.draw, true);
  FrameRequest request;
  draw_stereo_view(video.vga(), cache, sv, view, request);
  show_page(video.vga(), sv.draw.page);
  return measure_view_coverage(video, sv.draw.view_bottom);
}

}  // namespace skyrun
