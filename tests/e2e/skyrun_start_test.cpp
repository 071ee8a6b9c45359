// skyrun from the start: the display check per adapter, the tour-file message, the title
// screen and the introduction pages on the virtual clock, and a damaged terrain file, which
// ends on the error screen and the closing screens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_support.h"
#include "skyrun_e2e.h"

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(SkyrunStart, DisplayCheckMessagesEndThroughTheClosingScreens) {
  struct Case {
    const char* adapter;
    const char *first, *last;
  };
  const Case cases[] = {
      {"none", "Skyrun requires a", "memory.  This machine has neither."},
      {"ega64k", "There is not enough video memory", "is required."},
  };
  for (const Case& c : cases) {
    std::string dir = e2e::fresh_dir(std::string("skyrun-adapter-") + c.adapter);
    e2e::Run r = e2e::run_program("skyrun", R"S(until "Press any key to terminate."
snap message
key Enter
until "To enjoy the entire Keldor order"
snap closing
key Enter
until "(Press any key to exit)"
key Enter
)S",
                                  dir, {{"PC_ADAPTER", c.adapter}});
    ASSERT_EQ(r.status, 0) << c.adapter << r.read("timeout.txt");
    std::string msg = r.read("message.txt");
    EXPECT_TRUE(has(msg, c.first)) << msg;
    EXPECT_TRUE(has(msg, c.last)) << msg;
    // The lines start at column 24: rows 10 to 13 and 16.
    EXPECT_EQ(msg.find(c.first) % 81, 23u);
    EXPECT_FALSE(has(msg, "KELDOR.TUR"));  // no tour message, no graphics
  }
}

TEST(SkyrunStart, TitleAndIntroductionPagesKeepTheirTimes) {
  std::string dir = e2e::fresh_dir("skyrun-pages");
  // A data set of its own without the tour file.
  std::filesystem::path data =
      std::filesystem::path(e2e::bin("skyrun")).parent_path() / "keldor-data";
  for (const char* f : {"KELDORD.QD1", "KELDORD.QD4"})
    std::filesystem::copy_file(data / f, std::filesystem::path(dir) / f);
  // Title 10 s; pages 1, 2 for 15 s, page 3 for 12 s; then keys move on.
  e2e::Run r = e2e::run_program("skyrun", R"S(until "File KELDOR.TUR not found."
snap tour
key Enter
until "D E M O   V E R S I O N   1 . 0"
snap title
wait 9.7
snap title_late
wait 0.5
snap page1
wait 14.7
snap page1_late
wait 0.5
snap page2
wait 14.8
snap page3
wait 11.6
snap page3_late
wait 0.5
snap page4
key Space
key Space
key Space
key Space
until "Enter 2 to fly yourself."
snap choice
type "x"
type "9"
wait 1
snap still_choice
type "1"
until "View Direction"
snap flying
quit
)S",
                                dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  EXPECT_TRUE(has(r.read("tour.txt"), "File KELDOR.TUR not found."));
  EXPECT_TRUE(has(r.read("tour.txt"), "To continue, press any key."));
  for (const char* snap : {"title", "title_late"}) {
    std::string t = r.read(std::string(snap) + ".txt");
    EXPECT_TRUE(has(t, "K E L D O R")) << snap;
    EXPECT_TRUE(has(t, "Press any key.")) << snap;
    EXPECT_TRUE(has(t, "Here  -->")) << snap;
  }
  EXPECT_TRUE(has(r.read("page1.txt"), "Welcome to Skyrun"));
  EXPECT_TRUE(has(r.read("page1_late.txt"), "Welcome to Skyrun"));
  EXPECT_TRUE(has(r.read("page2.txt"), "Skyrun uses STEREO 3-D"));
  EXPECT_TRUE(has(r.read("page3.txt"), "100 square miles"));
  EXPECT_TRUE(has(r.read("page3_late.txt"), "100 square miles"));
  EXPECT_TRUE(has(r.read("page4.txt"), "is the foreward view."));
  // Only 1 or 2 leave the last page; without the tour file "1" still gives a free flight.
  EXPECT_TRUE(has(r.read("still_choice.txt"), "Enter 1 for the canned tour."));
  EXPECT_TRUE(has(r.read("flying.txt"), "Compass"));

  // The title pictures: the eagle in the top right, the contour map in red and cyan.
  e2e::Image img;
  ASSERT_TRUE(e2e::decode_png(r.read("title.png"), img));
  ASSERT_EQ(img.height, 480);
  EXPECT_GT(e2e::count_colour(img, e2e::kRed, 384, 0, 511, 69), 50);
  EXPECT_GT(e2e::count_colour(img, e2e::kRed, 0, 140, 639, 479), 1000);
  EXPECT_GT(e2e::count_colour(img, e2e::kCyan, 0, 140, 639, 479), 1000);
  // The frame: the black line at row 137 from x 240 to 639.
  EXPECT_GT(e2e::count_colour(img, e2e::kBlack, 240, 137, 639, 137), 350);
}

TEST(SkyrunStart, EgaTitleIsSqueezed) {
  std::string dir = e2e::fresh_dir("skyrun-ega-title");
  e2e::Run r = e2e::run_program("skyrun", R"S(until "D E M O   V E R S I O N   1 . 0"
snap title
quit
)S",
                                dir, {{"PC_ADAPTER", "ega"}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  e2e::Image img;
  ASSERT_TRUE(e2e::decode_png(r.read("title.png"), img));
  ASSERT_EQ(img.height, 350);
  EXPECT_GT(e2e::count_colour(img, e2e::kBlack, 240, 96, 639, 96), 350);
  EXPECT_GT(e2e::count_colour(img, e2e::kCyan, 0, 100, 639, 349), 1000);
}

TEST(SkyrunStart, DamagedTerrainFileEndsOnTheErrorScreen) {
  std::string dir = e2e::fresh_dir("skyrun-damaged");
  std::filesystem::path data =
      std::filesystem::path(e2e::bin("skyrun")).parent_path() / "keldor-data";
  std::filesystem::copy_file(data / "KELDORD.QD1", std::filesystem::path(dir) / "KELDORD.QD1");
  {
    std::ofstream cut(std::filesystem::path(dir) / "KELDORD.QD4", std::ios::binary);
    cut << std::string(5000, '\x10');  // far shorter than its 77 blocks
  }
  e2e::Run r = e2e::run_program("skyrun", R"S(until "File KELDOR.TUR not found."
key Enter
until "ERROR"
snap error
key Enter
until "To enjoy the entire Keldor order"
key Enter
until "(Press any key to exit)"
key Enter
)S",
                                dir);
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string err = r.read("error.txt");
  EXPECT_TRUE(has(err, "ERROR 57")) << err;
  EXPECT_TRUE(has(err, "NORMALD")) << err;
  EXPECT_TRUE(has(err, "KELDORD.QD4")) << err;
}

}  // namespace
