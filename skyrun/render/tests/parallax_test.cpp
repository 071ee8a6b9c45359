// The parallax table: depth index to the offsets of the two images.
#include "skyrun/render/parallax.h"

#include <gtest/gtest.h>

namespace skyrun {
namespace {

TEST(ParallaxTable, SeparationIsRoundedAndSplitWithTheOddPixelToImageA) {
  ParallaxTable t = make_parallax_table();
  struct Case {
    int depth, a, b;  // s = round(191 d / (d + 100)), a = ceil(s / 2), b = floor(s / 2)
  } cases[] = {
      {0, 0, 0},       // at the viewer: no separation
      {1, 1, 1},       // 1.89 -> 2
      {5, 5, 4},       // 9.10 -> 9
      {100, 48, 48},   // 95.5 -> 96, the half to the even neighbour
      {300, 72, 71},   // 143.25 -> 143
      {1600, 90, 90},  // 179.76 -> 180
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.offset_a[c.depth], c.a) << c.depth;
    EXPECT_EQ(t.offset_b[c.depth], c.b) << c.depth;
  }
}

TEST(ParallaxTable, SeparationGrowsWithDepthAndStaysBelow191) {
  ParallaxTable t = make_parallax_table();
  int last = 0;
  for (int d = 0; d <= kMaxDepthIndex; ++d) {
    int s = t.offset_a[d] + t.offset_b[d];
    ASSERT_GE(s, last) << d;
    ASSERT_LT(s, 191) << d;
    ASSERT_LE(t.offset_b[d], t.offset_a[d]);
    ASSERT_LE(t.offset_a[d] - t.offset_b[d], 1);
    last = s;
  }
}

}  // namespace
}  // namespace skyrun
