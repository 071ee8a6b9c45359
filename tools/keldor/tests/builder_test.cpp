/*
 * Checks the written data set from the reader's side: what the tools produce is opened through the
 * skyrun cache and decoders and compared with the source heights or with how shadows must behave.
 * The terrain tests work in memory on small or patterned maps, while the build test writes a real
 * directory, reads it back and removes it. The last test covers builds that must fail with a
 * message.
 */
#include "tools/keldor/builder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <fstream>
#include <sstream>

#include "skyrun/terrain/host_files.h"
#include "skyrun/terrain/memory_files.h"
#include "skyrun/terrain/terrain_cache.h"
#include "skyrun/terrain/title_format.h"
#include "tools/keldor/terrain_writer.h"

namespace keldor {
namespace {

using namespace skyrun;

// The mixed terms make neighbouring samples differ, so swapped axes or a misplaced block would
// show up as wrong heights.
Heightmap patterned_map() {
  Heightmap map;
  for (int b = 0; b < kGridB; ++b) {
    for (int a = 0; a < kGridA; ++a)
      map.at(a, b) = static_cast<uint8_t>((a * 3 + b * 5 + (a ^ b) % 7) & 0xFF);
  }
  return map;
}

TEST(TerrainFiles, EverySampleReadsBackThroughTheCache) {
  const Heightmap map = patterned_map();
  MemoryFiles files;
  files.put(kDetailFile, write_detail_file(map, kHighResBlocks));
  files.put(kOverviewFile, write_overview_file(map));
  TerrainCache cache;
  ASSERT_EQ(init_terrain(cache, files, 150 * 4096).fault, TerrainFault::kNone);

  int present = 0;
  for (int block = 0; block < kDetailBlocks; ++block) {
    uint16_t word = cache.directory[block];
    if (kHighResBlocks.contains(block)) {
      ++present;
      // Words below 32 belong to the directory and its padding, and 16 words make one block, so
      // valid entries are 32, 48 and so on.
      EXPECT_GE(word, 32);
      EXPECT_EQ(word % 16, 0);
    } else {
      EXPECT_EQ(word, kAbsentWord);
    }
  }
  // Block columns 21 to 32 are 12 and rows 0 to 12 are 13. The count guards against both sides of
  // the comparison agreeing on an empty area.
  EXPECT_EQ(present, 12 * 13);
  // The free-flight area lies wholly in the detail area.
  for (int a : {1408, 2048}) {
    // The area is a rectangle of blocks, so its four corners prove the whole. They fall in columns
    // 22 and 32 and rows 1 and 12. B 114 is used because the flight starts between samples 114 and
    // 115.
    for (int b : {114, 768}) EXPECT_TRUE(kHighResBlocks.contains(detail_block(a, b)));
  }

  for (int b = 0; b < kGridB; ++b) {
    for (int a = 0; a < kGridA; ++a) {
      auto a16 = static_cast<int16_t>(a), b16 = static_cast<int16_t>(b);
      uint8_t mean = overview_sample(map, a, b);
      // Where the directory has no block, the detail lookup must fall back to the overview mean.
      uint8_t expected = kHighResBlocks.contains(detail_block(a, b)) ? map.at(a, b) : mean;
      ASSERT_EQ(height_detail(cache, a16, b16), expected) << a << "," << b;
      ASSERT_EQ(height_overview4(cache, a16, b16), 4 * mean) << a << "," << b;
    }
  }
}

TEST(TerrainFiles, OverviewIsTheRoundedMeanOfItsSixteenSamples) {
  Heightmap map;
  for (int db = 0; db < 4; ++db) {
    for (int da = 0; da < 4; ++da)
      map.at(8 + da, 4 + db) = static_cast<uint8_t>(da == 0 && db == 0 ? 8 : 0);
  }
  EXPECT_EQ(overview_sample(map, 9, 6), 0);  // 8 / 16 = 0.5 rounds to even 0
  map.at(9, 4) = 16;
  EXPECT_EQ(overview_sample(map, 8, 4), 2);  // 24 / 16 = 1.5 rounds to even 2
  // The cell now holds 8 + 16 + 255 = 279, which is 17 with a rest of 7, just under the half that
  // would round up.
  map.at(11, 7) = 255;
  EXPECT_EQ(overview_sample(map, 11, 7), 17);  // 279 / 16 = 17.4
}

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The whole build, once: skyrun opens what it wrote, and the shadows behave like shadows.
TEST(BuiltDataSet, OpensInSkyrunAndShadowsShortenTowardsNoon) {
  const auto out =
      std::filesystem::temp_directory_path() / ("keldor_build_" + std::to_string(::getpid()));
  // A directory left by an earlier run with the same process id could otherwise supply files this
  // build failed to write.
  std::filesystem::remove_all(out);
  std::ostringstream log;
  std::string error;
  ASSERT_TRUE(build_data_set({out, 1990, std::nullopt}, log, &error)) << error;

  HostDirectory dir(out);
  TerrainCache cache;
  TerrainInit init = init_terrain(cache, dir, 640 * 1024);
  ASSERT_EQ(init.fault, TerrainFault::kNone) << init.message;
  // 640 KiB would hold 160 blocks of 4096 bytes, but the pool is expected to stop at 150 blocks of
  // 256 units each.
  EXPECT_EQ(init.pool_units, 150 * 256);
  // The start of the free flight is on the ground of the detail area.
  int16_t ground = ground_height(cache, 4 * 5915, 4 * 459);
  // A grid step is 16 world units: 4 * 5915 / 16 = 1478.75 and 4 * 459 / 16 = 114.75, so these
  // four samples surround the start. The ground there must lie between their extremes, times 4
  // because a height step is 4 world units.
  auto corners = {height_detail(cache, 1478, 114), height_detail(cache, 1479, 114),
                  height_detail(cache, 1478, 115), height_detail(cache, 1479, 115)};
  EXPECT_GE(ground, 4 * std::min(corners));
  EXPECT_LE(ground, 4 * std::max(corners));
  EXPECT_TRUE(decode_eagle(read_file(out / kEagleFile)).has_value());
  auto contour = decode_contour(read_file(out / kContourFile));
  ASSERT_TRUE(contour.has_value());
  EXPECT_GT(std::count(contour->pixels.begin(), contour->pixels.end(), kImageA), 5000);

  std::vector<uint64_t> shadowed;
  for (int t = 0; t < kShadowTimeCount; ++t) {
    EXPECT_TRUE(open_shadow(cache, dir, t)) << t;
    auto file = read_file(out / std::string(kShadowTimes[t].file));
    uint64_t n = 0;
    // One set bit is one shadowed sample, so the sum measures the shadowed area.
    for (uint8_t byte : file) n += std::popcount(byte);
    shadowed.push_back(n);
  }
  EXPECT_LT(shadowed[11], shadowed[0] / 10);  // 12:30 against 6:30
  // Through the morning and the afternoon, where the sun's height changes fastest.
  for (int i = 1; i <= 6; ++i) EXPECT_LT(shadowed[i], shadowed[i - 1]) << kShadowTimes[i].shown;
  for (int i = 16; i < kShadowTimeCount; ++i) {
    EXPECT_GT(shadowed[i], shadowed[i - 1]) << kShadowTimes[i].shown;
  }
  EXPECT_GT(shadowed[0], uint64_t{kGridA} * kGridB / 20);  // a low sun leaves long shadows
  std::filesystem::remove_all(out);
}

TEST(BuildOptions, UnwritableOutputIsReported) {
  std::ostringstream log;
  std::string error;
  // Directories can't be created under /proc even by root, so this fails whatever rights the test
  // runs with.
  EXPECT_FALSE(build_data_set({"/proc/keldor-cannot-be-here", 1, std::nullopt}, log, &error));
  EXPECT_NE(error.find("/proc/keldor-cannot-be-here"), std::string::npos) << error;
  EXPECT_FALSE(build_data_set({"/tmp", 1, "/nonexistent/model.hgt"}, log, &error));
  EXPECT_NE(error.find("model.hgt"), std::string::npos) << error;
}

}  // namespace
}  // namespace keldor
