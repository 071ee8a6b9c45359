/*
 * Converts stereo pictures between one byte per pixel in screen order and the two packed file
 * layouts. Both codecs cut rows into groups of eight pixels and pass them through pack_pixels or
 * unpack_pixels, so the bit order is settled in one place. The contour codec also shares its
 * record and row arithmetic between the two directions, which keeps encoder and decoder in step.
 */
#include "skyrun/terrain/title_format.h"

namespace skyrun {

// Other bits in a pixel byte are ignored. Pixel 0 with both images gives 0xC000, stored as 00 C0
// whatever the host's byte order.
void pack_pixels(const uint8_t* eight, uint8_t out[2]) {
  uint16_t word = 0;
  for (int k = 0; k < 8; ++k) {
    if (eight[k] & kImageB) word |= static_cast<uint16_t>(1u << (15 - 2 * k));
    if (eight[k] & kImageA) word |= static_cast<uint16_t>(1u << (14 - 2 * k));
  }
  out[0] = static_cast<uint8_t>(word & 0xFF);
  out[1] = static_cast<uint8_t>(word >> 8);
}

void unpack_pixels(const uint8_t in[2], uint8_t* eight) {
  uint16_t word = static_cast<uint16_t>(in[0] | in[1] << 8);
  for (int k = 0; k < 8; ++k) {
    eight[k] = static_cast<uint8_t>(((word >> (15 - 2 * k)) & 1 ? kImageB : 0) |
                                    ((word >> (14 - 2 * k)) & 1 ? kImageA : 0));
  }
}

std::vector<uint8_t> encode_eagle(const StereoPicture& picture) {
  std::vector<uint8_t> file(kEagleRows * kEagleRecordBytes, 0);
  for (int y = 0; y < kEagleRows && y < picture.height; ++y) {
    for (int word = 0; word < kEagleWidth / 8; ++word) {
      // Starts at zero for each word, so pixels beyond a narrower picture are written as blank;
      // at() does no range check of its own.
      uint8_t eight[8] = {};
      for (int k = 0; k < 8; ++k) {
        int x = word * 8 + k;
        if (x < picture.width) eight[k] = picture.at(x, y);
      }
      pack_pixels(eight, &file[y * kEagleRecordBytes + word * 2]);
    }
  }
  return file;
}

std::optional<StereoPicture> decode_eagle(std::span<const uint8_t> file) {
  // This check keeps the indexing below in range. A longer file is accepted and its tail ignored.
  if (file.size() < static_cast<size_t>(kEagleRows * kEagleRecordBytes)) return std::nullopt;
  StereoPicture picture(kEagleWidth, kEagleRows);
  for (int y = 0; y < kEagleRows; ++y) {
    for (int word = 0; word < kEagleWidth / 8; ++word) {
      unpack_pixels(&file[y * kEagleRecordBytes + word * 2],
                    &picture.pixels[static_cast<size_t>(y) * kEagleWidth + word * 8]);
    }
  }
  return picture;
}

namespace {

// Byte offset in CONTOUR.MPQ of row r (0 = lowest) of tile t in band b, and the screen row
// that tile row lands on.
size_t contour_row_offset(int band, int tile, int r) {
  // Records count from 1, hence the - 1. A tile row is 32 pixels at two bits, 8 bytes: band 14,
  // tile 20, row 31 starts at 307 * 256 + 248.
  return static_cast<size_t>(contour_record(band, tile) - 1) * kContourRecordBytes +
         static_cast<size_t>(r) * (kContourTile / 4);
}
int contour_screen_row(int band, int r) {
  // Band 1, row 0 gives 479 and band 15, row 31 gives 479 - 448 - 31 = 0, so the bands cover the
  // screen exactly.
  return kContourHeight - 1 - kContourTile * (band - 1) - r;
}

}  // namespace

std::vector<uint8_t> encode_contour(const StereoPicture& picture) {
  // Zero filling matters: the two records before each band belong to no tile and are not written
  // below.
  std::vector<uint8_t> file(static_cast<size_t>(kContourRecords) * kContourRecordBytes, 0);
  for (int band = 1; band <= kContourBands; ++band) {
    for (int tile = 1; tile <= kContourTilesPerBand; ++tile) {
      for (int r = 0; r < kContourTile; ++r) {
        int y = contour_screen_row(band, r);
        size_t offset = contour_row_offset(band, tile, r);
        for (int word = 0; word < kContourTile / 8; ++word) {
          uint8_t eight[8] = {};
          for (int k = 0; k < 8; ++k) {
            int x = kContourTile * (tile - 1) + word * 8 + k;
            if (x < picture.width && y < picture.height) eight[k] = picture.at(x, y);
          }
          pack_pixels(eight, &file[offset + word * 2]);
        }
      }
    }
  }
  return file;
}

std::optional<StereoPicture> decode_contour(std::span<const uint8_t> file) {
  if (file.size() < static_cast<size_t>(kContourRecords) * kContourRecordBytes) {
    return std::nullopt;
  }
  StereoPicture picture(kContourWidth, kContourHeight);
  for (int band = 1; band <= kContourBands; ++band) {
    for (int tile = 1; tile <= kContourTilesPerBand; ++tile) {
      for (int r = 0; r < kContourTile; ++r) {
        int y = contour_screen_row(band, r);
        size_t offset = contour_row_offset(band, tile, r);
        for (int word = 0; word < kContourTile / 8; ++word) {
          int x = kContourTile * (tile - 1) + word * 8;
          // Tiles cover 20 * 32 by 15 * 32 pixels, so each pixel of the picture is written once.
          unpack_pixels(&file[offset + word * 2],
                        &picture.pixels[static_cast<size_t>(y) * kContourWidth + x]);
        }
      }
    }
  }
  return picture;
}

}  // namespace skyrun
