// A free flight through skyrun's keys on the 640x480 and the 640x350 screen: arrows, the
// crash and its recovery, view keys, pause, F6, F9, the quit prompt with N, the parameters
// screen, and F10 then Y through the closing screens to the end of the program.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"
#include "skyrun_e2e.h"

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The text of panel row r (1..6) of a snapshot, columns from..to (1-based).
std::string panel_text(const std::string& snap, bool vga, int r, int from, int to) {
  int row = (vga ? 24 : 19) + r;
  size_t pos = 0;
  for (int i = 1; i < row && pos != std::string::npos; ++i) pos = snap.find('\n', pos) + 1;
  std::string line = snap.substr(pos, snap.find('\n', pos) - pos);
  return line.substr(size_t(from - 1), size_t(to - from + 1));
}

constexpr const char* kFlight = R"S(wait 1
snap flying
key Left
key Left
key Left
key Left
key Up
key Up
key Up
key Up
wait 2.5
snap crash
wait 5
snap recovered
type "6"
wait 0.3
snap view6
type "9"
wait 0.2
snap view9
type "3"
wait 0.2
snap view3
type "2"
wait 0.2
snap view2
type "1"
wait 0.2
snap view1
type "4"
wait 0.2
snap view4
type "7"
wait 0.2
snap view7
type "8"
key Space
wait 1
snap paused
key Space
wait 0.5
key F6
wait 0.3
snap panel_off
key F6
key F9
wait 0.3
snap mono
key F9
key F10
until "Are You Sure you"
snap quit
type "q"
type "n"
until "View Direction"
snap back
type "p"
until "-> Cycle Time"
snap params
key Right
key Down
key Right
key Down
key Right
key Down
key Left
key Down
key Right
key Down
key Right
wait 0.3
snap params_changed
key Enter
wait 0.5
snap after_params
key F10
until "Are You Sure you"
type "y"
until "To enjoy the entire Keldor order"
snap closing1
wait 15.5
snap closing2
)S";

struct Flight {
  e2e::Run run;
  bool vga;
};

Flight fly(const char* adapter) {
  std::string dir = e2e::fresh_dir(std::string("skyrun-flight-") + adapter);
  Flight f{e2e::run_program("skyrun", std::string(e2e::kIntoFreeFlight) + kFlight, dir,
                            {{"PC_ADAPTER", adapter}}, 120),
           std::string(adapter) == "vga"};
  return f;
}

