// The editor's mouse interface over interrupt 33h: the driver's presence as the vector table
// shows it, and press counts as the driver gives them.
#include "pxldraw/mouse/mouse_driver.h"

#include <gtest/gtest.h>

#include "platform/machine.h"

namespace pxldraw {
namespace {

pc::Config with_mouse(bool on) {
  pc::Config c = pc::Config::quiet();
  c.mouse = on;
  return c;
}

TEST(MouseDriver, PresenceFollowsTheInterruptVector) {
  pc::Machine none(with_mouse(false));
  EXPECT_FALSE(MouseDriver(none).present());

  pc::Machine m(with_mouse(true));
  MouseDriver d(m);
  EXPECT_TRUE(d.present());
  // A vector that points at a bare IRET counts as no driver.
  m.bus().pokew(0, 0xCC, 0x0100);
  m.bus().pokew(0, 0xCE, 0x1000);
  m.bus().poke(0x1000, 0x0100, 0xCF);
  EXPECT_FALSE(d.present());
  m.bus().poke(0x1000, 0x0100, 0xEA);
  EXPECT_TRUE(d.present());
  m.bus().pokew(0, 0xCE, 0);
  EXPECT_FALSE(d.present());
}

TEST(MouseDriver, TwoPressesBetweenQueriesAnswerOnceWithCountTwo) {
  pc::Machine m(with_mouse(true));
  MouseDriver d(m);
  MouseState s;
  m.mouse().on_move(10, 20);
  m.mouse().on_button(0, true);
  m.mouse().on_button(0, false);
  m.mouse().on_move(30, 40);
  m.mouse().on_button(0, true);
  PressRecord r = d.button_press_information(s, kLeftButton);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 40);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(d.button_press_information(s, kLeftButton).count, 0);
  EXPECT_EQ(d.button_press_information(s, kRightButton).count, 0);
}

TEST(MouseDriver, PositionShowHideAndShape) {
  pc::Machine m(with_mouse(true));
  MouseDriver d(m);
  MouseState s;
  d.set_position(s, 319, 239);
  PositionButtons p = d.position_and_buttons(s);
  EXPECT_EQ(p.x, 319);
  EXPECT_EQ(p.y, 239);
  d.show_pointer(s);
  EXPECT_EQ(s.visible, 1);
  EXPECT_TRUE(m.mouse().pointer_visible());
  d.hide_pointer(s);
  EXPECT_EQ(s.visible, 0);
  EXPECT_FALSE(m.mouse().pointer_visible());
}

}  // namespace
}  // namespace pxldraw
