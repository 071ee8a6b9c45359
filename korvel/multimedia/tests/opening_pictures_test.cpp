// The opening pictures: the frame logic with scripted random numbers, and the pictures on
// displays with and without the 640x480 screen.
#include "korvel/multimedia/opening_pictures.h"

#include <deque>

#include "media_fixture.h"

namespace korvel {
namespace {

RandomSource sequence(std::deque<double> values, double then = 0.5) {
  return [values, then]() mutable {
    if (values.empty()) return then;
    double v = values.front();
    values.pop_front();
    return v;
  };
}

TEST(RisingCircles, RadiusIsSmoothedTowardsTheLastOne) {
  struct Case {
    int16_t last;
    double rnd;
    int radius;
  } cases[] = {
      {40, 0.0, 15},   // t 5 is 35 below: raised by 10
      {40, 0.99, 69},  // t 79 is 39 above: lowered by 10
      {40, 0.5, 42},   // t 42: kept
      {10, 0.4, 35},   // t 35 is exactly 25 above: kept
  };
  for (const auto& c : cases) {
    RisingCircles p;
    p.radius = c.last;
    auto circles = rising_circles_frame(p, sequence({c.rnd}));
    EXPECT_EQ(circles[0].r, c.radius) << c.last << " " << c.rnd;
    EXPECT_EQ(p.radius, c.radius);
  }
}

TEST(RisingCircles, FourCirclesRiseAndStartAgainAtTheBottom) {
  RisingCircles p;
  auto c = rising_circles_frame(p, sequence({0.5, 0.0, 0.5, 0.99, 0.5, 0.5, 0.0, 0.5}));
  EXPECT_EQ(c[0].x, 80);
  EXPECT_EQ(c[0].y, 400);
  EXPECT_EQ(c[0].colour, 1);
  EXPECT_EQ(c[1].x, 320);
  EXPECT_EQ(c[1].y, 80);  // 480 - y
  EXPECT_EQ(c[1].r, 65);
  EXPECT_EQ(c[1].colour, 0);  // colour 16 wraps round to black
  EXPECT_EQ(c[2].y, 400);
  EXPECT_EQ(c[3].x, 560);
  EXPECT_EQ(c[3].r, 5);
  EXPECT_EQ(p.y, 399);
  int frames = 1;
  while (!p.restart) {
    rising_circles_frame(p, sequence({}));
    ++frames;
  }
  EXPECT_EQ(frames, 321);  // rows 400 down to 80
  EXPECT_EQ(p.y, 400);
}

TEST(BouncingDisc, StaysOnTheScreenAndTurnsAtTheEdges) {
  BouncingDisc p;
  p.x = 1;
  p.dx = 4;
  bouncing_disc_step(p, sequence({0.0, 0.5}));  // x + 0 - 2 = -1: kept at 0, turns
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.dx, -4);
  EXPECT_EQ(p.y, 230);
  PictureRandom rnd(12345);
  RandomSource source = [&] { return rnd.next(); };
  for (int i = 0; i < 100000; ++i) {
    bouncing_disc_step(p, source);
    ASSERT_GE(p.x, 0);
    ASSERT_LE(p.x, 620);
    ASSERT_GE(p.y, 0);
    ASSERT_LE(p.y, 460);
  }
}

TEST(PictureRandom, StaysWithinZeroAndOne) {
  PictureRandom r(0);
  for (int i = 0; i < 100000; ++i) {
    double v = r.next();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
  }
}

struct OpeningOnDisplay : ::testing::Test {
  void run_with(pc::Adapter adapter, int keys) {
    pc::Machine m{testing::media_config(adapter)};
    Terminal t{m};
    for (int i = 0; i < keys; ++i) m.keyboard().push(pc::KeyPress{' ', 57});
    show_opening_pictures(t);
    keys_left = m.keyboard().has_buffered();
    mode = m.video().mode();
  }
  bool keys_left = false;
  int mode = -1;
};

TEST_F(OpeningOnDisplay, KeysEndBothPicturesOnVga) {
  run_with(pc::Adapter::kVga, 2);
  EXPECT_FALSE(keys_left);
  EXPECT_EQ(mode, 0x12);
}

TEST_F(OpeningOnDisplay, SkippedWithoutA640x480Screen) {
  run_with(pc::Adapter::kEga, 1);
  EXPECT_TRUE(keys_left);  // both ended at once, no key taken
}

}  // namespace
}  // namespace korvel
