/*
 * Checks the pixel packing and both picture codecs against hand-worked byte positions, then by
 * round trips. Sparse pictures with two or three pixels set pin down the layout, and counting the
 * non-zero bytes shows nothing else was written. Seeded random pictures then go through encode and
 * decode, which would not by themselves notice a layout wrong in the same way on both sides.
 */
#include "skyrun/terrain/title_format.h"

#include <gtest/gtest.h>

#include <random>

namespace skyrun {
namespace {

TEST(TitleFormat, PixelBitsWithinTheWord) {
  struct Case {
    int pixel;
    uint8_t image;
    uint8_t low, high;  // the word's bytes as stored
  };
  // Pixel 3 of image A is bit 14 - 6 = 8, the lowest bit of the high byte; pixel 4 of image B is
  // bit 7, the top of the low byte.
  const Case cases[] = {
      {0, kImageB, 0x00, 0x80}, {0, kImageA, 0x00, 0x40}, {3, kImageA, 0x00, 0x01},
      {4, kImageB, 0x80, 0x00}, {7, kImageB, 0x02, 0x00}, {7, kImageA, 0x01, 0x00},
  };
  for (const auto& c : cases) {
    uint8_t eight[8] = {};
    eight[c.pixel] = c.image;
    uint8_t out[2];
    pack_pixels(eight, out);
    EXPECT_EQ(out[0], c.low) << "pixel " << c.pixel;
    EXPECT_EQ(out[1], c.high) << "pixel " << c.pixel;
    uint8_t back[8];
    unpack_pixels(out, back);
    EXPECT_TRUE(std::equal(back, back + 8, eight));
  }
}

StereoPicture random_picture(int w, int h, unsigned seed) {
  StereoPicture p(w, h);
  std::mt19937 rng(seed);
  for (auto& px : p.pixels) px = static_cast<uint8_t>(rng() & 3);
  return p;
}

TEST(TitleFormat, EagleRecordsRunFromTheTopRow) {
  StereoPicture p(kEagleWidth, kEagleRows);
  p.set(0, 0, kImageB);
  p.set(127, 69, kImageA);
  auto file = encode_eagle(p);
  ASSERT_EQ(file.size(), 70u * 32);
  EXPECT_EQ(file[1], 0x80);
  // Pixel 127 is the last of word 15, so image A falls on bit 0 of the byte at 30.
  EXPECT_EQ(file[69 * 32 + 30], 0x01);
  EXPECT_EQ(std::count_if(file.begin(), file.end(), [](uint8_t b) { return b != 0; }), 2);

  auto noisy = random_picture(kEagleWidth, kEagleRows, 1);
  auto back = decode_eagle(encode_eagle(noisy));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pixels, noisy.pixels);
  EXPECT_FALSE(decode_eagle(std::vector<uint8_t>(70 * 32 - 1)).has_value());
}

TEST(TitleFormat, ContourTilesRunFromTheBottomBandUp) {
  StereoPicture p(kContourWidth, kContourHeight);
  p.set(0, 479, kImageB);   // band 1, tile 1, lowest row: record 3
  p.set(639, 32, kImageA);  // band 14, tile 20, its top row (31)
  p.set(33, 478, kImageA);  // band 1, tile 2, row 1, first word, pixel 1
  auto file = encode_contour(p);
  ASSERT_EQ(file.size(), 330u * 256);
  EXPECT_EQ(file[2 * 256 + 1], 0x80);
  EXPECT_EQ(file[(contour_record(14, 20) - 1) * 256 + 31 * 8 + 6], 0x01);
  // Tile 2 is record 4, at 3 * 256; row 1 adds 8 bytes, and pixel 1 of image A is bit 12, 0x10 in
  // the high byte.
  EXPECT_EQ(file[3 * 256 + 8 + 1], 0x10);
  EXPECT_EQ(std::count_if(file.begin(), file.end(), [](uint8_t b) { return b != 0; }), 3);

  auto noisy = random_picture(kContourWidth, kContourHeight, 2);
  auto encoded = encode_contour(noisy);
  for (int unused : {1, 2, 23, 24, 309, 310}) {  // records between the bands stay empty
    for (int i = 0; i < 256; ++i) ASSERT_EQ(encoded[(unused - 1) * 256 + i], 0) << unused;
  }
  auto back = decode_contour(encoded);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->pixels, noisy.pixels);
  EXPECT_FALSE(decode_contour(std::vector<uint8_t>(329 * 256)).has_value());
}

}  // namespace
}  // namespace skyrun
