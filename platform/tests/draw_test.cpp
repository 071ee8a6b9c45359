// The drawing library on small fixtures: end points, extents, arcs, fills that must not
// leak, exclusive-or puts, clipping of absurd coordinates and the errors callers trap.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "hershey.h"
#include "platform/machine.h"

namespace {

// Turns degrees into the radians arc() takes. Cutting pi short keeps 360 * kDegree just under a
// full turn (6.2831853 against 6.28318531), so a whole circle is not pushed past the upper limit
// by rounding.
constexpr double kDegree = 3.14159265 / 180;

pc::Config config() {
  pc::Config c;
  c.sound = false;
  return c;
}

// Gives each test a machine of its own in mode 0x10, 640 by 350 pixels in 16 colours. Tests that
// draw without calling clear() first rely on that mode starting with a black screen, and several
// index with the literals 640 and 350, so they depend on this mode too.
struct DrawTest : ::testing::Test {
  pc::Machine m{config()};
  // Refers into m, so it must be declared after it: members are initialised in order of
  // declaration.
  pc::Draw& d = m.graphics().draw();
  void SetUp() override { m.video().set_mode(0x10); }

  struct Box {
    // The start values are reversed so that the first matching pixel replaces all four. If nothing
    // matches, x1 stays above x2 and count stays 0.
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
    int count = 0;
  };
  // Finds the bounding box and number of pixels of one colour by reading back the whole screen.
  // Other colours are ignored, so a shape can be measured while something else is visible.
  Box extent(int colour) const {
    Box b;
    for (int y = 0; y < d.height(); ++y)
      for (int x = 0; x < d.width(); ++x)
        if (d.get_pixel(x, y) == colour) {
          b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
          b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
          ++b.count;
        }
    return b;
  }
  // Copies the screen row by row, so pixel (x, y) is at index y * width + x. Tests compare two
  // such copies to find changes anywhere, not just near the shape.
  std::vector<int> screen() const {
    std::vector<int> s;
    for (int y = 0; y < d.height(); ++y)
      for (int x = 0; x < d.width(); ++x) s.push_back(d.get_pixel(x, y));
    return s;
  }
  // Sets about `density` of the pixels to the colour and leaves the others as they were, so two
  // calls lay one pattern over another. The fixed seed repeats the same noise on each run.
  void scatter(int seed, int colour, double density) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution on(density);
    for (int y = 0; y < d.height(); ++y)
      for (int x = 0; x < d.width(); ++x)
        if (on(rng)) d.pixel(x, y, colour);
  }
};

// The pixels of a line: one per step of the longer axis, the shorter one rounded to the
// nearest pixel (halves away from the start).
std::set<std::pair<int, int>> reference_line(int x1, int y1, int x2, int y2) {
  std::set<std::pair<int, int>> px;
  // A sign is -1 when the two coordinates are equal, which does no harm: the offset on that axis
  // is then 0 throughout.
  int adx = std::abs(x2 - x1), ady = std::abs(y2 - y1), sx = x2 > x1 ? 1 : -1,
      sy = y2 > y1 ? 1 : -1;
  int major = std::max(adx, ady), minor = std::min(adx, ady);
  for (int i = 0; i <= major; ++i) {
    // Adds half the divisor before dividing, which rounds i * minor / major to the nearest integer
    // with halves going up. For (20,30)-(120,95), major is 100 and minor 65; at i = 10 the exact
    // 6.5 becomes (1300 + 100) / 200 = 7. A single point has major 0 and must skip the division.
    int j = major ? (2 * i * minor + major) / (2 * major) : 0;
    // On an exact diagonal both axes tie and x counts as the longer one; the pixels are the same
    // either way.
    px.insert(adx >= ady ? std::pair{x1 + sx * i, y1 + sy * j}
                         : std::pair{x1 + sx * j, y1 + sy * i});
  }
  return px;
}

