#include "skyrun/render/contour_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/vga.h"
#include "platform/video.h"
#include "render_fixture.h"

namespace skyrun {
namespace {

using testing::Screen;

TEST(ContourMap, LevelsAndOffsetsPerZoomStep) {
  struct Case {
    int16_t step;
    uint8_t height;
    int level;
    int16_t right, left;
  } cases[] = {
      {4, 0, 0, 4, 4},     {4, 31, 0, 4, 4},    {4, 40, 32, 4, 3},   {4, 64, 64, 3, 3},
      {4, 230, 224, 1, 0}, {4, 255, 255, 0, 0}, {4, 254, 224, 1, 0}, {2, 16, 16, 8, 7},
      {2, 100, 96, 5, 5},  {2, 255, 255, 0, 0}, {1, 0, 0, 16, 16},   {1, 8, 8, 16, 15},
      {1, 250, 248, 1, 0}, {8, 64, 64, 2, 1},   {8, 200, 192, 1, 0},
  };
  for (const Case& c : cases) {
    int level = contour_level(c.step, c.height);
    EXPECT_EQ(level, c.level) << c.step << " " << int{c.height};
    ContourOffsets off = contour_offsets(c.step, level);
    EXPECT_EQ(off.right, c.right) << c.step << " " << int{c.height};
    EXPECT_EQ(off.left, c.left) << c.step << " " << int{c.height};
  }
}

TEST(ContourMap, StartViewAndRowsOnBothScreens) {
  MapView vga = start_map_view(true, true);
  EXPECT_EQ(map_column_a(vga, 0), 256);
  EXPECT_EQ(map_column_a(vga, 639), 2812);  // A 256..2815 across the screen
  EXPECT_EQ(vga.map_rows, 380);
  EXPECT_EQ(vga.map_first, 100);
  EXPECT_EQ(map_row_b(vga, vga.map_first), 0);  // the panel hides B below 0
  EXPECT_EQ(map_screen_row(vga, vga.map_first), 379);
  MapView vga_off = start_map_view(true, false);
  EXPECT_EQ(vga_off.map_b0, 0);
  EXPECT_EQ(vga_off.map_rows, 480);

  MapView ega = start_map_view(false, true);
  EXPECT_EQ(ega.map_rows, 264);
  EXPECT_EQ(ega.map_first, 86);
  EXPECT_EQ(map_row_b(ega, 86), -400 + 4 * 115);
  EXPECT_EQ(map_row_b(ega, 344), -400 + 4 * 459);
  EXPECT_EQ(map_row_b(ega, 3) - map_row_b(ega, 0), 4 * 4);  // three rows, four steps
  EXPECT_EQ(map_screen_row(ega, 0), 349);
}

TEST(ContourMap, ZoomKeepsTheCentreAndReturns) {
  MapView v = start_map_view(true, true);
  ASSERT_FALSE(zoom_out(v));
  ASSERT_TRUE(zoom_in(v));
  EXPECT_EQ(v.map_step, 2);
  EXPECT_EQ(v.pan_amount, 16);
  EXPECT_EQ(v.map_a0, 256 + 640);
  EXPECT_EQ(v.map_b0, -400 + 480);
  EXPECT_EQ(map_column_a(v, 320), 256 + 4 * 320);  // the same centre
  ASSERT_TRUE(zoom_in(v));
  EXPECT_EQ(v.map_step, 1);
  EXPECT_EQ(v.pan_amount, 8);
  EXPECT_FALSE(zoom_in(v));
  ASSERT_TRUE(zoom_out(v));
  ASSERT_TRUE(zoom_out(v));
  EXPECT_EQ(v.map_a0, 256);
  EXPECT_EQ(v.map_b0, -400);

  // A pan that leaves map_a0 off the coarser grid is lowered by the old pan amount first.
  ASSERT_TRUE(zoom_in(v));
  ASSERT_TRUE(pan_left(v));
  EXPECT_EQ(v.map_a0, 880);
  ASSERT_TRUE(zoom_out(v));
  EXPECT_EQ(v.map_a0, 880 - 16 - 640);
}

TEST(ContourMap, PanningStopsWithTheCentreAtTheGrid) {
  struct Limits {
    int16_t step, right, left, up, down;  // map_a0 and map_b0 where each direction stops
  } cases[] = {
      {4, 1536, -1312, 848, -976},
      {2, 2176, -656, 1312, -496},
      {1, 2496, -328, 1552, -248},
  };
  for (const Limits& c : cases) {
    MapView v = start_map_view(true, true);
    while (v.map_step > c.step) zoom_in(v);
    MapView start = v;
    auto run = [&](bool (*pan)(MapView&)) {
      v = start;
      for (int i = 0; i < 1000 && pan(v); ++i) {
      }
      return v;
    };
    EXPECT_EQ(run(pan_right).map_a0, c.right) << c.step;
    EXPECT_EQ(run(pan_left).map_a0, c.left) << c.step;
    EXPECT_EQ(run(pan_up).map_b0, c.up) << c.step;
    EXPECT_EQ(run(pan_down).map_b0, c.down) << c.step;
    // The centre never goes more than one pan beyond the grid.
    for (auto pan : {pan_right, pan_left, pan_up, pan_down}) {
      MapView end = run(pan);
      int32_t ca = end.map_a0 + 320 * end.map_step, cb = end.map_b0 + 240 * end.map_step;
      EXPECT_GE(ca, -end.pan_amount);
      EXPECT_LE(ca, kGridA + end.pan_amount);
      EXPECT_GE(cb, -end.pan_amount);
      EXPECT_LE(cb, kGridB + end.pan_amount);
    }
  }
}

// A plateau of height 40 (level 32 at step 4) with a peak of 255 in the middle.
uint8_t plateau(int a, int b) {
  if (a < 0 || a >= kGridA || b < 0 || b >= kGridB) return 0;
  if (a >= 1000 && a < 1080 && b >= 200 && b < 240) {
    if (a >= 1032 && a < 1040 && b >= 216 && b < 224) return 255;
    return 40;
  }
  return 0;
}

// Plane bits of every pixel of the screen.
std::vector<int> pixels(const Screen& s) {
  std::vector<int> out;
  int rows = s.ds.vga ? 480 : 350;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < kScreenWidth; ++x) out.push_back(s.bits(x, y));
  return out;
}

TEST(ContourMap, ContoursAreDrawnApartAndTheHighestGroundBlack) {
  Screen s;
  MapView v = start_map_view(true, true);
  draw_map(s.vga, v, plateau);
  // The plateau's west edge, sample A 1000 at B 220: column (1000 - 256) / 4 = 186, row 55
  // above the bottom (B 220) of the panel-less count.
  int x = (1000 - 256) / 4, y = map_screen_row(v, (220 - v.map_b0) / 4);
  EXPECT_EQ(s.bits(x + 4, y), 1);  // image A 4 columns right
  EXPECT_EQ(s.bits(x - 3, y), 2);  // image B 3 columns left
  EXPECT_EQ(s.shown(x + 4, y), kRed);
  EXPECT_EQ(s.shown(x - 3, y), kCyan);
  // The peak's edge: both images on the same pixel, black.
  int px = (1032 - 256) / 4;
  EXPECT_EQ(s.bits(px, map_screen_row(v, (220 - v.map_b0) / 4)), 3);
  EXPECT_EQ(s.shown(px, map_screen_row(v, (220 - v.map_b0) / 4)), kBlack);
  // Nothing inside flat ground, nothing in the panel rows.
  EXPECT_EQ(s.bits(x + 12, y), 0);
  EXPECT_EQ(s.bits(x + 4, 400), 0);
}

TEST(ContourMap, TheGridEdgeIsTheOnlyContourOutsideIt) {
  // Everywhere height 8: at step 1 a contour of level 8 runs along the grid's edges only.
  auto flat = [](int a, int b) -> uint8_t {
    return a >= 0 && a < kGridA && b >= 0 && b < kGridB ? 8 : 0;
  };
  Screen s;
  MapView v = start_map_view(true, false);
  v.map_step = 1;
  v.pan_amount = 8;
  v.map_a0 = 2600;  // the grid's east edge at column 215
  v.map_b0 = 1600;  // its north edge 191 rows above the bottom
  draw_map(s.vga, v, flat);
  int edge_x = kGridA - 1 - 2600, edge_y = map_screen_row(v, kGridB - 1 - 1600);
  EXPECT_EQ(s.bits(edge_x + 16, 470), 1);
  EXPECT_EQ(s.bits(edge_x - 15, 470), 2);
  EXPECT_EQ(s.bits(100, edge_y), 3);  // along the edge row both images meet
  for (int x = edge_x + 17; x < kScreenWidth; ++x) EXPECT_EQ(s.bits(x, 100), 0) << x;
  for (int y = 0; y < edge_y; ++y) EXPECT_EQ(s.bits(100 + 16, y), 0) << y;
  EXPECT_EQ(s.bits(100, 470), 0);  // inside the grid, flat ground
}

TEST(ContourMap, APanEqualsTheMapDrawnAnew) {
  auto hills = [](int a, int b) -> uint8_t {
    if (a < 0 || a >= kGridA || b < 0 || b >= kGridB) return 0;
    int v = (a * 7 + b * 3) % 251 + ((a / 37 + b / 23) % 5) * 13;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
  };
  for (bool vga : {true, false}) {
    for (int16_t step : {4, 2, 1}) {
      for (auto pan : {pan_up, pan_down, pan_left, pan_right}) {
        MapView v = start_map_view(vga, true);
        while (v.map_step > step) zoom_in(v);
        v.map_a0 = static_cast<int16_t>(v.map_a0 + 4 * v.pan_amount);
        Screen panned(vga);
        draw_map(panned.vga, v, hills);
        int strip = vga ? 8 : 6;
        int columns = static_cast<int>(16 / step + 8);
        ASSERT_TRUE(pan(v));
        if (pan == pan_up) {
          scroll_map(panned.vga, v, 3);
          draw_contours(panned.vga, v, hills, 0, v.map_first + v.map_rows - strip, kScreenWidth,
                        strip);
        } else if (pan == pan_down) {
          scroll_map(panned.vga, v, 1);
          draw_contours(panned.vga, v, hills, 0, v.map_first, kScreenWidth, strip);
        } else if (pan == pan_left) {
          scroll_map(panned.vga, v, 2);
          draw_contours(panned.vga, v, hills, 0, v.map_first, columns, v.map_rows);
        } else {
          scroll_map(panned.vga, v, 4);
          draw_contours(panned.vga, v, hills, kScreenWidth - columns, v.map_first, columns,
                        v.map_rows);
        }
        EXPECT_EQ(panned.vga.gc(5) & 3, 0);  // write mode 0 again
        Screen fresh(vga);
        draw_map(fresh.vga, v, hills);
        // The moved picture also keeps the pixels of samples that have just left the screen:
        // image A near the left edge, image B near the right edge. Elsewhere it is the same.
        std::vector<int> p = pixels(panned), f = pixels(fresh);
        const int band = 2 * contour_step(step).base;
        int shown = 0;
        for (size_t i = 0; i < p.size() && shown < 3; ++i) {
          int x = static_cast<int>(i % kScreenWidth);
          bool edge = (x < band && (p[i] & ~f[i]) == 1) ||
                      (x >= kScreenWidth - band && (p[i] & ~f[i]) == 2);
          if (p[i] != f[i] && !edge) {
            ADD_FAILURE() << (vga ? "VGA" : "EGA") << " step " << step << " pixel " << x << ","
                          << i / kScreenWidth << ": " << p[i] << " not " << f[i];
            ++shown;
          }
        }
      }
    }
  }
}

TEST(ContourMap, ScrollMovesAllFourPlanesAndLeavesThePanel) {
  Screen s;
  MapView v = start_map_view(true, true);
  // A pixel in every plane at (80, 100), and one in the panel.
  for (uint8_t colour : {1, 2, 4, 8}) plane_pixel(s.vga, 80, 100, colour);
  plane_pixel(s.vga, 80, 420, 15);
  scroll_map(s.vga, v, 3);
  EXPECT_EQ(s.bits(80, 108), 15);
  EXPECT_EQ(s.bits(80, 100), 0);
  scroll_map(s.vga, v, 2);
  EXPECT_EQ(s.bits(88, 108), 15);
  scroll_map(s.vga, v, 4);
  scroll_map(s.vga, v, 1);
  EXPECT_EQ(s.bits(80, 100), 15);
  EXPECT_EQ(s.bits(80, 420), 15);  // the panel is not part of the map area
  // What leaves the area is gone: content up past row 0.
  for (int i = 0; i < 13; ++i) scroll_map(s.vga, v, 1);
  for (int y = 0; y < 380; ++y) EXPECT_EQ(s.bits(80, y), 0) << y;
}

TEST(ContourMap, DialogueZoomsPansAndEndsOnF1) {
  Screen s;
  pc::Keyboard& kb = s.m.keyboard();
  for (const char* key : {"+", "Left", "-", "Up", "F6", "F6", "x", "F1"})
    kb.push(*pc::key_from_name(key));
  bool panel_on = true;
  std::vector<bool> panel_calls;
  run_contour_map(s.m, s.ds, plateau, panel_on, [&](bool on) { panel_calls.push_back(on); });
  EXPECT_TRUE(panel_on);
  EXPECT_EQ(panel_calls, (std::vector<bool>{false, true}));
  EXPECT_FALSE(kb.key_waiting());
  // After zoom in, pan left and zoom out the map stands 16 + 640 samples further west of the
  // start, then one pan north: compare with the map drawn for that view.
  MapView v = start_map_view(true, true);
  v.map_a0 = static_cast<int16_t>(880 - 16 - 640);
  v.map_b0 = static_cast<int16_t>(-400 + 32);
  Screen fresh;
  draw_map(fresh.vga, v, plateau);
  for (int y = 0; y < 380; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      ASSERT_EQ(s.bits(x, y) & 3, fresh.bits(x, y) & 3) << x << "," << y;
}

}  // namespace
}  // namespace skyrun
