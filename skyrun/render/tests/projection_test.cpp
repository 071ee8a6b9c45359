// The sine table and project_sample: the fixed-point steps, the guards near and behind the
// viewer, the off-screen scaling and the rows of the 350-row screen.
#include "skyrun/render/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace skyrun {
namespace {

ProjectionSetup setup(int16_t heading, int16_t pitch, int16_t bank, bool ega = false) {
  ProjectionSetup s;
  set_view_angles(s, ViewAngles{heading, pitch, bank}, ega);
  return s;
}

TEST(SineTable, HalfDegreeEntriesWithMinusOneAt270Degrees) {
  const auto& t = sine_table();
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[90], 23170);  // 45 degrees
  EXPECT_EQ(t[180], 32767);
  EXPECT_EQ(t[360], 0);
  EXPECT_EQ(t[540], -32768);
  for (int i = 0; i < 900; ++i) {
    ASSERT_LE(std::abs(t[i] - 32767 * std::sin(i * std::numbers::pi / 360)), 1.0) << i;
  }
}

TEST(ProjectSample, PointsInFront) {
  struct Case {
    const char* what;
    ProjectionSetup s;
    int16_t dx, dy, dz;
    bool far;
    ProjectedPoint want;
  } cases[] = {
      // 4000 units east and 400 below, looking east: D 3999, v 3998, V -400.
      {"ahead and below", setup(0, 0, 0), 1000, 0, -400, true, {320, 320, 249, false}},
      // Banked 90 degrees, the point below the nose lies to the left of the centre.
      {"banked", setup(0, 0, 360), 1000, 0, -400, true, {240, 240, 249, false}},
      // Above the nose: a row above the screen.
      {"above", setup(0, 0, 0), 1000, 0, 4000, true, {320, -560, 249, false}},
      // Nose down 90 degrees: a point straight below, v = 400, passes the guard.
      {"straight down", setup(0, 360, 0), 0, 0, -400, true, {320, 240, 25, false}},
      // Looking north, a point to the east lies to the right.
      {"to the right", setup(360, 0, 0), 100, 1000, 0, true, {399, 240, 249, false}},
      // Near form: world units at four times the precision, the depth shifted by 6.
      {"near", setup(0, 0, 0), 400, 0, -40, false, {320, 320, 24, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(project_sample(c.s, c.dx, c.dy, c.dz, c.far), c.want) << c.what;
  }
}

TEST(ProjectSample, BehindAndAtTheViewerLandFarOffInTheirOwnDirection) {
  ProjectionSetup east = setup(0, 0, 0);
  // Behind and a little to the left: X = 399 is scaled by 4 once, v becomes 0.
  EXPECT_EQ(project_sample(east, -1000, 100, 0, true), (ProjectedPoint{-1276, 240, 0, true}));
  // Behind and to the right and above.
  ProjectedPoint p = project_sample(east, -1000, -30, 20, true);
  EXPECT_GT(p.column, 640);
  EXPECT_LT(p.row, 0);
  EXPECT_TRUE(p.behind);
  // At the viewer's own position and height: the scaling stops at once.
  EXPECT_EQ(project_sample(east, 0, 0, 0, false), (ProjectedPoint{320, 240, 0, true}));
  // Just in front but too close for the division (the guard fails at v = 2): scaled, in front.
  EXPECT_EQ(project_sample(east, 1, 0, -50, false), (ProjectedPoint{320, 1040, 0, false}));
}

TEST(ProjectSample, RowsOfThe350RowScreenAreThreeQuarters) {
  ProjectionSetup vga = setup(0, 0, 0), ega = setup(0, 0, 0, true);
  struct Case {
    int16_t dx, dz;
    int16_t vga_row, ega_row;
  } cases[] = {
      {1000, -400, 320, 240},
      {1000, 4000, -560, -420},     // negative rows shift arithmetically
      {201, -12000, 12210, 12210},  // beyond 10922 the row stays as it is
  };
  for (const Case& c : cases) {
    EXPECT_EQ(project_sample(vga, c.dx, 0, c.dz, true).row, c.vga_row) << c.dz;
    EXPECT_EQ(project_sample(ega, c.dx, 0, c.dz, true).row, c.ega_row) << c.dz;
  }
}

TEST(ProjectSample, NearAndFarFormsAgree) {
  for (int16_t heading : {0, 100, 360, 700, 1000, 1300}) {
    ProjectionSetup s = setup(heading, 20, 1430);
    for (int wx : {-3200, -1600, 1600, 3200}) {
      for (int wy : {-2400, 0, 2400}) {
        ProjectedPoint near = project_sample(s, int16_t(wx), int16_t(wy), -300, false);
        ProjectedPoint far = project_sample(s, int16_t(wx / 4), int16_t(wy / 4), -300, true);
        ASSERT_EQ(near.behind, far.behind) << heading << " " << wx << "," << wy;
        // Off the screen the far form is coarse; that is where it is not used.
        if (near.behind || std::abs(near.row) > 1000 || std::abs(near.column) > 1000) continue;
        EXPECT_NEAR(near.column, far.column, 2) << heading << " " << wx << "," << wy;
        EXPECT_NEAR(near.row, far.row, 2) << heading << " " << wx << "," << wy;
        EXPECT_NEAR(near.depth, far.depth, 1) << heading << " " << wx << "," << wy;
      }
    }
  }
}

}  // namespace
}  // namespace skyrun
