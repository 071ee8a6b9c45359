#include <gtest/gtest.h>

#include "../backends/sdl/window_geometry.h"

namespace pc::sdl {
namespace {

TEST(SdlGeometry, EveryModeIsShownFourByThree) {
  EXPECT_EQ(display_size({720, 400}), (Size{720, 540}));  // 25-row VGA text
  EXPECT_EQ(display_size({640, 350}), (Size{640, 480}));  // EGA, 43 rows, mode 10h
  EXPECT_EQ(display_size({640, 480}), (Size{640, 480}));  // mode 12h
  EXPECT_EQ(window_size({640, 350}, 2), (Size{1280, 960}));
  EXPECT_EQ(window_size({720, 400}, 1.5), (Size{1080, 810}));
}

TEST(SdlGeometry, FitTakesTheLargestHalfStepThatHoldsTextMode) {
  struct Case {
    Size room;
    double scale;
  };
  const Case cases[] = {
      {{1904, 1032}, 1.5},  // 1920x1080 desktop less the window's frame: 2 is too tall
      {{2560, 1392}, 2.5}, {{3824, 2112}, 3.5},
      {{4000, 4000}, 4.0}, {{1440, 1080}, 2.0},  // exactly fits
      {{700, 500}, 1.0},                         // smaller than one picture: still 1
  };
  for (const Case& c : cases) EXPECT_EQ(fit_scale(c.room), c.scale) << c.room.w << "x" << c.room.h;
}

TEST(SdlGeometry, PictureIsLetterboxedAndCentred) {
  EXPECT_EQ(picture_rect({640, 480}), (Rect{0, 0, 640, 480}));
  EXPECT_EQ(picture_rect({1920, 1080}), (Rect{240, 0, 1440, 1080}));  // bars left and right
  EXPECT_EQ(picture_rect({800, 1000}), (Rect{0, 200, 800, 600}));     // bars above and below
  EXPECT_EQ(picture_rect({1083, 811}), (Rect{1, 0, 1080, 810}));
  EXPECT_EQ(picture_rect({0, 0}), (Rect{}));
}

TEST(SdlGeometry, PrescaleEnlargesEachAxisToAtLeastThePicture) {
  EXPECT_EQ(prescale({640, 350}, {0, 0, 640, 480}), (Size{1, 2}));
  EXPECT_EQ(prescale({720, 400}, {0, 0, 720, 540}), (Size{1, 2}));
  EXPECT_EQ(prescale({640, 480}, {0, 0, 1280, 960}), (Size{2, 2}));
  EXPECT_EQ(prescale({640, 480}, {240, 0, 1440, 1080}), (Size{3, 3}));
  EXPECT_EQ(prescale({720, 400}, {0, 0, 360, 270}), (Size{1, 1}));  // shrunk window
}

TEST(SdlGeometry, WindowPointsMapToDriverCoordinates) {
  const Rect wide{240, 0, 1440, 1080};  // 640x480 full screen on 1920x1080
  struct Case {
    Point window;
    Rect picture;
    Size frame;
    Point driver;
  };
  const Case cases[] = {
      {{240, 0}, wide, {640, 480}, {0, 0}},
      {{1679, 1079}, wide, {640, 480}, {639, 479}},
      {{960, 540}, wide, {640, 480}, {320, 240}},
      {{10, 540}, wide, {640, 480}, {0, 240}},   // on the bar: held at the edge
      {{1919, -5}, wide, {640, 480}, {639, 0}},  // outside the window
      {{320, 240}, {0, 0, 640, 480}, {640, 350}, {320, 175}},
      {{360, 270}, {0, 0, 720, 540}, {720, 400}, {320, 200}},  // text: x spans 0..639
      {{719, 539}, {0, 0, 720, 540}, {720, 400}, {639, 399}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pointer_position(c.window, c.picture, c.frame), c.driver)
        << c.window.x << "," << c.window.y;
}

TEST(SdlGeometry, DriverPositionsGoBackToWindowPointsThatMapToThem) {
  // Every position of every mode, on pictures at scale 1, 1.5 and 2 and full screen: the
  // host pointer put there reads back as the same position.
  const Size frames[] = {{720, 400}, {640, 350}, {640, 480}};
  const Rect pictures[] = {{0, 0, 640, 480},
                           {0, 0, 720, 540},
                           {10, 4, 960, 720},
                           {240, 0, 1440, 1080},
                           {0, 0, 1280, 960}};
  for (Size f : frames)
    for (Rect pic : pictures)
      for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < 640; ++x) {
          Point w = window_point(Point{x, y}, pic, f);
          ASSERT_EQ(pointer_position(w, pic, f), (Point{x, y}))
              << f.w << "x" << f.h << " on " << pic.w << "x" << pic.h << " at " << x << "," << y;
        }
  EXPECT_EQ(window_point(Point{320, 240}, Rect{240, 0, 1440, 1080}, Size{640, 480}),
            (Point{960 + 1, 540 + 1}));
}

}  // namespace
}  // namespace pc::sdl
