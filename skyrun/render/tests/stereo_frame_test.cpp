// Whole frames of the stereo view on the emulated screen: the eight view directions on both
// screens, stereo off, a ridge hiding what lies behind it, and shadows in a paused frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render_fixture.h"
#include "skyrun/render/stereo_view.h"

namespace skyrun {
namespace {

using testing::Screen;

// Rolling ground, every sample at most 60 height steps (240 units) high.
uint8_t rolling(int oa, int ob) {
  return static_cast<uint8_t>(30 + 30 * std::sin(oa * 0.7) * std::cos(ob * 0.45));
}

ViewState viewer(int a, int b, int32_t alt, int16_t heading) {
  ViewState v;
  v.pos_x = 16 * a + 8, v.pos_y = 16 * b + 8;
  v.quarter_x = int16_t(v.pos_x / 4), v.quarter_y = int16_t(v.pos_y / 4);
  v.alt = alt;
  v.heading = heading;
  return v;
}

struct Colours {
  int red = 0, cyan = 0, black = 0, other = 0;
  int non_white() const { return red + cyan + black + other; }
};

Colours shown_colours(const Screen& s, int y1, int y2) {
  Colours c;
  for (int y = y1; y <= y2; ++y) {
    for (int x = 0; x < 640; ++x) {
      switch (s.shown(x, y)) {
        case kWhite:
          break;
        case kRed:
          ++c.red;
          break;
        case kCyan:
          ++c.cyan;
          break;
        case kBlack:
          ++c.black;
          break;
        default:
          ++c.other;
          break;
      }
    }
  }
  return c;
}

class StereoFrameTest : public ::testing::Test {
 protected:
  void terrain(const std::function<uint8_t(int, int)>& height) {
    files_ = MemoryFiles{};
    testing::make_terrain(files_, cache_, height);
  }
  WalkStats frame(Screen& s, StereoView& sv, const ViewState& v, FrameRequest request = {}) {
    sv.draw = s.ds;
    WalkStats stats = draw_stereo_view(s.vga, cache_, sv, v, request);
    show_page(s.vga, sv.draw.page);
    s.ds = sv.draw;
    return stats;
  }

