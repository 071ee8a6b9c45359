// Tool and MOVE arithmetic: the circle's radius rule, the thick line's second line, rubber
// band regions, and the boxes and shifts of MOVE.
#include <gtest/gtest.h>

#include "pxldraw/editor/move_geometry.h"
#include "pxldraw/editor/tool_geometry.h"

namespace pxldraw {
namespace {

// The cases lie on both sides of the 65000 limit: 254 across sums to 64516 and keeps its root, 255
// sums to 65025 and falls to 180. The pair 180,180 sums to 64800, whose root 254.56 is cut to 254,
// not rounded.
TEST(ToolGeometry, CircleRadiusRule) {
  struct Case {
    int dx, dy, radius;
  };
  const Case cases[] = {{3, 4, 5},     {0, 0, 0},     {1, 1, 1},       {254, 0, 254},
                        {255, 0, 180}, {300, 0, 180}, {180, 180, 254}, {181, 180, 180}};
  for (const Case& c : cases) EXPECT_EQ(circle_radius(c.dx, c.dy), c.radius) << c.dx << "," << c.dy;
}

TEST(ToolGeometry, ThickLinePartnerMovesLeftForSteepLinesAndUpForFlatOnes) {
  EXPECT_EQ(thick_line_partner(100, 100, 300, 100, 4), CommandRecord::line(100, 99, 300, 99, 4));
  EXPECT_EQ(thick_line_partner(100, 100, 100, 300, 4), CommandRecord::line(99, 100, 99, 300, 4));
  // Exactly 45 degrees counts as steep.
  EXPECT_EQ(thick_line_partner(0, 0, 50, 50, 1), CommandRecord::line(-1, 0, 49, 50, 1));
  // With 51 across and 50 up the line is just flatter than 45 degrees, so y moves. The signs do
  // not matter, since absolute lengths are compared.
  EXPECT_EQ(thick_line_partner(0, 0, 51, -50, 1), CommandRecord::line(0, -1, 51, -51, 1));
}

TEST(ToolGeometry, BandRegions) {
  EXPECT_EQ(span_region(300, 10, 100, 200), (Rect{100, 10, 300, 200}));
  EXPECT_EQ(circle_region(320, 175, 100), (Rect{220, 75, 420, 275}));
  EXPECT_EQ(circle_region(50, 20, 180), (Rect{0, 0, 230, 200}));  // cut at left and top
  // The left edge 10 - 40 is held at 0 while the right edge stays 10 + 40, so a cut region is no
  // longer centred on the point.
  EXPECT_EQ(ellipse_region(10, 100, 40, 20), (Rect{0, 80, 50, 120}));
  EXPECT_EQ(triangle_region(5, 50, 60, 10, 30, 90), (Rect{5, 10, 60, 90}));
}

TEST(MoveGeometry, BoxesByKind) {
  struct Case {
    CommandRecord r;
    Rect box;
    int hw, hh;
  };
  // A circle of radius 100 has a half height of 72, so its box runs from 175 - 72 to 175 + 72.
  // Pixel and fill get a fixed 9 on each side of their point. Odd sizes are halved downwards: the
  // line's width 101 gives 50, the triangle's 55 and 81 give 27 and 40.
  const Case cases[] = {
      {CommandRecord::circle(320, 175, 100, 14), {220, 103, 420, 247}, 100, 72},
      {CommandRecord::ellipse(100, 50, 40, 20, 2), {60, 30, 140, 70}, 40, 20},
      {CommandRecord::pixel(10, 20, 15), {1, 11, 19, 29}, 9, 9},
      {CommandRecord::fill(10, 20, 1, 2), {1, 11, 19, 29}, 9, 9},
      {CommandRecord::line(100, 300, 201, 200, 4), {100, 200, 201, 300}, 50, 50},
      {CommandRecord::rectangle(50, 60, 10, 20, 4), {10, 20, 50, 60}, 20, 20},
      {CommandRecord::triangle(5, 50, 60, 10, 30, 91, 4), {5, 10, 60, 91}, 27, 40},
  };
  for (const Case& c : cases) {
    std::optional<MoveBox> b = move_box(c.r);
    // ASSERT ends the test here on a missing box, before the lines below dereference it.
    ASSERT_TRUE(b) << int(c.r.kind());
    EXPECT_EQ(b->box, c.box) << int(c.r.kind());
    EXPECT_EQ(b->hw, c.hw) << int(c.r.kind());
    EXPECT_EQ(b->hh, c.hh) << int(c.r.kind());
  }
  for (const CommandRecord& r : {CommandRecord::sound(440, 18), CommandRecord::wait(),
                                 CommandRecord::direct_text(1, 1, 1), CommandRecord::empty()})
    EXPECT_FALSE(move_box(r));
}

TEST(MoveGeometry, CentredKindsTakeThePointerAndOthersShiftWhole) {
  CommandRecord e = CommandRecord::ellipse(100, 50, 40, 20, 2);
  EXPECT_EQ(moved_command(e, *move_box(e), 300, 200), CommandRecord::ellipse(300, 200, 40, 20, 2));

  // A line rising to the right, of odd width, keeps its direction and length.
  CommandRecord l = CommandRecord::line(100, 300, 201, 200, 4);
  // The box's left edge goes to 400 - 50 = 350 and its top to 100 - 50 = 50, so both ends shift by
  // 250 and -150.
  EXPECT_EQ(moved_command(l, *move_box(l), 400, 100), CommandRecord::line(350, 150, 451, 50, 4));

  CommandRecord r = CommandRecord::rectangle(50, 60, 10, 20, 4);
  // The pointer is at the box's centre, so the shift is zero, and the corners keep the order in
  // which they were given.
  EXPECT_EQ(moved_command(r, *move_box(r), 30, 40), CommandRecord::rectangle(50, 60, 10, 20, 4));

  CommandRecord t = CommandRecord::triangle(5, 50, 60, 10, 30, 91, 4);
  EXPECT_EQ(moved_command(t, *move_box(t), 132, 140),
            CommandRecord::triangle(105, 140, 160, 100, 130, 181, 4));
}

}  // namespace
}  // namespace pxldraw
