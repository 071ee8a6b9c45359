// skyrun's tours end to end: the canned tour from choice 1 to the closing screens with its
// panels and display settings, and a free flight recorded through the FILE: field and played
// back from the replay list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

// The title screen for its ten seconds and seven introduction pages, to the choice.
constexpr const char* kToTheChoice = R"S(until "D E M O   V E R S I O N   1 . 0"
wait 10.5
key Space
key Space
key Space
key Space
key Space
key Space
key Space
until "Enter 1 for the canned tour."
)S";

constexpr uint32_t kRed = 0xFF0000, kCyan = 0x00FFFF, kBlack = 0x000000;

struct Counts {
  int red = 0, cyan = 0, black = 0;
};

// Colours in rows top..bottom of a snapshot (by default the 3-D view above the panel).
Counts view_colours(const e2e::Run& r, const std::string& snap, int top = 0, int bottom = 379) {
  e2e::Image img;
  Counts c;
  if (!e2e::decode_png(r.read(snap + ".png"), img)) {
    ADD_FAILURE() << "no snapshot " << snap;
    return c;
  }
  for (int y = top; y <= bottom && y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      uint32_t p = img.at(x, y);
      c.red += p == kRed;
      c.cyan += p == kCyan;
      c.black += p == kBlack;
    }
  }
  return c;
}

std::vector<uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int16_t word_at(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(b[at] | b[at + 1] << 8);
}

TEST(SkyrunTour, TheCannedTourPlaysToTheClosingScreens) {
  std::string dir = e2e::fresh_dir("skyrun-canned-tour");
  std::string script = std::string(kToTheChoice) + R"S(type "1"
until "Replaying" 20
until "View Direction" 10
wait 2
snap tour-start
until "F7-Record F8-Replay" 30
snap menu
until "Press ENTER to exit" 30
wait 1
snap parameters
key Enter
until "View Direction" 20
wait 18
key Space
wait 4
snap shadows
key Space
wait 25
key Space
wait 4
snap fill
key Space
wait 23
snap stereo-off
wait 14
snap stereo-on
until " Large Contour Map " 40
wait 1
snap contour-map
key +
wait 1
snap contour-zoom
key F6
wait 1
snap contour-full
key F6
wait 1
snap contour-panel
key Right
key F1
until "   Contour map     " 20
snap locate
until "  Shift Position   " 30
snap shift
until "To enjoy the entire Keldor order" 60
snap closing
wait 1
key Space
wait 1
key Space
)S";
  e2e::Run r = e2e::run_program("skyrun", script, dir, {}, 600);
  ASSERT_EQ(r.status, 0) << r.read("final.txt");

  EXPECT_NE(r.read("menu.txt").find("F3-Locate F4-Maps"), std::string::npos);
  std::string params = r.read("parameters.txt");
  EXPECT_NE(params.find("Cycle Time"), std::string::npos);
  EXPECT_NE(params.find("0.60"), std::string::npos) << params;   // the tour's cycle time
  EXPECT_NE(params.find("24000"), std::string::npos) << params;  // and its horizon
  EXPECT_NE(r.read("contour-map.txt").find("F1-Continue Flight"), std::string::npos);
  EXPECT_NE(r.read("shift.txt").find("9 - Up"), std::string::npos);
  EXPECT_NE(r.read("closing.txt").find("To enjoy the entire Keldor order"), std::string::npos);

  // Stereo: red and cyan lines in flight, only black ones with stereo off.
  Counts start = view_colours(r, "tour-start"), off = view_colours(r, "stereo-off"),
         on = view_colours(r, "stereo-on");
  EXPECT_GT(start.red, 500);
  EXPECT_GT(start.cyan, 500);
  EXPECT_EQ(off.red + off.cyan, 0);
  EXPECT_GT(off.black, 500);
  EXPECT_GT(on.red, 500);
  EXPECT_GT(on.cyan, 500);
  // The paused frame in fill mode covers the near ground; lines leave white between them.
  Counts fill = view_colours(r, "fill", 300, 379), shadows = view_colours(r, "shadows", 300, 379);
  EXPECT_GT(fill.red + fill.cyan + fill.black, 640 * 80 * 7 / 10);
  EXPECT_GT(shadows.red, 500);
  EXPECT_LT(shadows.red + shadows.cyan + shadows.black, fill.red + fill.cyan + fill.black);
  // The contour map in stereo, over the whole screen above the panel.
  Counts map = view_colours(r, "contour-map"), zoom = view_colours(r, "contour-zoom");
  EXPECT_GT(map.red, 2000);
  EXPECT_GT(map.cyan, 2000);
  EXPECT_GT(zoom.red, 1000);
  // F6: the map takes the panel's rows, then the panel comes back.
  Counts under_panel = view_colours(r, "contour-full", 380, 479);
  EXPECT_GT(under_panel.red, 100);
  EXPECT_GT(under_panel.cyan, 100);
  EXPECT_EQ(r.read("contour-full.txt").find("Compass"), std::string::npos);
  EXPECT_NE(r.read("contour-panel.txt").find("Compass"), std::string::npos);
  EXPECT_NE(r.read("contour-panel.txt").find(" Large Contour Map "), std::string::npos);
}

