// The rasteriser on the emulated EGA/VGA: pages in planes, palette states, the floating
// horizons of edge_line and edge_fill, clipping at the screen edges, shadows, and the
// horizon-free primitives.
#include <gtest/gtest.h>

#include <vector>

#include "render_fixture.h"

namespace skyrun {
namespace {

using testing::Screen;

std::vector<uint32_t> memory(Screen& s) {
  return {s.m.video().vram(), s.m.video().vram() + 0x10000};
}

// Rows of column x whose pixel has any of the bits of `planes`.
std::vector<int> rows_set(const Screen& s, int x, int planes) {
  std::vector<int> rows;
  for (int y = 0; y < 480; ++y) {
    if (s.bits(x, y) & planes) rows.push_back(y);
  }
  return rows;
}

int count_set(const Screen& s, int planes) {
  int n = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) n += (s.bits(x, y) & planes) != 0;
  }
  return n;
}

struct RasterTest : ::testing::Test {
  Screen s;
  void SetUp() override { begin_page(s.vga, s.ds, 3, true); }
  void line(Image i, int x1, int y1, int x2, int y2, uint8_t colour) {
    edge_line(s.vga, s.ds, i, {x1, y1}, {x2, y2}, colour);
  }
};

TEST_F(RasterTest, BeginPageClearsTheViewOfItsPlanesOnly) {
  // Every plane set everywhere, then page 1 begun with the panel shown.
  s.vga.set_seq(2, 0x0F);
  for (int off = 0; off < 480 * 80; ++off) s.vga.write(uint16_t(off), 0xFF);
  begin_page(s.vga, s.ds, 12, true);
  EXPECT_EQ(s.bits(0, 0), 3);
  EXPECT_EQ(s.bits(639, 379), 3);
  EXPECT_EQ(s.bits(0, 380), 15);  // the panel is left alone
  EXPECT_EQ(s.ds.view_bottom, 379);
  EXPECT_EQ(s.ds.horizon_a[0], 380 * 80);
  EXPECT_EQ(s.ds.horizon_b[639], 380 * 80 + 79);
  // Without the panel the view is the whole screen.
  begin_page(s.vga, s.ds, 3, false);
  EXPECT_EQ(s.bits(0, 479), 12);
  EXPECT_EQ(s.ds.view_bytes, 480 * 80);
  // The registers are left for ordinary drawing.
  EXPECT_EQ(s.vga.gc(8), 0xFF);
  EXPECT_EQ(s.vga.gc(1), 0x00);
}

TEST_F(RasterTest, EdgeSetsOnlyItsColoursPlanesAndRaisesTheHorizon) {
  s.vga.set_seq(2, 0x0F);
  s.vga.write(uint16_t(200 * 80 + 12), 0xFF);  // a byte with every plane set under the edge
  line(Image::kA, 90, 200, 110, 200, 1);
  EXPECT_EQ(rows_set(s, 100, 1), std::vector<int>{200});
  EXPECT_EQ(s.bits(97, 200), 15);  // other planes kept
  EXPECT_EQ(s.bits(89, 200), 0);
  EXPECT_EQ(s.ds.horizon_a[100], 200 * 80 + 12);
  EXPECT_EQ(s.ds.horizon_b[100], 380 * 80 + 12);  // image B keeps its own horizon
  EXPECT_EQ(s.vga.gc(8), 0xFF);
  EXPECT_EQ(s.vga.gc(1), 0x00);

  // A steep edge: its column's horizon takes the highest pixel.
  line(Image::kA, 300, 300, 301, 100, 1);
  EXPECT_EQ(s.ds.horizon_a[300], 200 * 80 + 37);
  EXPECT_EQ(s.ds.horizon_a[301], 100 * 80 + 37);
}

TEST_F(RasterTest, TheHorizonHidesWhatLiesBelowItAndNeverMovesDown) {
  line(Image::kA, 100, 100, 200, 100, 1);
  std::array<uint16_t, 640> before = s.ds.horizon_a;

  // Both ends below the horizon: hidden, even though the middle would show.
  line(Image::kA, 100, 150, 200, 150, 1);
  line(Image::kA, 120, 150, 180, 150, 1);
  EXPECT_EQ(rows_set(s, 150, 1), std::vector<int>{100});
  // One end above: only the part above the horizon is drawn.
  line(Image::kA, 150, 150, 150, 50, 1);
  EXPECT_EQ(rows_set(s, 150, 1).front(), 50);
  EXPECT_EQ(rows_set(s, 150, 1).back(), 100);  // rows 101..150 lie behind the first edge
  EXPECT_EQ(rows_set(s, 150, 1).size(), 51u);
  for (int x = 0; x < 640; ++x) ASSERT_LE(s.ds.horizon_a[x], before[x]) << x;

  // Image B has its own horizon: the same low edge shows there.
  line(Image::kB, 100, 150, 200, 150, 2);
  EXPECT_EQ(rows_set(s, 120, 2), std::vector<int>{150});
}

