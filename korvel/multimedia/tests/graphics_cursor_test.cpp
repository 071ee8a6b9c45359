// The blinking text cursor of the graphics screen.
#include "korvel/multimedia/graphics_cursor.h"

#include <set>

#include "media_fixture.h"

namespace korvel {
namespace {

struct Cursor : testing::MediaFixture {
  void SetUp() override {
    MediaFixture::SetUp();
    command("P1 639,349");  // onto the graphics screen
  }
  // Colours drawn in the text cell at row, col (1-based, 8x14 cells).
  std::set<int> cell_colours(int row, int col) {
    std::set<int> s;
    for (int y = (row - 1) * 14; y < row * 14; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x) s.insert(pixel(x, y));
    return s;
  }
};

TEST_F(Cursor, BlinksWhiteAndBlackUnderscoreOnABlank) {
  feed("AB");
  graphics_cursor_tick(t, false);
  EXPECT_EQ(grid(1, 3), '_');
  EXPECT_EQ(cell_colours(1, 3), (std::set<int>{0, 15}));
  EXPECT_EQ(t.state.graphics_cursor.col, 3);
  graphics_cursor_tick(t, false);
  EXPECT_EQ(cell_colours(1, 3), (std::set<int>{0}));
  graphics_cursor_tick(t, false);
  EXPECT_EQ(cell_colours(1, 3), (std::set<int>{0, 15}));
}

TEST_F(Cursor, TextWrittenUnderTheCursorIsPutBackWhenItMoves) {
  t.state.text_colour = 12;
  graphics_cursor_tick(t, false);  // cursor at 1,1
  feed("Q");                       // written where the cursor is: remembered
  EXPECT_EQ(t.state.graphics_cursor.character, 'Q');
  graphics_cursor_tick(t, false);  // the cursor moves to 1,2
  EXPECT_EQ(grid(1, 1), 'Q');
  EXPECT_EQ(cell_colours(1, 1), (std::set<int>{0, 12}));
  EXPECT_EQ(grid(1, 2), '_');
}

TEST_F(Cursor, KeyTickRestartsThePhaseInTheRestoredColour) {
  graphics_cursor_tick(t, false);
  EXPECT_EQ(t.state.graphics_cursor.blink_phase, 1);
  graphics_cursor_tick(t, true);
  EXPECT_EQ(t.state.graphics_cursor.blink_phase, 0);
  // Drawn in the colour just put back: the text colour remembered by the first tick.
  EXPECT_EQ(cell_colours(1, 1), (std::set<int>{0, 7}));
  // Once the blink period has run out, a key tick blinks like the main loop's.
  t.state.blink_counter = int16_t(t.state.blink_period + 1);
  graphics_cursor_tick(t, true);
  EXPECT_EQ(t.state.graphics_cursor.blink_phase, 1);
  EXPECT_EQ(cell_colours(1, 1), (std::set<int>{0, 15}));
}

TEST_F(Cursor, BlinkingColourLosesItsBlink) {
  t.state.text_colour = 14 + 16;
  graphics_cursor_tick(t, false);
  EXPECT_EQ(t.state.text_colour, 14);
  EXPECT_EQ(t.state.graphics_cursor.colour, 14);
}

TEST_F(Cursor, ScrollOnTheGraphicsScreenKeepsTheCursorClean) {
  t.state.cursor_row = 24;
  t.state.cursor_col = 1;
  graphics_cursor_tick(t, false);  // "_" drawn at 24,1
  feed("\n");                      // scrolls the terminal area
  EXPECT_EQ(t.state.cursor_row, 24);
  EXPECT_NE(grid(23, 1), '_');  // the scrolled row holds no stale cursor
  EXPECT_EQ(t.state.graphics_cursor.character, ' ');
}

// The cell under the cursor is put back before the rows move, never after: the row that
// moves into the cursor's old place keeps every character.
TEST_F(Cursor, ScrollNeverBlanksACellOfTheRowThatMovesUp) {
  t.state.cursor_row = 23;
  t.state.cursor_col = 4;
  graphics_cursor_tick(t, false);  // remembered: 23,4
  t.state.cursor_row = 24;
  t.state.cursor_col = 1;
  feed("Talk line commands:\n");  // row 24 moves up to row 23
  std::string row23;
  for (int c = 1; c <= 19; ++c) row23.push_back(grid(23, c));
  EXPECT_EQ(row23, "Talk line commands:");
  EXPECT_NE(grid(22, 4), '_');
}

}  // namespace
}  // namespace korvel
