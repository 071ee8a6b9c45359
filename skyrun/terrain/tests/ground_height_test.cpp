#include <gtest/gtest.h>

#include "skyrun/terrain/terrain_cache.h"
#include "terrain_files.h"

namespace skyrun {
namespace {

// One detail block (block 0, samples 0..63 x 0..63) whose heights a test sets at will; the
// rest of the grid reads the overview, which is kept flat at `flat`.
class GroundHeightTest : public ::testing::Test {
 protected:
  void build(uint8_t flat, std::initializer_list<std::array<int, 3>> samples) {
    auto detail = testing::make_detail({0, kDetailBlocks - 1});
    const uint16_t first = 32, last = 48;  // words of the two blocks
    for (int i = 0; i < kBlockBytes; ++i) detail[first * 256 + i] = detail[last * 256 + i] = flat;
    for (const auto& s : samples) {
      int word = s[0] < 64 ? first : last;
      detail[word * 256 + detail_offset(s[0], s[1])] = static_cast<uint8_t>(s[2]);
    }
    files_.put(kDetailFile, detail);
    files_.put(kOverviewFile, std::vector<uint8_t>(kOverviewFileBytes, flat));
    ASSERT_EQ(init_terrain(cache_, files_, 64 * 4096).fault, TerrainFault::kNone);
  }

  MemoryFiles files_;
  TerrainCache cache_;
};

TEST_F(GroundHeightTest, FlatGroundIsFourTimesTheHeight) {
  for (int h : {0, 1, 77, 255}) {
    build(static_cast<uint8_t>(h), {});
    for (int32_t x : {16 * 10, 16 * 10 + 7, 16 * 10 + 15, 16 * 2000 + 9}) {
      for (int32_t y : {16 * 20, 16 * 20 + 8, 16 * 1500 + 15}) {
        EXPECT_EQ(ground_height(cache_, x, y), 4 * h) << h << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(GroundHeightTest, InterpolatesWithinTheCellRoundingHalvesToEven) {
  // Heights 10, 11 along A and 12, 14 one step north, at sample (5, 7).
  build(20, {{5, 7, 10}, {6, 7, 11}, {5, 8, 12}, {6, 8, 14}});
  struct Case {
    int da, db, expected;
  };
  const Case cases[] = {
      {0, 0, 40},    // the corner sample itself
      {8, 0, 42},    // halfway east: (8 + 160) / 4
      {8, 8, 47},    // cell centre: w = 40 x 8 / 16 = 20
      {8, 1, 42},    // w = 2.5 rounds to 2, sum 170 / 4 = 42.5 rounds to 42
      {8, 3, 44},    // w = 7.5 rounds to 8, sum 176 / 4
      {15, 15, 55},  // w = 44.06 -> 44, sum 219 / 4 = 54.75 -> 55
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ground_height(cache_, 5 * 16 + c.da, 7 * 16 + c.db), c.expected)
        << "da " << c.da << " db " << c.db;
  }
}

TEST_F(GroundHeightTest, EdgesOfTheGridAndWildPositionsAreSafe) {
  build(100, {{2815, 1791, 50}});
  // The neighbours beyond the grid's north-east corner read 0.
  EXPECT_EQ(ground_height(cache_, 2815 * 16, 1791 * 16), 200);
  EXPECT_EQ(ground_height(cache_, 2815 * 16 + 8, 1791 * 16), 100);
  for (int32_t p : {-1, -16 * 5000, INT32_MIN, INT32_MAX, 16 * 2816, 16 * 1792}) {
    EXPECT_GE(ground_height(cache_, p, p), 0);
    EXPECT_GE(ground_height(cache_, p, 16 * 100), 0);
  }
}

}  // namespace
}  // namespace skyrun
