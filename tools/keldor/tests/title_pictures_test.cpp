#include "tools/keldor/title_pictures.h"

#include <gtest/gtest.h>

namespace keldor {
namespace {

using namespace skyrun;

int count(const StereoPicture& p, uint8_t bits) {
  return static_cast<int>(std::count(p.pixels.begin(), p.pixels.end(), bits));
}

TEST(TitlePictures, EagleIsAStereoPairThatSurvivesItsFile) {
  StereoPicture eagle = draw_eagle();
  ASSERT_EQ(eagle.width, kEagleWidth);
  ASSERT_EQ(eagle.height, kEagleRows);
  EXPECT_GT(count(eagle, kImageA), 150);
  EXPECT_GT(count(eagle, kImageB), 150);  // the images differ: the bird has depth
  auto back = decode_eagle(encode_eagle(eagle));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pixels, eagle.pixels);
}

// A square plateau round the start of the flight, seen on the title contour map.
TEST(TitlePictures, ContourMapPlacesTheRegionAndSeparatesByHeight) {
  // The start of the free flight, A 1479 and B 115, falls on the title screen's cross.
  EXPECT_EQ((1479 - kTitleMapA) / 4, 307);
  EXPECT_EQ(479 - (115 - kTitleMapB) / 4, 456);

  struct Case {
    uint8_t height;
    int separation;  // columns between the image A and image B outlines
  };
  for (Case c : {Case{40, 7}, Case{100, 5}, Case{200, 2}, Case{255, 0}}) {
    SCOPED_TRACE(int{c.height});
    Heightmap map;
    for (int b = 75; b < 155; ++b) {
      for (int a = 1439; a < 1519; ++a) map.at(a, b) = c.height;
    }
    StereoPicture p = draw_contour_title(map);
    // The plateau's western edge, on the row of the start: image A sits right of image B.
    const int y = 456;
    int first_a = -1, first_b = -1;
    for (int x = 0; x < p.width; ++x) {
      if (first_a < 0 && (p.at(x, y) & kImageA)) first_a = x;
      if (first_b < 0 && (p.at(x, y) & kImageB)) first_b = x;
    }
    ASSERT_GE(first_a, 0);
    ASSERT_GE(first_b, 0);
    EXPECT_EQ(first_a - first_b, c.separation);
    EXPECT_NEAR((first_a + first_b) / 2, (1439 - kTitleMapA) / 4, 4);
    if (c.height == 255) {
      EXPECT_GT(count(p, kImageA | kImageB), 50);  // drawn black
    }
    auto back = decode_contour(encode_contour(p));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pixels, p.pixels);
  }
}

}  // namespace
}  // namespace keldor
