/*
 * Creates numbered files in a scratch directory and checks that the next screenshot path takes the
 * lowest unused number, filling gaps first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../backends/sdl/screenshot.h"

namespace pc::sdl {
namespace {

TEST(SdlScreenshot, TakesTheFirstFreeNumber) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(testing::TempDir()) / "sdl_screenshot_test";
  // Files left by an interrupted run would shift the first expected number.
  fs::remove_all(dir);
  fs::create_directories(dir);
  EXPECT_EQ(next_screenshot_path(dir.string()), (dir / "SCREEN01.PNG").string());
  std::ofstream(dir / "SCREEN01.PNG") << "x";
  std::ofstream(dir / "SCREEN03.PNG") << "x";
  EXPECT_EQ(next_screenshot_path(dir.string()), (dir / "SCREEN02.PNG").string());
  std::ofstream(dir / "SCREEN02.PNG") << "x";
  EXPECT_EQ(next_screenshot_path(dir.string()), (dir / "SCREEN04.PNG").string());
  // A bare file name would have an empty parent, so "." must be explicit.
  EXPECT_EQ(fs::path(next_screenshot_path("")).parent_path(), fs::path("."));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pc::sdl