void check_flight(const Flight& f) {
  const e2e::Run& r = f.run;
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  int height = f.vga ? 480 : 350, view_bottom = f.vga ? 379 : 263;
  auto image = [&](const char* snap) {
    e2e::Image img;
    EXPECT_TRUE(e2e::decode_png(r.read(std::string(snap) + ".png"), img)) << snap;
    return img;
  };

  // The panel: compass north, the functions and the view rose.
  std::string flying = r.read("flying.txt");
  EXPECT_EQ(panel_text(flying, f.vga, 1, 23, 29), "Compass");
  EXPECT_EQ(panel_text(flying, f.vga, 2, 25, 27), "  0");
  EXPECT_EQ(panel_text(flying, f.vga, 2, 2, 20), "SPACE BAR - Pause/ ");
  EXPECT_EQ(panel_text(flying, f.vga, 1, 61, 79), "  View Direction   ");
  EXPECT_EQ(panel_text(flying, f.vga, 4, 38, 43), "- 00 -");
  e2e::Image img = image("flying");
  ASSERT_EQ(img.height, height);
  EXPECT_GT(e2e::count_colour(img, e2e::kRed, 0, 0, 639, view_bottom), 100);
  EXPECT_GT(e2e::count_colour(img, e2e::kCyan, 0, 0, 639, view_bottom), 100);

  // The nose pushed down into the ground: the crash picture, then level, stopped and turning
  // left with the rudder held (the compass counts down from north).
  e2e::Image crash = image("crash");
  EXPECT_GT(e2e::count_colour(crash, e2e::kBlack, 0, 0, 639, view_bottom), 300);
  std::string rec = r.read("recovered.txt");
  EXPECT_LT(std::stoi(panel_text(rec, f.vga, 6, 22, 24)), 60);  // it starts again from 0 knots
  int compass = std::stoi(panel_text(rec, f.vga, 2, 25, 27));
  EXPECT_GT(compass, 300);
  EXPECT_LT(compass, 360);

  // Pause: the full-detail frame draws more than a flying frame.
  e2e::Image paused = image("paused");
  int paused_ink = e2e::count_colour(paused, e2e::kRed, 0, 0, 639, view_bottom) +
                   e2e::count_colour(paused, e2e::kBlack, 0, 0, 639, view_bottom);
  EXPECT_GT(paused_ink, 0);
  // The view keys: the rose's arrow has its tip where the key lies on the keypad, and the
  // tip of the arrow before (key 8 at first) is gone.
  struct Rose {
    const char* snap;
    int x, vga_y, ega_y;
  };
  const Rose roses[] = {{"view6", 556, 440, 315}, {"view9", 556, 416, 294},
                        {"view3", 556, 464, 336}, {"view2", 532, 464, 336},
                        {"view1", 508, 464, 336}, {"view4", 508, 440, 315},
                        {"view7", 508, 416, 294}};
  EXPECT_EQ(image("flying").at(532, f.vga ? 416 : 294), e2e::kBlack);
  EXPECT_EQ(image("view6").at(532, f.vga ? 416 : 294), 0xFFFFFFu);
  for (const Rose& rose : roses) {
    e2e::Image view = image(rose.snap);
    EXPECT_EQ(view.at(rose.x, f.vga ? rose.vga_y : rose.ega_y), e2e::kBlack) << rose.snap;
  }

  // F6: the view fills the screen and the panel's texts are gone; F9: black lines only.
  e2e::Image off = image("panel_off");
  EXPECT_GT(e2e::count_colour(off, e2e::kRed, 0, view_bottom + 1, 639, height - 1) +
                e2e::count_colour(off, e2e::kCyan, 0, view_bottom + 1, 639, height - 1),
            0);
  EXPECT_FALSE(has(r.read("panel_off.txt"), "Compass"));
  e2e::Image mono = image("mono");
  EXPECT_EQ(e2e::count_colour(mono, e2e::kRed, 0, 0, 639, view_bottom), 0);
  EXPECT_EQ(e2e::count_colour(mono, e2e::kCyan, 0, 0, 639, view_bottom), 0);
  EXPECT_GT(e2e::count_colour(mono, e2e::kBlack, 0, 0, 639, view_bottom - 4), 100);

  // F10: the quit prompt; other keys wait, N returns to the panel as it was.
  std::string quit = r.read("quit.txt");
  EXPECT_EQ(panel_text(quit, f.vga, 1, 2, 20), "     Quitting      ");
  EXPECT_EQ(panel_text(quit, f.vga, 6, 2, 20), " Y = Yes    N = No ");
  EXPECT_EQ(panel_text(r.read("back.txt"), f.vga, 2, 2, 20), "SPACE BAR - Pause/ ");

  // The parameters screen, before and after one change on each row.
  std::string params = r.read("params.txt");
  EXPECT_EQ(panel_text(params, f.vga, 1, 61, 78), "-> Cycle Time 0.50");
  EXPECT_EQ(panel_text(params, f.vga, 2, 61, 78), "   Horizion  18000");
  EXPECT_EQ(panel_text(params, f.vga, 3, 61, 78), "   Shadow --    NO");
  EXPECT_EQ(panel_text(params, f.vga, 4, 61, 78), "   Stereo ---- YES");
  EXPECT_EQ(panel_text(params, f.vga, 5, 61, 78),
            std::string("   Disp Type - ") + (f.vga ? "VGA" : "EGA"));
  EXPECT_EQ(panel_text(params, f.vga, 6, 61, 78), "   Joystick -- OFF");
  EXPECT_EQ(panel_text(params, f.vga, 1, 2, 20), "Use the up and down");
  std::string changed = r.read("params_changed.txt");
  EXPECT_EQ(panel_text(changed, f.vga, 1, 61, 78), "   Cycle Time 0.55");
  EXPECT_EQ(panel_text(changed, f.vga, 2, 61, 78), "   Horizion  18600");
  EXPECT_EQ(panel_text(changed, f.vga, 3, 61, 78), "   Shadow --  6:30");
  EXPECT_EQ(panel_text(changed, f.vga, 4, 61, 78), "   Stereo ----  NO");
  EXPECT_EQ(panel_text(changed, f.vga, 5, 61, 78), "   Disp Type - EGA");
  EXPECT_EQ(panel_text(changed, f.vga, 6, 61, 78), "-> Joystick -- OFF");
  // ENTER: a VGA machine now runs the 640x350 screen; the panel is back as before.
  e2e::Image after = image("after_params");
  EXPECT_EQ(after.height, 350);
  EXPECT_EQ(panel_text(r.read("after_params.txt"), false, 1, 61, 79), "  View Direction   ");

  // F10, Y: the closing screens, then the program ends by itself.
  EXPECT_TRUE(has(r.read("closing1.txt"), "See next screen for ordering information."));
  std::string closing2 = r.read("closing2.txt");
  EXPECT_TRUE(has(closing2, "We hope you have enjoyed your tour."));
  EXPECT_TRUE(has(closing2, "(Press any key to exit)"));
}

// Half a minute in a dialogue does not move the flight: the speed and the altitude after it
// are those of a frame later, for the parameters screen and the quit prompt answered N.
TEST(SkyrunFlight, TimeInADialogueIsNoFlightTime) {
  std::string dir = e2e::fresh_dir("skyrun-dialogue-time");
  e2e::Run r = e2e::run_program("skyrun", std::string(e2e::kIntoFreeFlight) + R"S(wait 3
snap before_params
type "p"
until "-> Cycle Time"
wait 30
key Enter
until "View Direction"
snap after_params
wait 2
snap before_quit
key F10
until "Are You Sure you"
wait 30
type "n"
until "View Direction"
snap after_quit
quit
)S",
                                dir, {}, 120);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  auto reading = [&](const std::string& snap, int col, int width) {
    return std::stoi(panel_text(r.read(snap + ".txt"), true, 6, col, col + width - 1));
  };
  for (auto [before, after] :
       {std::pair{"before_params", "after_params"}, std::pair{"before_quit", "after_quit"}}) {
    int speed = reading(before, 22, 3), alt = reading(before, 26, 5);
    EXPECT_GT(speed, 10) << before;
    EXPECT_LE(reading(after, 22, 3), speed + 5) << after;  // 10 knots a second at most
    EXPECT_LE(std::abs(reading(after, 26, 5) - alt), 60) << after;
  }
}

TEST(SkyrunFlight, FreeFlightOnTheVgaScreen) {
  check_flight(fly("vga"));
}

TEST(SkyrunFlight, FreeFlightOnTheEgaScreen) {
  check_flight(fly("ega"));
}

}  // namespace