TEST_F(RasterTest, EdgesAtTheScreenEdges) {
  // From beyond the left edge to beyond the right edge: not drawn, horizon unchanged.
  line(Image::kA, -50, 200, 700, 210, 1);
  EXPECT_EQ(count_set(s, 1), 0);
  EXPECT_EQ(s.ds.horizon_a[300], 380 * 80 + 37);
  // One end off the screen: clipped to the edge column.
  line(Image::kA, -100, 300, 100, 300, 1);
  EXPECT_EQ(rows_set(s, 0, 1), std::vector<int>{300});
  EXPECT_EQ(rows_set(s, 100, 1), std::vector<int>{300});
  // Both ends below the view: nothing. One end below: cut at the last row of the view.
  line(Image::kA, 400, 390, 420, 450, 1);
  EXPECT_EQ(count_set(s, 1), 101);
  line(Image::kA, 500, 370, 500, 470, 1);
  EXPECT_EQ(rows_set(s, 500, 1).back(), 379);
  EXPECT_EQ(rows_set(s, 500, 1).front(), 370);
}

TEST_F(RasterTest, EdgesAboveTheScreenFillTheirColumns) {
  // Both ends above row 0: the columns between them are full and nothing is drawn.
  line(Image::kA, 200, -10, 300, -40, 1);
  EXPECT_EQ(count_set(s, 1), 0);
  EXPECT_EQ(s.ds.horizon_a[250], 0);
  EXPECT_EQ(s.ds.horizon_a[199], 380 * 80 + 24);
  line(Image::kA, 210, 100, 290, 100, 1);  // lies behind: hidden
  EXPECT_EQ(count_set(s, 1), 0);
  // One end above: the part above fills its columns, the rest is drawn.
  line(Image::kA, 400, -100, 500, 100, 1);
  EXPECT_EQ(s.ds.horizon_a[420], 0);
  EXPECT_TRUE(rows_set(s, 420, 1).empty());
  EXPECT_EQ(rows_set(s, 500, 1), std::vector<int>{100});
  EXPECT_EQ(rows_set(s, 460, 1).front(), 20);  // cut at row 0 in column 450
}

TEST_F(RasterTest, ShadowColourDrawsNothingButStillHides) {
  line(Image::kA, 100, 200, 200, 200, 0);
  EXPECT_EQ(count_set(s, 15), 0);
  EXPECT_EQ(s.ds.horizon_a[150], 200 * 80 + 18);
  line(Image::kA, 100, 250, 200, 250, 1);
  EXPECT_EQ(count_set(s, 15), 0);
}

TEST_F(RasterTest, FillModeFillsUpToJustBelowTheEdge) {
  auto fill = [&](int x1, int y1, int x2, int y2) {
    edge_fill(s.vga, s.ds, Image::kA, {x1, y1}, {x2, y2}, 1);
  };
  fill(100, 300, 110, 300);
  // From the last row of the view up to the row below the edge; the edge pixel stays white.
  EXPECT_EQ(rows_set(s, 105, 1).front(), 301);
  EXPECT_EQ(rows_set(s, 105, 1).back(), 379);
  EXPECT_EQ(s.ds.horizon_a[105], 300 * 80 + 13);
  fill(100, 250, 110, 250);
  std::vector<int> col = rows_set(s, 105, 1);
  EXPECT_EQ(col.front(), 251);
  EXPECT_EQ(col.size(), 379u - 251u + 1u - 1u);  // row 300 is the white line
  EXPECT_EQ(s.bits(105, 300) & 1, 0);
  // An edge just above the horizon fills its own pixel.
  fill(100, 249, 110, 249);
  EXPECT_EQ(rows_set(s, 105, 1).front(), 249);
  // A lower edge is hidden and leaves the horizon.
  fill(100, 260, 110, 260);
  EXPECT_EQ(s.ds.horizon_a[105], 249 * 80 + 13);
}