TEST_F(DrawTest, LinesHaveBothEndsAndOnePixelPerStep) {
  // Covers shallow and steep slopes, lines drawn leftwards and upwards, a single point, and a line
  // of 595 steps that changes row just once.
  struct L {
    int x1, y1, x2, y2;
  } lines[] = {{10, 10, 200, 40},  {300, 20, 310, 300}, {600, 300, 5, 2},  {50, 340, 52, 0},
               {7, 7, 7, 7},       {639, 0, 0, 349},    {20, 30, 120, 95}, {400, 10, 330, 130},
               {100, 200, 107, 9}, {5, 5, 600, 6}};
  for (const L& l : lines) {
    d.clear();
    d.line(l.x1, l.y1, l.x2, l.y2, 9);
    std::set<std::pair<int, int>> got;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x)
        if (d.get_pixel(x, y) == 9) got.insert({x, y});
    // Comparing whole sets catches stray pixels as well as missing ones.
    EXPECT_EQ(got, reference_line(l.x1, l.y1, l.x2, l.y2)) << l.x1 << "," << l.y1;
    EXPECT_TRUE(got.count({l.x1, l.y1}) && got.count({l.x2, l.y2}));
  }
}

// Draws each random shape twice, first on the full screen and then through a small window. A
// clipper that moved an end point to the window edge and restarted the rounding there would shift
// some pixels and fail here.
TEST_F(DrawTest, ClippingKeepsTheUnclippedShapesPixels) {
  std::mt19937 rng(7);
  // The ranges run well past the screen on all sides, so even the unwindowed drawing has to be
  // clipped.
  std::uniform_int_distribution<int> cx(-300, 940), cy(-300, 650), cr(0, 400);
  for (int i = 0; i < 60; ++i) {
    int x1 = cx(rng), y1 = cy(rng), x2 = cx(rng), y2 = cy(rng), r = cr(rng);
    // Captures by reference and draws nothing random itself, so both calls produce the same shape.
    // i % 3 gives 20 shapes of each kind.
    auto shape = [&] {
      if (i % 3 == 0) d.line(x1, y1, x2, y2, 15);
      // Halving and shifting puts the centres at x 10 to 630 and y -60 to 415, closer to the
      // window than the raw coordinates.
      if (i % 3 == 1) d.circle(x1 / 2 + 160, y1 / 2 + 90, r, 15);
      if (i % 3 == 2) d.ellipse_arc(x1 / 2 + 160, y1 / 2 + 90, r, r / 3, 1.0, 5.0, 15);
    };
    d.reset_window();
    d.clear();
    shape();
    std::vector<int> full = screen();
    // Clearing comes before the window is narrowed, so the result does not depend on whether
    // clear() respects the window.
    d.clear();
    d.set_window(100, 50, 300, 150);
    shape();
    std::vector<int> clipped = screen();
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) {
        // The window includes its right and bottom edges, so column 300 and row 150 still get
        // drawn.
        bool inside = x >= 100 && x <= 300 && y >= 50 && y <= 150;
        ASSERT_EQ(clipped[y * 640 + x], inside ? full[y * 640 + x] : 0)
            << i << ": " << x << "," << y;
      }
  }
}

