// The text panels drawn for each state on both screens, the quit prompt's keys and the
// parameters screen's display-type switch, on a quiet machine without terrain.
#include "skyrun/flight/panel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"

namespace skyrun {
namespace {

// Runs the panels on a whole machine with no window or user. The adapter and the screen are chosen
// separately, so a VGA machine can be tested on the EGA screen as well as on its own.
struct PanelFixture {
  explicit PanelFixture(pc::Adapter adapter, bool vga) : m(config(adapter)), s(m) {
    // Tells the parameters screen what the machine can do; the vga argument below only picks the
    // screen that is opened first.
    s.machine_vga = adapter == pc::Adapter::kVga;
    open_stereo_screen(m.video(), s.sv.draw, vga);
    m.text().set_scroll_window(1, m.text().rows());
  }
  static pc::Config config(pc::Adapter adapter) {
    pc::Config c = pc::Config::quiet();
    c.adapter = adapter;
    return c;
  }
  // Panel row r (1..6), columns from..to.
  std::string text(int r, int from, int to) {
    // Panel rows and columns count from 1 while the character grid counts from 0, hence the two
    // subtractions.
    std::string out;
    for (int col = from; col <= to; ++col)
      out += char(m.video().grid_char(s.panel_text_row(r) - 1, col - 1));
    return out;
  }
  // One call is one full redraw. States that wait for keys do not return until they get them, so
  // push the keys before calling this.
  void show(int left, int right) {
    s.panel.left_request = left;
    s.panel.right_request = right;
    draw_panel(s);
  }
  void key(uint8_t ascii, uint8_t scan = 0) { m.keyboard().push({ascii, scan}); }
  // Must stay above s: members are built in declaration order, and s is constructed from m.
  pc::Machine m;
  Skyrun s;
};

TEST(TextPanels, EachStateOnBothScreens) {
  struct Case {
    int left, right, row;
    const char* left_text;   // columns 2..20
    const char* right_text;  // columns 61..79
  };
  const Case cases[] = {
      {1, 1, 1, "     Functions     ", " + = Increase Speed"},
      {1, 1, 6, "P-Params  F10-Exit ", " change direction. "},  // F9 is stereo
      {2, 2, 2, "SPACE BAR - Pause/ ", " 7    8    9       "},
      {2, 2, 6, "F10 - Exit         ", " 1    2    3       "},
      {3, 3, 6, "                   ", "   Contour map     "},
      {4, 4, 3, "F1-Continue Flight ", "                   "},
      {4, 4, 6, "                   ", " and scroll up/down"},
      {5, 5, 3, "   Contour Map     ", "    |      3 - Down"},
      {7, 7, 6, "FILE:              ", "                   "},
      {8, 8, 6, "Press ENTER to play", "                   "},
      {8, 8, 2, "                   ", " ->                "},
  };
  for (bool vga : {true, false}) {
    PanelFixture f(pc::Adapter::kVga, vga);
    for (const Case& c : cases) {
      f.show(c.left, c.right);
      EXPECT_EQ(f.text(c.row, 2, 20), c.left_text) << c.left << " row " << c.row << " vga " << vga;
      EXPECT_EQ(f.text(c.row, 61, 79), c.right_text) << c.right << " row " << c.row;
      EXPECT_EQ(f.text(1, 23, 29), "Compass");
      EXPECT_EQ(f.text(4, 38, 43), "- 00 -");
    }
  }
}

TEST(TextPanels, QuitPromptWaitsForYOrNAndNReturnsToTheStatesBefore) {
  PanelFixture f(pc::Adapter::kVga, true);
  f.show(1, 1);
  f.key('x');
  f.key('n');
  f.show(kStateQuit, kStateQuit);
  // The answer only files a request. The prompt is still on the screen until draw_panel runs
  // again.
  EXPECT_EQ(f.text(4, 2, 20), "   want to quit?   ");
  EXPECT_FALSE(f.s.run.end_request);
  EXPECT_TRUE(f.s.run.panel_redraw_request);
  draw_panel(f.s);  // the next frame's redraw
  EXPECT_EQ(f.s.panel.left_state, 1);
  EXPECT_EQ(f.s.panel.right_state, 1);
  EXPECT_EQ(f.text(1, 61, 79), " + = Increase Speed");

  f.key('Y');
  f.show(kStateQuit, kStateQuit);
  EXPECT_TRUE(f.s.run.end_request);
}

TEST(TextPanels, DisplayTypeSwitchesOnVgaOnlyAtEnter) {
  constexpr uint8_t kDown = 0x50, kRight = 0x4D;
  for (pc::Adapter adapter : {pc::Adapter::kVga, pc::Adapter::kEga}) {
    bool vga = adapter == pc::Adapter::kVga;
    PanelFixture f(adapter, vga);
    // The marker starts on row 1, so four presses bring it to row 5, the display type.
    for (int i = 0; i < 4; ++i) f.key(0, kDown);
    f.key(0, kRight);
    f.key('\r');
    f.show(kStateParameters, kStateParameters);
    EXPECT_FALSE(f.s.sv.draw.vga) << vga;  // VGA went to EGA; EGA stayed
    EXPECT_EQ(f.m.video().mode(), 0x10) << vga;
    EXPECT_EQ(f.s.panel.left_request, 2);  // the saved states come back next frame
  }
}

// The throttle marker: five edges and the vertical one at x = 404; the corner from (404,
// y + 2) to (406, y + 2) stays open.
TEST(Markers, ThrottleMarkerEdges) {
  for (bool vga : {true, false}) {
    PanelFixture f(pc::Adapter::kVga, vga);
    f.show(2, 2);
    int y = (vga ? 455 : 327) - 20;  // target speed 200
    auto ink = [&](int x, int py) { return f.m.video().pixel_at(x, py) == 15; };
    EXPECT_TRUE(ink(404, y)) << vga;
    EXPECT_TRUE(ink(404, y + 1));
    EXPECT_TRUE(ink(408, y - 2));
    EXPECT_TRUE(ink(412, y));
    EXPECT_TRUE(ink(408, y + 2));
    EXPECT_TRUE(ink(406, y + 2));
    EXPECT_FALSE(ink(405, y + 2));
  }
}

// "Replaying" blinks once per cycle time (0.5 s), not with every page flip at 70 a second;
// the word goes when the replay stops.
TEST(TextPanels, ReplayingBlinksWithTheCycleTime) {
  PanelFixture f(pc::Adapter::kVga, true);
  f.s.run.replaying = true;
  f.show(2, 2);
  int changes = 0, shown = 0;
  bool last = f.text(3, 22, 30) == "Replaying";
  for (int frame = 0; frame < 140; ++frame) {  // two seconds
    f.m.wait_retrace();
    update_instruments(f.s);
    std::string word = f.text(3, 22, 30);
    ASSERT_TRUE(word == "Replaying" || word == "         ") << word;
    bool now = word == "Replaying";
    changes += now != last;
    shown += now;
    last = now;
  }
  EXPECT_GE(changes, 3);
  EXPECT_LE(changes, 5);
  EXPECT_NEAR(shown, 70, 6);
  f.s.run.replaying = false;
  update_instruments(f.s);
  EXPECT_EQ(f.text(3, 22, 30), "         ");
}

}  // namespace
}  // namespace skyrun