  MemoryFiles files_;
  TerrainCache cache_;
};

TEST_F(StereoFrameTest, EightViewDirectionsShowSkyAboveAndGroundBelowInRedAndCyan) {
  terrain(rolling);
  for (bool vga : {true, false}) {
    Screen s(vga);
    StereoView sv;
    int horizon = vga ? 240 : 180, bottom = vga ? 379 : 263;
    for (int16_t dir = 0; dir < kFullTurn; dir += 180) {
      // Level flight above every hill: the ground lies below the horizon line in every view.
      ViewState v = viewer(1400, 900, 400, 400);
      v.view_dir = dir;
      WalkStats stats = frame(s, sv, v);
      SCOPED_TRACE(::testing::Message() << (vga ? "VGA" : "EGA") << " view " << dir);
      EXPECT_GT(stats.samples, 500);
      EXPECT_EQ(shown_colours(s, 0, horizon - 1).non_white(), 0);
      Colours ground = shown_colours(s, horizon, bottom);
      EXPECT_GT(ground.red, 500);
      EXPECT_GT(ground.cyan, 500);
      EXPECT_GT(ground.black, 50);  // near lines, where the two images still overlap
      EXPECT_EQ(ground.other, 0);
      // The page drawn is the one shown; the other page's bits never show.
      EXPECT_EQ(sv.draw.page, dir / 180 % 2 == 0 ? 1 : 0);
    }
  }
}

TEST_F(StereoFrameTest, WithStereoOffEveryLineIsBlack) {
  terrain(rolling);
  Screen s;
  s.ds.stereo_on = false;
  StereoView sv;
  frame(s, sv, viewer(1400, 900, 400, 0));
  Colours c = shown_colours(s, 0, 379);
  EXPECT_GT(c.black, 1000);
  EXPECT_EQ(c.red + c.cyan + c.other, 0);
}

TEST_F(StereoFrameTest, ARidgeHidesTheValleyBehindItInBothImages) {
  // A ridge 400 units high across the view 20 to 40 steps ahead, seen from 200 units: two
  // terrains that differ only behind the ridge give the same picture.
  auto ridge_then = [](int behind) {
    return [behind](int oa, int) -> uint8_t {
      int a = 4 * oa;
      if (a >= 1420 && a < 1440) return 100;
      if (a >= 1440) return static_cast<uint8_t>(behind * ((oa * 7 + 3) % 5) / 4);
      return 0;
    };
  };
  std::vector<uint32_t> first;
  for (int behind : {0, 40}) {
    terrain(ridge_then(behind));
    Screen s;
    StereoView sv;
    frame(s, sv, viewer(1400, 900, 200, 0));
    pc::Frame picture;
    s.m.video().render(picture, true);
    if (first.empty()) {
      first = picture.pixels;
      EXPECT_GT(shown_colours(s, 0, 239).non_white(), 1000);  // the ridge rises above the eye
    } else {
      EXPECT_EQ(picture.pixels, first);
    }
  }
}

TEST_F(StereoFrameTest, APausedFrameDrawsSeeThroughAndIsShownOncePastTheFlyingLimit) {
  terrain(rolling);
  Screen s;
  StereoView sv;
  FrameRequest paused;
  paused.paused = true;
  frame(s, sv, viewer(1400, 900, 400, 0));  // page 1, shown
  for (bool early : {false, true}) {
    paused.show_early = early;
    sv.draw = s.ds;
    draw_stereo_view(s.vga, cache_, sv, viewer(1400, 900, 400, 0), paused);
    s.ds = sv.draw;
    ASSERT_EQ(sv.draw.page, 0);
    // Page 0 drawn over page 1: entries 1, 2, 3 show it, entry 4 (page 1 red) still shows red.
    // Shown early, page 0 alone decides: entry 4 is white.
    EXPECT_EQ(s.m.video().palette(1), kRed) << early;
    EXPECT_EQ(s.m.video().palette(4), early ? kWhite : kRed) << early;
    show_page(s.vga, 0);
    swap_page(s.ds);  // the next paused frame draws page 0 again
    show_page(s.vga, 1);
  }
}

TEST_F(StereoFrameTest, ShadowedGroundStaysWhiteInAPausedFrame) {
  terrain(rolling);
  // Shadow file 0: every sample east of A 1500 lies in shadow.
  std::vector<uint8_t> shadows(kShadowFileBytes, 0);
  for (int a = 1500; a < kGridA; ++a) {
    for (int b = 0; b < kGridB; ++b) {
      shadows[shadow_block(a, b) * kBlockBytes + shadow_byte(a, b)] |=
          uint8_t(1 << shadow_bit_index(a));
    }
  }
  files_.put(kShadowTimes[0].file.data(), shadows);
  ASSERT_TRUE(open_shadow(cache_, files_, 0));

  FrameRequest paused;
  paused.paused = true;
  paused.panel_shown = false;
  Screen lit, shaded;
  StereoView sv1, sv2;
  WalkStats full = frame(lit, sv1, viewer(1400, 900, 400, 0), paused);
  paused.shadows = true;
  frame(shaded, sv2, viewer(1400, 900, 400, 0), paused);
  EXPECT_GT(full.samples, 20000);
  EXPECT_GT(full.last_row, 1000);  // the paused far limit
  // Looking east, everything beyond 100 steps is in shadow: far less is drawn, but the near
  // ground still is.
  Colours with = shown_colours(shaded, 0, 479), without = shown_colours(lit, 0, 479);
  EXPECT_GT(with.non_white(), 1000);
  EXPECT_LT(with.non_white(), without.non_white() / 2);
}

}  // namespace
}  // namespace skyrun