TEST(SkyrunTour, AFreeFlightIsRecordedAndReplayed) {
  std::string dir = e2e::fresh_dir("skyrun-record-replay");
  // A damaged tour beside the recording: listed first, refused with a message.
  std::ofstream(dir + "/BROKEN.TUR", std::ios::binary) << std::string(30, '\1');
  std::string script = std::string(kToTheChoice) + R"S(type "2"
until "View Direction" 10
wait 3
key Left
key Left
key Left
key Down
key F7
until "FILE:" 10
type "my/flt"
key Enter
until "Bad file name" 10
key Space
wait 1
key F7
until "FILE:" 10
type "myflt"
key Enter
until "Recording" 10
wait 6
snap recording
key F7
wait 1
key F8
until "Replay List" 10
until "MYFLT.TUR" 10
snap replay-list
key Enter
until "Damaged tour file" 10
snap refused
key Space
wait 1
key F8
until "MYFLT.TUR" 10
key Down
key Enter
until "Replaying" 10
snap replaying
until "To enjoy the entire Keldor order" 30
wait 1
key Space
wait 1
key Space
)S";
  e2e::Run r = e2e::run_program("skyrun", script, dir, {}, 300);
  ASSERT_EQ(r.status, 0) << r.read("final.txt");

  std::string list = r.read("replay-list.txt");
  EXPECT_LT(list.find("BROKEN.TUR"), list.find("MYFLT.TUR")) << list;
  EXPECT_NE(list.find("->"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir + "/MY"));

  // The recording: a state per frame for about six seconds, then the end record carrying
  // the last state.
  std::vector<uint8_t> tour = file_bytes(dir + "/MYFLT.TUR");
  ASSERT_EQ(tour.size() % 28, 0u);
  size_t records = tour.size() / 28;
  ASSERT_GT(records, 6u * 50);
  EXPECT_LT(records, 12u * 70);
  for (size_t i = 0; i + 1 < records; ++i) ASSERT_EQ(word_at(tour, 28 * i), 1) << i;
  EXPECT_EQ(word_at(tour, 28 * (records - 1)), 3);
  EXPECT_TRUE(std::equal(tour.end() - 26, tour.end(), tour.end() - 28 - 26));
  // The flight banked left: the heading grew from north.
  int16_t first_heading = word_at(tour, 14), last_heading = word_at(tour, 28 * (records - 1) + 14);
  EXPECT_GT(last_heading, first_heading);
  EXPECT_EQ(word_at(tour, 28 * (records - 1) + 24), 3);  // bank input after three keys
}

}  // namespace