TEST(RasterPrimitives, LinesAndPixelsWithoutAHorizon) {
  Screen s;
  s.vga.set_seq(2, 0x0F);
  s.vga.write(uint16_t(10 * 80 + 1), 0xFF);
  solid_line(s.vga, 0, 10, 20, 10, 5);  // the pixel becomes colour 5 in all four planes
  EXPECT_EQ(s.bits(12, 10), 5);
  EXPECT_EQ(s.bits(20, 10), 5);
  plane_line(s.vga, 0, 20, 20, 20, 8);  // sets plane 3 only
  s.vga.set_seq(2, 0x0F);
  s.vga.write(uint16_t(30 * 80), 0xFF);
  plane_line(s.vga, 0, 30, 20, 30, 4);
  EXPECT_EQ(s.bits(3, 30), 15);
  EXPECT_EQ(s.bits(10, 20), 8);
  plane_pixel(s.vga, 639, 479, 2);
  EXPECT_EQ(s.bits(639, 479), 2);
  EXPECT_EQ(s.bits(638, 479), 0);
  // An end point off the screen: not drawn at all.
  solid_line(s.vga, -1, 40, 20, 40, 15);
  plane_line(s.vga, 0, 50, 640, 50, 15);
  plane_pixel(s.vga, 0, 480, 15);
  EXPECT_TRUE(rows_set(s, 5, 15) == (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(s.vga.gc(8), 0xFF);
  EXPECT_EQ(s.vga.gc(1), 0x00);
}

TEST(RasterPrimitives, ClearPanelClearsAllPlanesBelowTheView) {
  for (bool vga : {true, false}) {
    Screen s(vga);
    int rows = vga ? 480 : 350, top = vga ? 380 : 264;
    s.vga.set_seq(2, 0x0F);
    for (int off = 0; off < rows * 80; ++off) s.vga.write(uint16_t(off), 0xFF);
    clear_panel(s.vga, s.ds);
    EXPECT_EQ(s.bits(0, top - 1), 15) << vga;
    EXPECT_EQ(s.bits(0, top), 0) << vga;
    EXPECT_EQ(s.bits(639, rows - 1), 0) << vga;
  }
}

TEST(PaletteStates, FullLoadShowsPageZero) {
  Screen s;
  const uint8_t want[4] = {kWhite, kRed, kCyan, kBlack};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.m.video().palette(i), want[i % 4]) << i;
}

TEST(PaletteStates, ShowingAPageRewritesOnlyThePalette) {
  Screen s;
  // Page 0 holds red and cyan lines, page 1 a black one (both of its bits).
  plane_line(s.vga, 0, 10, 100, 10, 1);
  plane_line(s.vga, 0, 20, 100, 20, 2);
  plane_line(s.vga, 50, 0, 50, 100, 12);
  std::vector<uint32_t> before = memory(s);

  show_page(s.vga, 1);
  EXPECT_EQ(memory(s), before);
  EXPECT_EQ(s.shown(10, 10), kWhite);  // page 0 is hidden
  EXPECT_EQ(s.shown(50, 50), kBlack);
  EXPECT_EQ(s.shown(50, 10), kBlack);  // where both pages drew, page 1 decides
  const uint8_t page1[16] = {kWhite, kWhite, kWhite, kWhite, kRed,   kRed,   kRed,   kRed,
                             kCyan,  kCyan,  kCyan,  kCyan,  kBlack, kBlack, kBlack, kBlack};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.m.video().palette(i), page1[i]) << i;

  show_page(s.vga, 0);
  EXPECT_EQ(memory(s), before);
  EXPECT_EQ(s.shown(10, 10), kRed);
  EXPECT_EQ(s.shown(20, 20), kCyan);
  EXPECT_EQ(s.shown(50, 50), kWhite);
  for (int i = 0; i < 16; ++i) {
    const uint8_t colours[4] = {kWhite, kRed, kCyan, kBlack};
    EXPECT_EQ(s.m.video().palette(i), colours[i & 3]) << i;
  }
}

TEST(PaletteStates, SeeThroughShowsThePageDrawnOverThePageShown) {
  Screen s;
  show_page(s.vga, 1);
  plane_line(s.vga, 0, 10, 100, 10, 4);  // on show: page 1 red
  plane_line(s.vga, 0, 20, 100, 20, 1);  // being drawn: page 0 red
  see_through(s.vga, 0);
  EXPECT_EQ(s.shown(5, 10), kRed);
  EXPECT_EQ(s.shown(5, 20), kRed);
  EXPECT_EQ(s.shown(5, 30), kWhite);

  show_page(s.vga, 0);
  plane_line(s.vga, 0, 40, 100, 40, 8);  // being drawn: page 1 cyan
  see_through(s.vga, 1);
  EXPECT_EQ(s.shown(5, 40), kCyan);
  EXPECT_EQ(s.shown(5, 20), kRed);  // the page on display stays
  EXPECT_EQ(s.shown(5, 10), kRed);  // page 1's earlier line shows through too
}

}  // namespace
}  // namespace skyrun
