// View angles of the eight view directions, the sectors of the view heading, and the
// level-of-detail rules.
#include <gtest/gtest.h>

#include "skyrun/render/view_state.h"
#include "skyrun/render/view_walk.h"

namespace skyrun {
namespace {

TEST(ViewAngles, EightDirectionsFromHeadingPitchAndBank) {
  // Heading 400, pitch 40 (10 degrees nose down), bank 1420 (5 degrees the other way):
  // p = 20 and b = -10 for the diagonal views.
  struct Case {
    int16_t view_dir;
    ViewAngles want;
  } cases[] = {
      {0, {400, 40, 1420}},      {180, {220, 30, 10}},    {360, {40, 20, 40}},
      {540, {1300, 1430, 30}},   {720, {1120, 1400, 20}}, {900, {940, 1410, 1430}},
      {1080, {760, 1420, 1400}}, {1260, {580, 10, 1410}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(derive_view_angles(400, 40, 1420, c.view_dir), c.want) << c.view_dir;
  }
}

TEST(ViewAngles, DiagonalViewsStayEven) {
  // Pitch 6 and bank 1436 give p = 3, b = -2: odd mixes are lowered by one.
  EXPECT_EQ(derive_view_angles(0, 6, 1436, 180), (ViewAngles{1260, 4, 0}));
  EXPECT_EQ(derive_view_angles(0, 6, 1436, 900), (ViewAngles{540, 1434, 1438}));
  // Level flight: the side views are level too.
  EXPECT_EQ(derive_view_angles(360, 0, 0, 360), (ViewAngles{0, 0, 0}));
  EXPECT_EQ(derive_view_angles(360, 0, 0, 1080), (ViewAngles{720, 0, 0}));
}

TEST(ViewSector, BordersBelongToTheSectorThatStartsThere) {
  struct Case {
    int16_t heading;
    int sector;
  } cases[] = {{0, 0},   {89, 0},  {90, 1},   {269, 1},  {270, 2},  {449, 2},  {450, 3}, {630, 4},
               {810, 5}, {990, 6}, {1169, 6}, {1170, 7}, {1349, 7}, {1350, 0}, {1438, 0}};
  for (const Case& c : cases) EXPECT_EQ(view_sector(c.heading), c.sector) << c.heading;
}

TEST(AdaptDetail, SlowFramesBringTheDoublingNearerAndFastOnesPushItOut) {
  Lod lod;
  adapt_detail(lod, 0.56);  // above 0.5 + 0.05
  EXPECT_EQ(lod.first_double_diag, 23);
  EXPECT_EQ(lod.first_double_axis, 17);
  adapt_detail(lod, 0.5);  // within the tolerance: no change
  adapt_detail(lod, 0.45);
  EXPECT_EQ(lod.first_double_diag, 23);
  adapt_detail(lod, 0.44);
  EXPECT_EQ(lod.first_double_diag, 24);
  EXPECT_EQ(lod.first_double_axis, 18);

  // The pair: 20 -> 21 leaves the axis row at 15, and 21 -> 20 too.
  lod.first_double_diag = 20, lod.first_double_axis = 15;
  adapt_detail(lod, 0.1);
  EXPECT_EQ(lod.first_double_diag, 21);
  EXPECT_EQ(lod.first_double_axis, 15);
  adapt_detail(lod, 0.9);
  EXPECT_EQ(lod.first_double_diag, 20);
  EXPECT_EQ(lod.first_double_axis, 15);
}

TEST(AdaptDetail, AxisRowFollowsTheDiagonalRowOverTheWholeRange) {
  Lod lod;
  auto expected_axis = [](int d) { return d - (d + 3) / 4; };
  for (int i = 0; i < 60; ++i) {
    adapt_detail(lod, 2.0);
    ASSERT_EQ(lod.first_double_axis, expected_axis(lod.first_double_diag));
  }
  EXPECT_EQ(lod.first_double_diag, 4);
  for (int i = 0; i < 60; ++i) {
    adapt_detail(lod, 0.0);
    ASSERT_EQ(lod.first_double_axis, expected_axis(lod.first_double_diag));
  }
  EXPECT_EQ(lod.first_double_diag, 48);
}

TEST(AdaptDetail, ToleranceAndAxisLimitFollowTheSettings) {
  Lod lod;
  set_cycle_time(lod, 0.7);
  EXPECT_EQ(lod.cycle_tol, 0.1);
  set_cycle_time(lod, 0.3);
  EXPECT_EQ(lod.cycle_tol, 0.05);
  set_far_diag(lod, 300);
  EXPECT_EQ(lod.far_axis, 225);
  set_far_diag(lod, 242);  // 181.5 -> 182, the half to the even neighbour
  EXPECT_EQ(lod.far_axis, 182);
}

}  // namespace
}  // namespace skyrun
