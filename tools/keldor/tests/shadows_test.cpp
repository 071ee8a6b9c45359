/*
 * Tests the sun's path by itself, then the shadows it casts. The fixture writes a lone cone and
 * its shadow files into memory and opens them through the terrain cache; shadow_of selects one
 * time and measures the shadow around the peak, so the tests compare directions and lengths
 * instead of exact bits. The last test calls cast_shadows directly for the two extremes, no shadow
 * and all shadow.
 */
#include "tools/keldor/shadows.h"

#include <gtest/gtest.h>

#include <cmath>

#include "skyrun/terrain/memory_files.h"
#include "skyrun/terrain/terrain_cache.h"
#include "tools/keldor/terrain_writer.h"

namespace keldor {
namespace {

using namespace skyrun;

constexpr double kDeg = M_PI / 180;

TEST(SunPosition, RisesInTheEastAndPeaksNearNoonInTheSouth) {
  // Times are minutes after midnight. These two lie 5.5 hours either side of noon, which is why
  // their elevations must match below.
  SunPosition early = sun_position(6 * 60 + 30), late = sun_position(17 * 60 + 30);
  SunPosition morning = sun_position(9 * 60), noon = sun_position(12 * 60 + 30);
  // Azimuths are radians clockwise from north: 90 degrees is east, 180 south and 270 west.
  EXPECT_GT(early.azimuth, 45 * kDeg);
  EXPECT_LT(early.azimuth, 135 * kDeg);  // east
  EXPECT_GT(late.azimuth, 225 * kDeg);
  EXPECT_LT(late.azimuth, 315 * kDeg);  // west
  EXPECT_NEAR(noon.azimuth, 180 * kDeg, 20 * kDeg);
  EXPECT_NEAR(early.elevation, late.elevation, 1e-9);
  EXPECT_GT(early.elevation, 5 * kDeg);
  EXPECT_LT(early.elevation, morning.elevation);
  EXPECT_LT(morning.elevation, noon.elevation);
  // At noon the sun stands 90 - latitude + declination above the south horizon.
  EXPECT_NEAR(sun_position(12 * 60).elevation, (90 - kLatitudeDeg + kDeclinationDeg) * kDeg, 1e-9);
}

// A lone cone on flat ground, its shadows read back through the cache.
class PeakShadow : public ::testing::Test {
 protected:
  // The cone drops 200 height steps over 20 samples. A step is a quarter of a sample spacing, so
  // the slope is 10 / 4 = 2.5, about 68 degrees.
  static constexpr int kA = 1400, kB = 900, kRadius = 20;  // flanks steeper than any sun
  void SetUp() override {
    for (int b = kB - kRadius; b <= kB + kRadius; ++b) {
      for (int a = kA - kRadius; a <= kA + kRadius; ++a) {
        double d = std::hypot(a - kA, b - kB);
        if (d < kRadius) map_.at(a, b) = static_cast<uint8_t>(std::lround(200 * (1 - d / kRadius)));
      }
    }
    files_.put(kDetailFile, write_detail_file(map_, kHighResBlocks));
    files_.put(kOverviewFile, write_overview_file(map_));
    // Only these times have a shadow file, so shadow_of can be asked for 0, 11 and 21 and no
    // others.
    for (int t : {0, 11, 21}) {
      files_.put(std::string(kShadowTimes[t].file),
                 cast_shadows(map_, sun_position(kShadowTimes[t].minutes)));
    }
    ASSERT_EQ(init_terrain(cache_, files_, 150 * 4096).fault, TerrainFault::kNone);
  }

  struct Extent {
    int count = 0;
    double mean_da = 0, mean_db = 0;  // centre of the shadow relative to the peak
    int reach = 0;                    // farthest shadowed sample from the peak
  };
  // shadow_bit takes no time and reads whichever shadow was opened last, so each measurement opens
  // its own first.
  Extent shadow_of(int time) {
    EXPECT_TRUE(open_shadow(cache_, files_, time));
    Extent e;
    // The window reaches well past the longest shadow expected, about 173 samples; anything beyond
    // it would go uncounted.
    for (int b = kB - 500; b <= kB + 500; ++b) {
      for (int a = kA - 500; a <= kA + 500; ++a) {
        if (!shadow_bit(cache_, static_cast<int16_t>(a), static_cast<int16_t>(b))) continue;
        ++e.count;
        e.mean_da += a - kA;
        e.mean_db += b - kB;
        e.reach = std::max(e.reach, static_cast<int>(std::hypot(a - kA, b - kB)));
      }
    }
    // Without any shadow the means stay 0 instead of dividing by zero.
    if (e.count) e.mean_da /= e.count, e.mean_db /= e.count;
    return e;
  }

  Heightmap map_;
  MemoryFiles files_;
  TerrainCache cache_;
};

TEST_F(PeakShadow, FallsOppositeTheSunAndShortensToNoon) {
  Extent morning = shadow_of(0), noon = shadow_of(11), evening = shadow_of(21);
  EXPECT_LT(morning.mean_da, -kRadius / 2) << "morning shadows fall west";
  EXPECT_GT(evening.mean_da, kRadius / 2) << "evening shadows fall east";
  // 200 height steps under a sun 16 degrees high: 200 / (4 tan 16) = 173 samples.
  EXPECT_GT(morning.reach, 160);
  EXPECT_LT(morning.reach, 190);
  EXPECT_GT(noon.count, 0);
  // B grows northwards, so a shadow cast by a southern sun has a positive mean.
  EXPECT_GT(noon.mean_db, 0) << "the noon sun stands in the south";
  EXPECT_LT(noon.count, morning.count / 5);
  EXPECT_LT(noon.reach, morning.reach / 3);
  EXPECT_NEAR(morning.count, evening.count, morning.count / 10);
  // The sunlit flank and ground far from the peak stay lit.
  ASSERT_TRUE(open_shadow(cache_, files_, 0));
  // The morning shadow had to be reopened, since the evening one was opened last. Both flank
  // points are 10 samples from the peak and 100 steps high, so only the side facing the sun
  // differs.
  EXPECT_EQ(shadow_bit(cache_, kA + 10, kB), 0);
  EXPECT_EQ(shadow_bit(cache_, kA - 10, kB), 1);
  EXPECT_EQ(shadow_bit(cache_, 100, 100), 0);
}

TEST(CastShadows, FlatGroundHasNoShadowAndNightIsAllShadow) {
  Heightmap flat;
  std::fill(flat.h.begin(), flat.h.end(), 90);
  auto day = cast_shadows(flat, sun_position(8 * 60));
  // Equal heights must not shade each other, or flat land would come out dark.
  EXPECT_TRUE(std::all_of(day.begin(), day.end(), [](uint8_t b) { return b == 0; }));
  // The sun is 0.1 radians below the horizon, so even flat ground must be dark, with all eight
  // bits of every byte set.
  auto night = cast_shadows(flat, {M_PI, -0.1});
  EXPECT_TRUE(std::all_of(night.begin(), night.end(), [](uint8_t b) { return b == 0xFF; }));
}

}  // namespace
}  // namespace keldor