TEST_F(DrawTest, AbsurdCoordinatesAreClippedQuickly) {
  // The steady clock cannot be set back or forward, so a change of system time does not disturb
  // the limit.
  auto t0 = std::chrono::steady_clock::now();
  // The ends are 4,000,000,000 apart on each axis, more than a signed 32-bit int can hold. Walking
  // the line pixel by pixel would also take far too long for the limit below.
  d.line(-2000000000, -2000000000, 2000000000, 2000000000, 4);
  d.rectangle(-2147483647, -5, 2147483647, 2147483647, 5);
  d.bar(-2147483647, 400, 2147483647, 2147483647, 5);
  d.circle(2000000000, 100, 30000, 6);
  // The outline lies wholly off the screen, since its radii are 65535 around a centre on it.
  d.ellipse(320, 175, 65535, 65535, 6);
  d.arc(-30000, -30000, 32767, 0, 6.28, 6);
  // The triangle covers the diagonal points checked below, which is why they show 7 and not the
  // line's 4.
  d.fill_polygon({{-2147483647, -2147483647}, {2147483647, 0}, {0, 2147483647}}, 7);
  d.text(2147483000, -2147483000, "far away", 3);
  d.put_image(2147483647, 2147483647, d.get_image(-2147483647, -2147483647, 2147483647, 9));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  // The diagonal crosses the screen where x == y.
  for (int i = 0; i < 349; i += 37) EXPECT_EQ(d.get_pixel(i, i), 7) << i;  // under the fill
  d.clear();
  d.line(-2000000000, -2000000000, 2000000000, 2000000000, 4);
  // One pixel in each of the 350 rows: the visible part runs from (0, 0) to (349, 349), and the
  // columns past 349 have no row left.
  EXPECT_EQ(extent(4).count, 350);
  for (int i = 0; i < 350; ++i) ASSERT_EQ(d.get_pixel(i, i), 4) << i;
}

TEST_F(DrawTest, CircleAndEllipseExtents) {
  struct Case {
    int r;
    double aspect;
    // The expected radii follow from the aspect. Up to 1 it shrinks the height, so r 60 at 0.5
    // gives 60 by 30; above 1 the width shrinks, so r 100 at 2.0 gives 50 by 100. An aspect of 0
    // flattens the circle to a line.
    int rx, ry;
  } cases[] = {
      {100, -1, 100, 73},  // default aspect of 640x350: 4/3 x 350/640
      {100, 2.0, 50, 100}, {60, 0.5, 60, 30}, {40, 1.0, 40, 40}, {5, 0.0, 5, 0},
  };
  for (const Case& c : cases) {
    d.clear();
    // A negative aspect in the table means leaving the argument out, to test the default. It is
    // never passed on.
    if (c.aspect < 0)
      d.circle(320, 175, c.r, 14);
    else
      d.circle(320, 175, c.r, 14, c.aspect);
    Box b = extent(14);
    EXPECT_EQ(b.x1, 320 - c.rx) << c.r << " " << c.aspect;
    EXPECT_EQ(b.x2, 320 + c.rx);
    EXPECT_EQ(b.y1, 175 - c.ry);
    EXPECT_EQ(b.y2, 175 + c.ry);
  }
  d.clear();
  // ellipse() takes both radii as given, without applying an aspect: 100 - 30 = 70 to 130 across
  // and 88 to 112 down.
  d.ellipse(100, 100, 30, 12, 2);
  Box b = extent(2);
  EXPECT_EQ(b.x1, 70);
  EXPECT_EQ(b.x2, 130);
  EXPECT_EQ(b.y1, 88);
  EXPECT_EQ(b.y2, 112);
  // In 640x480 the pixels are square: 4/3 x 480/640 = 1.
  m.video().set_mode(0x12);
  EXPECT_DOUBLE_EQ(d.aspect(), 1.0);
}

TEST_F(DrawTest, ArcGoesCounterClockwiseFromThreeOClock) {
  // Rows count downwards, so going counter-clockwise from the right means moving to smaller y:
  // from (420, 175) up to (320, 102). The default aspect turns the 100 into 73 rows.
  d.arc(320, 175, 100, 0 * kDegree, 90 * kDegree, 15);  // the upper right quarter
  Box b = extent(15);
  EXPECT_EQ(b.x1, 320);
  EXPECT_EQ(b.x2, 420);
  EXPECT_EQ(b.y1, 175 - 73);
  EXPECT_EQ(b.y2, 175);
  EXPECT_EQ(d.get_pixel(420, 175), 15);
  EXPECT_EQ(d.get_pixel(320, 102), 15);

  d.clear();
  // An aspect of 1.0 makes the radius 50 on both axes, so the expected box needs no scaling.
  d.arc(320, 175, 50, 180 * kDegree, 270 * kDegree, 12, 1.0);  // lower left
  b = extent(12);
  EXPECT_EQ(b.x1, 270);
  EXPECT_EQ(b.x2, 320);
  EXPECT_EQ(b.y1, 175);
  EXPECT_EQ(b.y2, 225);

  d.clear();
  d.arc(320, 175, 50, 0, 360 * kDegree, 12, 1.0);
  // A full-turn arc must light as many pixels as the circle, with no gap where its two ends meet.
  int whole = extent(12).count;
  d.clear();
  d.circle(320, 175, 50, 12, 1.0);
  EXPECT_EQ(extent(12).count, whole);
  // A negative end angle also draws the radius to it.
  d.clear();
  // The sign is a flag and not a direction: -90 still means 90 degrees, straight up, so the radius
  // climbs from the centre at (320, 175).
  d.arc(320, 175, 50, 0, -90 * kDegree, 12, 1.0);
  // Stops one short of row 125, where the arc itself ends, so these pixels come from the radius
  // alone.
  for (int y = 126; y <= 175; ++y) EXPECT_EQ(d.get_pixel(320, y), 12) << y;
}

