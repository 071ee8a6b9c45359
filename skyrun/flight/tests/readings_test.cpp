// The panel's readings: number patterns, compass, altimeter and the horizon bars.
#include "skyrun/flight/readings.h"

#include <gtest/gtest.h>

namespace skyrun {
namespace {

TEST(FormatUsing, Patterns) {
  struct Case {
    const char* pattern;
    std::initializer_list<double> values;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"###", {90}, "", " 90"},
      {"###", {-5}, "", " -5"},
      {"#####", {2000}, "", " 2000"},
      {"#.##", {0.5}, "", "0.50"},
      {"#.##", {0.125}, "", "0.12"},  // halves to the even neighbour
      {"### ### #.##", {18, 36, 0.45}, "", " 18  36 0.45"},
      {"### ### &", {300, 7}, "1232", "300   7 1232"},
      {"##", {12345}, "", "12345"},  // too wide: printed whole
  };
  for (const Case& c : cases) EXPECT_EQ(format_using(c.pattern, c.values, c.text), c.want);
}

TEST(Readings, CompassAndAltimeter) {
  EXPECT_EQ(compass_reading(0), 90);     // flying east
  EXPECT_EQ(compass_reading(360), 0);    // north
  EXPECT_EQ(compass_reading(720), 270);  // west
  EXPECT_EQ(compass_reading(1080), 180);
  EXPECT_EQ(compass_reading(1438), 90);  // 449.5 rounds to the even 450 - 360
  EXPECT_EQ(altitude_feet(0), 2000);
  EXPECT_EQ(altitude_feet(4), 2025);  // one height step
  EXPECT_EQ(altitude_feet(-8), 1950);
}

TEST(HorizonBars, LevelTiltedAndClipped) {
  HorizonBars level = horizon_bars(0, 0, true);
  ASSERT_TRUE(level.left && level.right);
  EXPECT_EQ(level.left->y1, 439);
  EXPECT_EQ(level.left->y2, 439);
  EXPECT_EQ(level.right->y1, 439);
  EXPECT_EQ(level.right->y2, 439);

  HorizonBars banked = horizon_bars(0, 180, true);  // 45 degrees
  ASSERT_TRUE(banked.left && banked.right);
  EXPECT_EQ(banked.left->y1, 439 - 42);
  EXPECT_EQ(banked.left->y2, 439 - 17);
  EXPECT_EQ(banked.right->y2, 439 + 17);
  EXPECT_EQ(horizon_bars(0, 180, false).left->y1, 314 - 32);

  // Nose up 30 degrees: the bars move down; nose down 45 degrees: up.
  EXPECT_EQ(horizon_bars(1320, 0, true).left->y2, 439 + 30);
  EXPECT_EQ(horizon_bars(180, 0, true).left->y2, 439 - 45);
}

TEST(HorizonBars, OuterEndMovesToTheBoxEdge) {
  // Nose up 20 degrees and banked: the right bar's outer end would lie below row 479.
  HorizonBars b = horizon_bars(1360, 180, true);
  ASSERT_TRUE(b.right);
  EXPECT_EQ(b.right->y1, 479);
  EXPECT_GT(b.right->x1, 344);
  EXPECT_LT(b.right->x1, 380);
  EXPECT_EQ(b.right->x2, 344);
  // On the 350-row screen nose up 30 degrees puts the inner ends at 314 + 30 and 314 + 30.
  HorizonBars ega = horizon_bars(1320, 0, false);
  ASSERT_TRUE(ega.left);
  EXPECT_EQ(ega.left->y2, 344);
  // Nose down 45 degrees and banked: the left bar's inner end lies above the box.
  HorizonBars high = horizon_bars(180, 180, true);
  EXPECT_FALSE(high.left);
  EXPECT_TRUE(high.right);
}

}  // namespace
}  // namespace skyrun
