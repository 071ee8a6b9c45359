// What the monitor shows: the standard colours through the default palette, the page shown,
// and text cells on the graphics screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace {

pc::Config config() {
  pc::Config c;
  c.sound = false;
  return c;
}

uint32_t rgb6(int r, int g, int b) {
  auto c = [](int v) { return uint32_t((v * 255 + 31) / 63); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

TEST(Video, TheSixteenColoursShowAsTheStandardColours) {
  const int kRgb[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                           {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (pc::Adapter a : {pc::Adapter::kVga, pc::Adapter::kEga}) {
    pc::Config c = config();
    c.adapter = a;
    pc::Machine m(c);
    m.video().set_mode(0x10);
    for (int i = 0; i < 16; ++i) m.graphics().draw().bar(i * 40, 0, i * 40 + 39, 9, i);
    pc::Frame f;
    m.video().render(f, true);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 350);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(f.pixels[size_t(i) * 40 + 17], rgb6(kRgb[i][0], kRgb[i][1], kRgb[i][2])) << i;
  }
}

TEST(Video, TheShownPageAndItsChanges) {
  pc::Machine m(config());
  pc::Video& v = m.video();
  v.set_mode(0x12);
  EXPECT_EQ(v.height(), 480);
  EXPECT_EQ(v.text_rows(), 30);
  m.graphics().draw().set_active_page(1);
  m.graphics().draw().pixel(639, 479, 14);
  uint64_t gen = v.generation();
  v.set_display_page(1);
  EXPECT_GT(v.generation(), gen);
  EXPECT_EQ(v.display_page(), 1);
  pc::Frame f;
  v.render(f, true);
  EXPECT_EQ(f.pixels.back(), rgb6(63, 63, 21));
  v.set_mode(0x10);  // a mode set shows page 0 again
  EXPECT_EQ(v.display_page(), 0);
}

TEST(Video, TextCellsOnTheGraphicsScreensUseTheModesFont) {
  struct Case {
    int mode, rows, cell;
  } cases[] = {{0x10, 25, 14}, {0x10, 43, 8}, {0x12, 25, 16}};
  for (const Case& c : cases) {
    pc::Machine m(config());
    pc::Video& v = m.video();
    v.set_mode(c.mode, c.rows);
    EXPECT_EQ(v.cell_height(), c.cell);
    v.draw_cell(2, 5, 'A', 12, 1);
    EXPECT_EQ(v.grid_char(2, 5), 'A');
    const pc::Font& f = m.fonts().get(c.cell);
    for (int y = 0; y < c.cell; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(v.pixel_at(40 + x, 2 * c.cell + y), (f.rows['A'][y] >> (7 - x)) & 1 ? 12 : 1);
  }
}

// Text written at the cursor wraps past column 80 and scrolls the scroll window at its last
// row, in the colour selected, and the cursor rests after the last character.
TEST(Video, TextWrapsAtColumn80AndScrollsTheWindow) {
  pc::Machine m(config());
  pc::TextScreen& ts = m.text();
  ts.set_text_mode(25);
  ts.set_colour(14, 1);
  auto text_at = [&](int row, int col, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(char(ts.char_at(row, col + i)));
    return s;
  };
  ts.locate(1, 78);
  ts.write("abcde");
  EXPECT_EQ(text_at(1, 78, 3), "abc");
  EXPECT_EQ(text_at(2, 1, 2), "de");
  EXPECT_EQ(ts.attr_at(2, 2), 0x1E);
  EXPECT_EQ(ts.row(), 2);
  EXPECT_EQ(ts.col(), 3);

  ts.set_scroll_window(1, 24);
  ts.locate(25, 1);
  ts.write("status");
  ts.locate(24, 79);
  ts.write("xyz");
  EXPECT_EQ(text_at(23, 79, 2), "xy");  // moved up with the window
  EXPECT_EQ(text_at(24, 1, 2), "z ");
  EXPECT_EQ(text_at(25, 1, 6), "status");  // below the window: kept
  EXPECT_EQ(text_at(1, 1, 2), "de");       // the first row left the window
  EXPECT_EQ(ts.row(), 24);
  EXPECT_EQ(ts.col(), 2);

  ts.write(std::string(159, 'q'));  // to column 80 of the next row, which stays
  EXPECT_EQ(text_at(24, 1, 80), std::string(80, 'q'));
  EXPECT_EQ(text_at(23, 1, 80), "z" + std::string(79, 'q'));
  EXPECT_EQ(ts.row(), 24);
  ts.write("!");  // only the next character wraps and scrolls
  EXPECT_EQ(text_at(24, 1, 2), "! ");
  EXPECT_EQ(text_at(23, 1, 80), std::string(80, 'q'));
}

// Scrolls of windows of any size, by any number of rows, leave every cell where a program
// reading B800:0000 or the monitor expects it: the same as a screen filled cell by cell with
// what a plain model of the scrolls holds.
TEST(Video, ScrolledTextIsWhereProgramsAndTheMonitorSeeIt) {
  pc::Machine m(config()), ref(config());
  pc::TextScreen& ts = m.text();
  ts.set_text_mode(25);
  std::vector<std::string> model(25, std::string(160, '\0'));
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) {
      uint8_t ch = uint8_t('A' + (r * 7 + c) % 50), attr = uint8_t(r * 3 + c);
      ts.put(r, c, ch, attr);
      model[size_t(r - 1)][size_t(c - 1) * 2] = char(ch);
      model[size_t(r - 1)][size_t(c - 1) * 2 + 1] = char(attr);
    }
  struct Scroll {
    int top, bottom, lines, bg;
  } scrolls[] = {{1, 24, 1, 1}, {1, 24, 1, 2}, {3, 20, 2, 4}, {1, 25, 1, 0},  {5, 5, 1, 3},
                 {2, 9, 8, 5},  {2, 9, 30, 6}, {1, 24, 1, 1}, {10, 25, 3, 7}, {1, 24, 1, 2}};
  for (int round = 0; round < 3; ++round)
    for (const Scroll& sc : scrolls) {
      ts.set_colour(7, sc.bg);
      ts.scroll_up(sc.top, sc.bottom, sc.lines);
      int n = std::min(sc.lines, sc.bottom - sc.top + 1);
      for (int r = sc.top; r <= sc.bottom; ++r) {
        std::string& row = model[size_t(r - 1)];
        if (r + n <= sc.bottom) {
          row = model[size_t(r + n - 1)];
        } else {
          for (size_t c = 0; c < 160; c += 2) {
            row[c] = ' ';
            row[c + 1] = char((sc.bg << 4) | 7);
          }
        }
      }
      // A program's own write through video memory lands in the row it aims at.
      m.bus().poke(0xB800, uint16_t((sc.top - 1) * 160 + 10), 'w');
      model[size_t(sc.top - 1)][10] = 'w';
    }
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 160; ++c) {
      uint16_t off = uint16_t(r * 160 + c);
      ASSERT_EQ(m.bus().peek(0xB800, off), uint8_t(model[size_t(r)][size_t(c)]))
          << "row " << r + 1 << " byte " << c;
      ref.bus().poke(0xB800, off, uint8_t(model[size_t(r)][size_t(c)]));
    }
  EXPECT_EQ(ts.char_at(1, 6), 'w');
  pc::Frame shown, want;
  m.video().render(shown, true);
  ref.video().render(want, true);
  EXPECT_TRUE(shown.pixels == want.pixels);
}

}  // namespace