TEST_F(DrawTest, FillInsideAClosedCircleNeverLeaks) {
  struct Case {
    // Besides an ordinary circle there are a tiny one, a very flat one, one just a few pixels wide
    // (20 / 9 is about 2 each side) and one that comes within four rows of the screen edge.
    int r;
    double aspect;
  } cases[] = {{100, 0.7292}, {3, 1.0}, {170, 0.1}, {20, 9.0}, {171, 1.0}};
  for (const Case& c : cases) {
    d.clear();
    d.circle(320, 175, c.r, 14, c.aspect);
    std::vector<int> before = screen();
    d.flood_fill(320, 175, 2, 14);
    std::vector<int> after = screen();
    EXPECT_EQ(after[175 * 640 + 320], 2);
    // Outside the outline nothing changes; the outline stays yellow.
    for (int y = 0; y < 350; ++y) {
      // Walks in from the left edge to the first outline pixel, then likewise from the right. A
      // row the circle does not touch is checked across its whole width. The step inside the
      // assertion works because gtest evaluates each argument once.
      int x = 0;
      while (x < 640 && before[y * 640 + x] != 14) ASSERT_EQ(after[y * 640 + x++], 0) << y;
      x = 639;
      while (x >= 0 && before[y * 640 + x] != 14) ASSERT_EQ(after[y * 640 + x--], 0) << y;
    }
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] == 14) {
        ASSERT_EQ(after[i], 14);
      }
    }
  }
}

TEST_F(DrawTest, FillOfAnOpenRegionStopsAtTheWindowEdge) {
  // Drawn before the window is set, so it spans the window from side to side and closes the region
  // from below.
  d.line(0, 100, 639, 100, 15);  // crosses the window
  d.set_window(100, 50, 300, 150);
  d.flood_fill(200, 60, 4, 15);
  d.reset_window();
  Box b = extent(4);
  EXPECT_EQ(b.x1, 100);
  EXPECT_EQ(b.x2, 300);
  EXPECT_EQ(b.y1, 50);
  EXPECT_EQ(b.y2, 99);
  // Columns 100 to 300 make 201 and rows 50 to 99 make 50. With the exact count, the four extents
  // leave no room for holes.
  EXPECT_EQ(b.count, 201 * 50);
  // A start on the border, or outside the window, fills nothing.
  d.set_window(100, 50, 300, 150);
  // Row 100 carries the border line, so this start point already has colour 15.
  d.flood_fill(200, 100, 6, 15);
  d.flood_fill(10, 10, 6, 15);
  EXPECT_EQ(extent(6).count, 0);
}

