// Pictures drawn by PXL commands, checked pixel by pixel on the rendered 640x350 screen.
#include <set>

#include "media_fixture.h"

namespace korvel {
namespace {

using Drawing = testing::MediaFixture;

TEST_F(Drawing, CircleIsRoundOnTheNarrowPixelsOfThe350LineScreen) {
  command("C14 320,175 100");
  EXPECT_EQ(t.state.screen_mode, kGraphicsScreen);
  EXPECT_EQ(pixel(420, 175), 14);  // horizontal radius 100
  EXPECT_EQ(pixel(220, 175), 14);
  EXPECT_EQ(pixel(320, 102), 14);  // vertical radius 100 x 0.7292
  EXPECT_EQ(pixel(320, 248), 14);
  EXPECT_EQ(pixel(320, 175), 0);
  // Row 75 is where an unscaled radius would reach; 72.92 rounds to 73 rows, which puts the edge
  // at 175 - 73 = 102.
  EXPECT_EQ(pixel(320, 75), 0);
}

TEST_F(Drawing, EllipseAspectAboveOneMakesRadiusVertical) {
  command("E14 320,175 100 2");
  EXPECT_EQ(pixel(320, 75), 14);
  EXPECT_EQ(pixel(320, 275), 14);
  // With aspect 2 the horizontal radius is 100 / 2 = 50, so the edge is at 370 and column 420
  // stays black.
  EXPECT_EQ(pixel(370, 175), 14);
  EXPECT_EQ(pixel(420, 175), 0);
  // The first ellipse is still on the screen, so a second colour tells the two apart. Here the
  // vertical radius is 100 x .5 = 50, giving row 125.
  command("E12 320,175 100 .5");  // below one: the radius is horizontal
  EXPECT_EQ(pixel(420, 175), 12);
  EXPECT_EQ(pixel(320, 125), 12);
}

TEST_F(Drawing, ArcRunsCounterClockwiseFromThreeOClock) {
  command("A15 320,175 100 0,90");
  EXPECT_EQ(pixel(420, 175), 15);  // 3 o'clock
  EXPECT_EQ(pixel(320, 102), 15);  // 12 o'clock
  EXPECT_EQ(pixel(220, 175), 0);
  EXPECT_EQ(pixel(320, 248), 0);
  EXPECT_EQ(pixel(320, 175), 0);  // no radius lines
  EXPECT_EQ(pixel(370, 175), 0);
}

TEST_F(Drawing, FillInsideCircleStopsAtItsBorder) {
  command("C14 320,175 100");
  command("F2 320,175 14");
  EXPECT_EQ(pixel(320, 175), 2);
  // The last number of F is the border colour: the fill runs up to column 419, leaves the border
  // at 420 as it was and does not leak to 421.
  EXPECT_EQ(pixel(419, 175), 2);
  EXPECT_EQ(pixel(420, 175), 14);
  EXPECT_EQ(pixel(320, 102), 14);
  EXPECT_EQ(pixel(421, 175), 0);
  EXPECT_EQ(pixel(0, 0), 0);
}

TEST_F(Drawing, ViewingWindowClipsButKeepsScreenCoordinates) {
  command("V2 100,50 300,150");
  command("L15 0,100 639,100");
  // The window's corner itself is inside, and the point lands at screen 100,50 rather than being
  // offset by the window's origin.
  command("P13 100,50");
  command("P13 99,50");
  EXPECT_EQ(pixel(99, 100), 0);
  EXPECT_EQ(pixel(100, 100), 15);
  EXPECT_EQ(pixel(300, 100), 15);
  EXPECT_EQ(pixel(301, 100), 0);
  EXPECT_EQ(pixel(100, 50), 13);
  EXPECT_EQ(pixel(99, 50), 0);
  // V1 lifts the clipping, so the next line reaches both screen edges.
  command("V1");
  command("L9 0,200 639,200");
  EXPECT_EQ(pixel(0, 200), 9);
  EXPECT_EQ(pixel(639, 200), 9);
}

TEST_F(Drawing, RectangleTriangleLineAndPoint) {
  command("R4 10,10 20,30");
  command("T5 100,100 200,100 150,50");
  command("L6 300,300 310,300");
  command("P7 500,5");
  EXPECT_EQ(pixel(10, 10), 4);
  EXPECT_EQ(pixel(20, 30), 4);
  // Only the outline is drawn, so the middle stays black.
  EXPECT_EQ(pixel(15, 20), 0);
  EXPECT_EQ(pixel(150, 100), 5);
  EXPECT_EQ(pixel(150, 50), 5);
  // Midpoint of the slanted side from 100,100 to 150,50.
  EXPECT_EQ(pixel(125, 75), 5);
  EXPECT_EQ(pixel(305, 300), 6);
  EXPECT_EQ(pixel(500, 5), 7);
}

TEST_F(Drawing, DirectTextPlacesFollowingTextInItsColour) {
  // The literal is split after \x1f because a hex escape would also swallow the D and 0 that
  // follow. The numbers are colour, row and column.
  feed(
      "\x1f"
      "D0 5 10\r\nABC");
  EXPECT_EQ(grid(5, 10), 'A');
  EXPECT_EQ(grid(5, 12), 'C');
  EXPECT_EQ(t.state.text_colour, 8);  // colour 0 shows as dark grey
  EXPECT_EQ(t.state.cursor_col, 13);
  std::set<int> colours;
  // Cells are 8x14 pixels and 1-based: row 5 covers y 56 to 69, columns 10 to 12 cover x 72 to 95.
  for (int y = 4 * 14; y < 5 * 14; ++y)
    for (int x = 9 * 8; x < 12 * 8; ++x) colours.insert(pixel(x, y));
  EXPECT_EQ(colours, (std::set<int>{0, 8}));
  EXPECT_EQ(std::string(line_text(t.screen_line_store.line(5))).substr(9, 3), "ABC");
}

TEST_F(Drawing, FirstCommandClearsTheScreenAndTheLineStore) {
  feed("old text\r\n");
  command("P15 1,1");
  EXPECT_EQ(t.state.screen_mode, kGraphicsScreen);
  EXPECT_EQ(grid(1, 1), ' ');
  EXPECT_EQ(std::string(line_text(t.screen_line_store.line(1))), std::string(80, ' '));
  EXPECT_EQ(t.state.cursor_row, 1);
  EXPECT_EQ(t.state.cursor_col, 1);
  // Lands at 1,1 because the switch homed the cursor.
  feed("hi");
  command("P15 2,2");  // already on the graphics screen: nothing is cleared
  EXPECT_EQ(grid(1, 1), 'h');
  EXPECT_EQ(pixel(2, 2), 15);
}

}  // namespace
}  // namespace korvel
