// The mouse driver: the graphics pointer drawn over the picture in colour numbers, through
// the palette the program has set.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/machine.h"

namespace {

pc::Config config() {
  pc::Config c;
  c.sound = false;
  return c;
}

struct MouseTest : ::testing::Test {
  pc::Machine m{config()};
  pc::Video& v = m.video();
  pc::Mouse& mouse = m.mouse();
  void SetUp() override {
    v.set_mode(0x10);
    mouse.reset();
    mouse.show();
  }
  uint32_t shown(int x, int y) {
    pc::Frame fr;
    v.render(fr, true);
    mouse.overlay(fr.pixels.data(), fr.width, fr.height);
    return fr.pixels[size_t(y) * size_t(fr.width) + size_t(x)];
  }
};

TEST_F(MouseTest, PointerMasksWorkOnColourNumbers) {
  // Row 0: screen mask clear, pointer mask clear (colour 0). Row 1: screen mask set,
  // pointer mask set (15 - c). Row 2: screen mask clear, pointer mask set (15). Row 3:
  // screen mask set, pointer mask clear (unchanged).
  std::array<uint16_t, 32> masks{};
  masks.fill(0xFFFF);
  for (int i = 16; i < 32; ++i) masks[size_t(i)] = 0;
  masks[0] = 0x0000;
  masks[2] = 0x0000;
  masks[16 + 1] = 0xFFFF;
  masks[16 + 2] = 0xFFFF;
  mouse.set_pointer_shape(0, 0, masks);
  v.set_palette(0, 0x01);   // colour 0 shows blue
  v.set_palette(15, 0x04);  // colour 15 shows red
  struct Case {
    int background, row;
    int expected_colour;
  } cases[] = {
      {6, 0, 0}, {6, 1, 9}, {6, 2, 15}, {6, 3, 6}, {1, 0, 0}, {1, 1, 14}, {0, 1, 15}, {13, 3, 13},
  };
  for (const Case& c : cases) {
    m.graphics().draw().clear(c.background);
    mouse.move_to(200, 100);
    EXPECT_EQ(shown(205, 100 + c.row), v.colour_rgb(c.expected_colour))
        << "background " << c.background << " row " << c.row;
  }
  EXPECT_EQ(v.colour_rgb(0), pc::Video::ega_rgb(0x01));
}

TEST_F(MouseTest, HiddenPointerLeavesThePicture) {
  m.graphics().draw().clear(6);
  mouse.move_to(100, 100);
  mouse.hide();
  EXPECT_EQ(shown(100, 100), v.colour_rgb(6));
  mouse.show();
  EXPECT_EQ(shown(100, 100), v.colour_rgb(0));  // the arrow's tip clears to colour 0
}

}  // namespace

namespace {

TEST_F(MouseTest, ResetBringsBackTheStandardArrow) {
  m.graphics().draw().clear(6);
  mouse.move_to(300, 200);
  std::vector<uint32_t> arrow;
  for (int y = 195; y < 220; ++y)
    for (int x = 295; x < 320; ++x) arrow.push_back(shown(x, y));
  std::array<uint16_t, 32> block{};  // a solid square, hot spot in its middle
  for (int i = 16; i < 32; ++i) block[size_t(i)] = 0xFFFF;
  mouse.set_pointer_shape(8, 8, block);
  EXPECT_NE(shown(300, 200), arrow[size_t(5 * 25 + 5)]);
  EXPECT_EQ(mouse.reset(), 2);
  EXPECT_FALSE(mouse.pointer_visible());
  mouse.show();
  mouse.move_to(300, 200);
  size_t i = 0;
  for (int y = 195; y < 220; ++y)
    for (int x = 295; x < 320; ++x, ++i) ASSERT_EQ(shown(x, y), arrow[i]) << x << "," << y;
}

}  // namespace

namespace {

TEST_F(MouseTest, EveryPressAndReleaseCountsWhenItHappens) {
  // A fast double click between two looks of the program: both presses and releases count,
  // with the place of the last one; a press of a held button is no new press.
  mouse.on_move(10, 20);
  mouse.on_button(0, true);
  mouse.on_button(0, false);
  mouse.on_move(30, 40);
  mouse.on_button(0, true);
  mouse.on_button(0, true);
  mouse.on_button(0, false);
  mouse.on_button(1, true);
  pc::ButtonCount left = mouse.presses(0);
  EXPECT_EQ(left.count, 2);
  EXPECT_EQ(left.x, 30);
  EXPECT_EQ(left.y, 40);
  EXPECT_EQ(left.buttons_now, 2);
  EXPECT_EQ(mouse.presses(0).count, 0);
  EXPECT_EQ(mouse.releases(0).count, 2);
  EXPECT_EQ(mouse.presses(1).count, 1);
  EXPECT_EQ(mouse.releases(1).count, 0);
}

TEST_F(MouseTest, PositionsTheProgramSetsAreHandedToTheHostOnce) {
  EXPECT_EQ(mouse.take_set_position()->x, 320);  // the reset centres the pointer
  EXPECT_FALSE(mouse.take_set_position());
  mouse.on_move(10, 10);  // the host's own motion is not handed back
  EXPECT_FALSE(mouse.take_set_position());
  mouse.move_to(100, 200);
  mouse.move_to(700, -5);
  std::optional<pc::PointerPosition> p = mouse.take_set_position();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 639);
  EXPECT_EQ(p->y, 0);
  EXPECT_FALSE(mouse.take_set_position());
}

}  // namespace
