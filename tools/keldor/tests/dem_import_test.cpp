/*
 * Builds elevation models as raw bytes, runs them through the SRTM and PGM parsers and resamples
 * the results to the Keldor grid. The accepted models are all planes rising to the east and north,
 * so one helper can check orientation and stretching for every format. The refused ones must each
 * return no model and leave an error text.
 */
#include "tools/keldor/dem_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

namespace keldor {
namespace {

std::vector<uint8_t> bytes_of(const std::string& s) {
  return {s.begin(), s.end()};
}

// High byte first, as both SRTM tiles and 16-bit PGM bodies store their samples; the void mark
// -32768 becomes 0x80 0x00.
void put16(std::vector<uint8_t>& v, int value) {
  v.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  v.push_back(static_cast<uint8_t>(value & 0xFF));
}

// An SRTM tile rising to the east and to the north, with a void in the middle.
std::vector<uint8_t> tilted_hgt() {
  std::vector<uint8_t> v;
  for (int row = 0; row < 1201; ++row) {
    for (int col = 0; col < 1201; ++col) {
      bool hole = row >= 600 && row < 605 && col >= 600 && col < 605;
      // Rows run from north to south, hence 1200 - row: the south-west corner is 100 and the
      // north-east corner 100 + 1200 + 2400 = 3700.
      put16(v, hole ? -32768 : 100 + col + 2 * (1200 - row));
    }
  }
  return v;
}

// The grid counts A eastwards and B northwards from the south-west. A flipped axis would move the
// 0 and the 255 away from these two corners.
void expect_rises_east_and_north(const Heightmap& m) {
  EXPECT_EQ(m.at(0, 0), 0);
  EXPECT_EQ(m.at(Heightmap::kWidth - 1, Heightmap::kHeight - 1), 255);
  for (int a = 100; a < Heightmap::kWidth; a += 100) EXPECT_GE(m.at(a, 900), m.at(a - 100, 900));
  for (int b = 100; b < Heightmap::kHeight; b += 100) EXPECT_GT(m.at(1400, b), m.at(1400, b - 100));
}

TEST(DemImport, SrtmTileIsCroppedResampledAndStretched) {
  std::string error;
  auto model = parse_hgt(tilted_hgt(), &error);
  ASSERT_TRUE(model.has_value()) << error;
  EXPECT_EQ(model->width, 1201);
  // Row 602, column 602 lies inside the 5 x 5 hole of rows and columns 600 to 604.
  EXPECT_FALSE(std::isnan(model->z[602 * 1201 + 602])) << "voids are filled";
  Heightmap m = resample_to_grid(*model);
  expect_rises_east_and_north(m);

  // The same tile through a file whose name says .hgt.
  auto path =
      std::filesystem::temp_directory_path() / ("N45E010_" + std::to_string(::getpid()) + ".HGT");
  {
    auto bytes = tilted_hgt();
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before
    // import_dem opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  auto imported = import_dem(path, &error);
  // Removed before the assertion, which would leave the test early and keep the file.
  std::filesystem::remove(path);
  ASSERT_TRUE(imported.has_value()) << error;
  EXPECT_EQ(imported->h, m.h);
}

TEST(DemImport, PgmOfEightAndSixteenBits) {
  std::vector<uint8_t> wide = bytes_of("P5\n# made by hand\n110 70\n65535\n");
  for (int row = 0; row < 70; ++row) {
    // The highest sample is 300 * 109 + 200 * 69 = 46500. That is above 32767, so reading the
    // samples as signed would turn the high ground negative.
    for (int col = 0; col < 110; ++col) put16(wide, 300 * col + 200 * (69 - row));
  }
  std::string error;
  auto sixteen = parse_pgm(wide, &error);
  ASSERT_TRUE(sixteen.has_value()) << error;
  expect_rises_east_and_north(resample_to_grid(*sixteen));

  std::vector<uint8_t> narrow = bytes_of("P5 22 14 255 ");
  for (int row = 0; row < 14; ++row) {
    // The highest sample is 5 * 21 + 3 * 13 = 144, which fits a byte.
    for (int col = 0; col < 22; ++col)
      narrow.push_back(static_cast<uint8_t>(5 * col + 3 * (13 - row)));
  }
  auto eight = parse_pgm(narrow, &error);
  ASSERT_TRUE(eight.has_value()) << error;
  EXPECT_EQ(eight->z[0], 39.f);  // north-west corner
  expect_rises_east_and_north(resample_to_grid(*eight));
}

TEST(DemImport, MalformedModelsAreRefused) {
  std::vector<uint8_t> short_body = bytes_of("P5 10 10 255\n");
  // One byte less than the 10 * 10 samples need.
  short_body.resize(short_body.size() + 99);
  std::vector<uint8_t> wide_short = bytes_of("P5 10 10 256\n");
  // A maxval of 256 is the smallest that takes two bytes a sample, so the body needs 200 bytes and
  // gets 199.
  wide_short.resize(wide_short.size() + 199);
  std::vector<uint8_t> all_void;
  // With no valid sample anywhere, there is nothing to fill the voids from.
  for (int i = 0; i < 1201 * 1201; ++i) put16(all_void, -32768);
  const std::pair<const char*, std::vector<uint8_t>> pgm_cases[] = {
      {"empty", {}},
      {"colour image", bytes_of("P6 2 2 255\n............")},
      {"no height", bytes_of("P5 10")},
      {"zero width", bytes_of("P5 0 10 255\n")},
      {"huge", bytes_of("P5 99999999 99999999 255\n")},
      {"overflowing number", bytes_of("P5 99999999999999999999999 2 255\n")},
      {"maxval too big", bytes_of("P5 2 2 70000\n....")},
      {"no separator", bytes_of("P5 2 2 255")},
      {"8-bit body cut short", short_body},
      {"16-bit body cut short", wide_short},
  };
  for (const auto& [what, bytes] : pgm_cases) {
    // A fresh string for each case, so a message from the case before can't satisfy the check.
    std::string error;
    EXPECT_FALSE(parse_pgm(bytes, &error).has_value()) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  std::string error;
  EXPECT_FALSE(parse_hgt(std::vector<uint8_t>(1000), &error).has_value());
  EXPECT_FALSE(parse_hgt(all_void, &error).has_value());
  EXPECT_FALSE(import_dem("/nonexistent/N00E000.hgt", &error).has_value());
  EXPECT_NE(error.find("N00E000.hgt"), std::string::npos);
}

}  // namespace
}  // namespace keldor
