#pragma once
// The two stereo title pictures, EAGLE.BMP and CONTOUR.MPQ, shared by the keldor builder and
// skyrun's title screen. Pixels carry two bits: image A (red) and image B (cyan). On disk a
// little-endian 16-bit word covers 8 pixels from left to right; pixel k uses bit 15 - 2k for
// image B and bit 14 - 2k for image A.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace skyrun {

inline constexpr uint8_t kImageA = 1;
inline constexpr uint8_t kImageB = 2;

// A picture in screen order: row 0 at the top, one byte per pixel holding kImageA | kImageB.
struct StereoPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  StereoPicture() = default;
  StereoPicture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  void set(int x, int y, uint8_t bits) { pixels[static_cast<size_t>(y) * width + x] |= bits; }
};

// Eight pixels as one word, written low byte first, and back.
void pack_pixels(const uint8_t* eight, uint8_t out[2]);
void unpack_pixels(const uint8_t in[2], uint8_t* eight);

// EAGLE.BMP: 70 records of 32 bytes, one per row from the top, 128 pixels each; drawn with its
// left edge at x = 384 and its top at y = 0.
inline constexpr char kEagleFile[] = "EAGLE.BMP";
inline constexpr int kEagleWidth = 128;
inline constexpr int kEagleRows = 70;
inline constexpr int kEagleRecordBytes = 32;
inline constexpr int kEagleLeft = 384;

std::vector<uint8_t> encode_eagle(const StereoPicture& picture);  // picture is 128 x 70
std::optional<StereoPicture> decode_eagle(std::span<const uint8_t> file);

// CONTOUR.MPQ: 256-byte records, each a tile of 32 x 32 pixels stored from the tile's lowest
// row up. 15 bands of 20 tiles from the bottom of the 640 x 480 screen upwards; band b
// (1..15) uses records 3 + 22 (b - 1) to 22 + 22 (b - 1), tile t at x = 32 (t - 1).
inline constexpr char kContourFile[] = "CONTOUR.MPQ";
inline constexpr int kContourWidth = 640;
inline constexpr int kContourHeight = 480;
inline constexpr int kContourTile = 32;
inline constexpr int kContourBands = 15;
inline constexpr int kContourTilesPerBand = 20;
inline constexpr int kContourRecordBytes = 256;
inline constexpr int kContourRecords = 3 + 22 * (kContourBands - 1) + kContourTilesPerBand - 1;

// Record number (from 1) of tile t in band b.
constexpr int contour_record(int band, int tile) {
  return 3 + 22 * (band - 1) + (tile - 1);
}

std::vector<uint8_t> encode_contour(const StereoPicture& picture);  // picture is 640 x 480
std::optional<StereoPicture> decode_contour(std::span<const uint8_t> file);

}  // namespace skyrun
