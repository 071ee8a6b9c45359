// ALT-G without the picture editor: the design system's grid with its labels, a typed
// circle drawn at once, "Total commands : 1", and GRAPHICS.PXL written by "*E".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "korvel_e2e.h"

namespace {

constexpr uint32_t kYellow = 0xFFFF55;
constexpr uint32_t kLightGreen = 0x55FF55;
constexpr uint32_t kLightCyan = 0x55FFFF;
constexpr uint32_t kWhite = 0xFFFFFF;

TEST(KorvelDesign, GridTypedCircleAndTheSavedFile) {
  // A copy of the terminal in a folder of its own, where no picture editor sits beside it.
  std::string alone = e2e::fresh_dir("korvel-alone");
  std::filesystem::copy_file(e2e::bin("korvel"), alone + "/korvel");
  std::string dir = e2e::korvel_folder("korvel-design");
  std::string script = e2e::korvel_session(
      "key Alt-G\n"
      "until \"Graphics command :\"\n"
      "type \"c14 320,175 100\\r\"\n"
      "until \"Total commands : 1\"\n"
      "snap grid\n"
      "type \"*e\\r\"\n"
      "until \"Recorded to file GRAPHICS.PXL\"\n"
      "until \"" +
      e2e::kOfflineStatus + "\"\n");
  std::string copy = std::filesystem::relative(alone + "/korvel", e2e::bin("")).string();
  e2e::Run r =
      e2e::run_program(copy, script, dir, {{"PC_COM2", "none"}, {"PATH", "/usr/bin:/bin"}});
  ASSERT_EQ(r.status, 0) << r.read("timeout.txt");
  std::string grid = r.read("grid.txt");
  for (const char* label : {"0,0", "159,0", "479,0       639,0", "0,79", "479,319   639,319"})
    EXPECT_NE(grid.find(label), std::string::npos) << label;
  e2e::Image png;
  ASSERT_TRUE(e2e::decode_png(r.read("grid.png"), png));
  EXPECT_EQ(png.at(420, 175), kYellow);      // the circle of radius 100
  EXPECT_EQ(png.at(159, 120), kLightGreen);  // a vertical grid line
  EXPECT_EQ(png.at(100, 159), kLightCyan);   // a horizontal one
  EXPECT_EQ(png.at(0, 300), kWhite);         // the frame
  EXPECT_EQ(e2e::read_file(dir + "/GRAPHICS.PXL"),
            "\x1f"
            "C14 320,175 100\r\n");
}

}  // namespace