TEST_F(DrawTest, FillMatchesASimpleFourWayFillOnNoise) {
  // Noise this dense leaves winding passages and closed pockets, which test how the fill turns
  // back and branches.
  for (double density : {0.3, 0.45}) {
    d.clear();
    scatter(int(density * 100), 9, density);
    // The noise may have covered the start, and a start on the border colour fills nothing.
    d.pixel(320, 175, 0);
    std::vector<int> s = screen();
    // Reference: breadth-first over 4-neighbours.
    std::vector<char> want(s.size(), 0);
    std::vector<int> queue = {175 * 640 + 320};
    want[queue[0]] = 1;
    // The queue grows during the loop, so it is walked by index; push_back could invalidate
    // iterators.
    for (size_t i = 0; i < queue.size(); ++i) {
      int x = queue[i] % 640, y = queue[i] / 640;
      int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        // Must come before the index is formed: x = -1 would otherwise wrap to column 639 of the
        // row above.
        if (nx[k] < 0 || nx[k] >= 640 || ny[k] < 0 || ny[k] >= 350) continue;
        int j = ny[k] * 640 + nx[k];
        // Marking a pixel when it is queued, not when it is visited, keeps it from being queued
        // twice.
        if (!want[j] && s[j] != 9) want[j] = 1, queue.push_back(j);
      }
    }
    d.flood_fill(320, 175, 9, 9);  // filling with the border colour itself still stops
    std::vector<int> got = screen();
    // Pockets the reference did not reach must keep their old colour.
    for (size_t i = 0; i < s.size(); ++i) ASSERT_EQ(got[i], want[i] ? 9 : s[i]) << i;
  }
}

TEST_F(DrawTest, ExclusiveOrPutTwiceRestoresExactly) {
  // Colours 5 (0101) and 10 (1010) share no bits, so the two layers together use all four colour
  // bits.
  scatter(3, 5, 0.5);
  scatter(4, 10, 0.3);
  std::vector<int> before = screen();
  pc::Image img = d.get_image(13, 7, 101, 60);
  // Both corners belong to the capture: 101 - 13 + 1 = 89 and 60 - 7 + 1 = 54. The width is not a
  // multiple of 8.
  ASSERT_EQ(img.width, 89);
  ASSERT_EQ(img.height, 54);
  // One place has an unaligned x, one hangs over the right and bottom edges, and one over the left
  // and top.
  for (auto [x, y] : {std::pair{3, 200}, {587, 330}, {-40, -20}, {200, 101}}) {
    d.put_image(x, y, img, pc::PutOp::kXor);
    // Guards against a put that draws nothing, which would pass the restore check below.
    EXPECT_NE(screen(), before);
    d.put_image(x, y, img, pc::PutOp::kXor);
    ASSERT_EQ(screen(), before) << x << "," << y;
  }
  // A copy reproduces the captured pixels at an unaligned place.
  d.put_image(301, 203, img);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      ASSERT_EQ(d.get_pixel(301 + x, 203 + y), before[(7 + y) * 640 + 13 + x]);
  // A capture that starts off the screen keeps its place.
  pc::Image part = d.get_image(-5, -3, 10, 10);
  // Columns -5 to 10 are cut to 0 to 10, which is 11. The five lost columns are kept as dx, so a
  // later put shifts the rest right by five.
  EXPECT_EQ(part.width, 11);
  EXPECT_EQ(part.dx, 5);
  d.clear();
  d.put_image(100, 100, part);
  // Screen pixel (0, 0) was 5 columns and 3 rows into the requested area, so it lands at (105,
  // 103).
  EXPECT_EQ(d.get_pixel(105, 103), before[0]);
}

TEST_F(DrawTest, PolygonFillsItsInsideOnly) {
  d.fill_polygon({{100, 100}, {200, 100}, {150, 200}}, 3);
  EXPECT_EQ(d.get_pixel(150, 130), 3);
  EXPECT_EQ(d.get_pixel(100, 100), 3);
  EXPECT_EQ(d.get_pixel(150, 200), 3);
  // At row 150 the left edge is at x = 125, so 110 lies outside although it is within the bounding
  // box.
  EXPECT_EQ(d.get_pixel(110, 150), 0);
  Box b = extent(3);
  EXPECT_EQ(b.x1, 100);
  EXPECT_EQ(b.x2, 200);
  EXPECT_EQ(b.y2, 200);
  // A concave "U": the notch stays empty.
  d.clear();
  d.fill_polygon({{10, 10}, {60, 10}, {60, 60}, {45, 60}, {45, 25}, {25, 25}, {25, 60}, {10, 60}},
                 4);
  // Row 45 crosses four edges, at 10, 25, 45 and 60. Filling between pairs leaves 25 to 45 empty.
  EXPECT_EQ(d.get_pixel(35, 45), 0);
  EXPECT_EQ(d.get_pixel(15, 50), 4);
  EXPECT_EQ(d.get_pixel(55, 50), 4);
}

TEST_F(DrawTest, PagesAreDrawnAndShownSeparately) {
  d.set_active_page(1);
  d.bar(0, 0, 9, 9, 12);
  // pixel_at() reads the page being shown, while get_pixel() reads the one being drawn on. Using
  // both tells the two settings apart.
  EXPECT_EQ(m.video().pixel_at(5, 5), 0);
  d.set_visual_page(1);
  EXPECT_EQ(m.video().pixel_at(5, 5), 12);
  d.set_active_page(0);
  EXPECT_EQ(d.get_pixel(5, 5), 0);
  // 640x480 has a hidden second surface of its own.
  m.video().set_mode(0x12);
  d.set_active_page(1);
  d.bar(0, 470, 639, 479, 9);
  EXPECT_EQ(m.video().pixel_at(0, 475), 0);
  d.set_visual_page(1);
  EXPECT_EQ(m.video().pixel_at(0, 475), 9);
  EXPECT_THROW(d.set_active_page(2), pc::RuntimeError);
}

TEST_F(DrawTest, RefusedArgumentsRaiseIllegalFunctionCall) {
  // Returns the error code, or 0 if nothing was thrown. An exception of another type escapes and
  // fails the test.
  auto code = [](auto fn) {
    try {
      fn();
    } catch (const pc::RuntimeError& e) {
      return e.code();
    }
    return 0;
  };
  EXPECT_EQ(code([&] { d.circle(100, 100, 50, 16); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { d.pixel(1, 1, -1); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { d.flood_fill(1, 1, 2, 99); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { d.circle(100, 100, -5, 1); }), pc::kIllegalFunctionCall);
  EXPECT_EQ(code([&] { d.arc(100, 100, 5, 0, 7.0, 1); }), pc::kIllegalFunctionCall);
  // NaN compares false with everything, so a plain test for "too small" or "too large" would let
  // it through.
  EXPECT_EQ(code([&] { d.circle(100, 100, 5, 1, std::nan("")); }), pc::kIllegalFunctionCall);
  // The last column is 639, so a right edge of 640 is one too far.
  EXPECT_EQ(code([&] { d.set_window(0, 0, 640, 100); }), pc::kIllegalFunctionCall);
  // Shows that the calls above fail because of their arguments and not because of the screen mode.
  EXPECT_EQ(code([&] { d.circle(100, 100, 50, 15); }), 0);
  // Mode 3 is a text mode, where even a valid line is refused.
  m.video().set_mode(3);
  EXPECT_EQ(code([&] { d.line(0, 0, 1, 1, 1); }), pc::kIllegalFunctionCall);
}

TEST(DrawText, DrawsGlyphPixelsAndReportsEveryString) {
  // A writable array, because mkdtemp() puts the chosen name in place of the X's.
  char dir[] = "/tmp/draw_text_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  pc::Config c = config();
  c.capture_dir = dir;
  {
    // The inner block destroys the machine before the log is read back below.
    pc::Machine m(c);
    m.video().set_mode(0x12);
    pc::Draw& d = m.graphics().draw();
    d.text(100, 50, "A", 14);
    const pc::Font& f = m.fonts().get(8);
    // Bit 7 of a font row is its leftmost pixel, hence the shift by 7 - x. Clear bits must leave
    // the background black.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(d.get_pixel(100 + x, 50 + y), (f.rows['A'][y] >> (7 - x)) & 1 ? 14 : 0);
    // Centred, double size: the text's box is centred on the point.
    d.set_text_style(pc::TextFont::kBitmap8, 2);
    d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
    EXPECT_EQ(d.text_width("MENU"), 64);
    d.text(320, 400, "MENU", 12);
    int x1 = 640, x2 = -1, y1 = 480, y2 = -1;
    // The scan is wider than the expected box, so pixels that stray outside it are noticed.
    for (int y = 380; y < 420; ++y)
      for (int x = 250; x < 390; ++x)
        if (d.get_pixel(x, y) == 12)
          x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    // A width of 64 around 320 gives columns 288 to 351, and a height of 16 around 400 gives rows
    // 392 to 407. These are bounds and not exact values because glyphs may have blank edges.
    EXPECT_GE(x1, 288);
    EXPECT_LE(x2, 351);
    EXPECT_GE(y1, 392);
    EXPECT_LE(y2, 407);
    // Stroked text lands inside its measured box.
    d.set_text_style(pc::TextFont::kTriplex, 4);
    d.set_text_justify(pc::HJustify::kLeft, pc::VJustify::kTop);
    int w = d.text_width("PXL"), h = d.text_height();
    EXPECT_GT(w, 30);
    EXPECT_GT(h, 15);
    d.text(20, 200, "PXL", 9);
    int count = 0;
    for (int y = 190; y < 260; ++y)
      for (int x = 0; x < 140; ++x)
        if (d.get_pixel(x, y) == 9) {
          ++count;
          EXPECT_TRUE(x >= 20 && x <= 20 + w && y >= 200 && y <= 200 + h) << x << "," << y;
        }
    // Without this, a text that drew nothing would pass the box check.
    EXPECT_GT(count, 40);
    d.set_text_style(pc::TextFont::kSmall, 2);
    d.text(-100, 5000, "V", 15);  // off the screen: still reported
  }
  std::ifstream log(std::string(dir) + "/text.log");
  std::stringstream ss;
  ss << log.rdbuf();
  std::string t = ss.str();
  EXPECT_NE(t.find(" 100,50 14 A\n"), std::string::npos) << t;
  EXPECT_NE(t.find(" 320,400 12 MENU\n"), std::string::npos);
  EXPECT_NE(t.find(" 20,200 9 PXL\n"), std::string::npos);
  EXPECT_NE(t.find(" -100,5000 15 V\n"), std::string::npos);
}

}  // namespace

namespace {

// A record holds a five-character number, a three-character count and that many letter pairs. The
// first pair is the left and right bound and the rest are points, each letter measured from 'R'.
// Glyphs go to characters in order, starting with the space.
TEST(StrokeFont, ReadsRecordsAcrossLineEndsAndStopsAtBadOnes) {
  // A space, then an "H" whose pairs run over a line end, then a damaged record.
  pc::StrokeFont f = pc::StrokeFont::parse(
      "    1  1JZ\n"
      "    2  9G]KFK[ RYFY[\n RKPYP\n"
      "    3 x9JZRF\n");
  ASSERT_EQ(f.size(), 2u);
  const pc::StrokeFont::Glyph* h = f.glyph('!');
  ASSERT_NE(h, nullptr);
  // 'G' is 11 letters before 'R' and ']' is 11 after it.
  EXPECT_EQ(h->left, -11);
  EXPECT_EQ(h->right, 11);
  // The count of 9 includes the bounds and two " R" pairs, which lift the pen and are not stored,
  // leaving 6 points.
  ASSERT_EQ(h->vertices.size(), 6u);
  EXPECT_TRUE(h->vertices[0].pen_up);
  EXPECT_FALSE(h->vertices[1].pen_up);
  EXPECT_TRUE(h->vertices[2].pen_up);
  // The third record has a letter in its count, so parsing ends there and keeps the two glyphs
  // already read.
  EXPECT_EQ(f.glyph('"'), nullptr);
  EXPECT_EQ(pc::StrokeFont::parse("  12  999JZRF").size(), 0u);  // cut short
}

}  // namespace
