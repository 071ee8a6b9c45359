// A small PNG writer: 8-bit RGB, one zlib stream, no filtering.
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/capture.h"

namespace pc {
namespace {

// PNG stores integers with the high byte first: 0x01020304 is pushed as 01 02 03 04.
void put32(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x >> 24));
  v.push_back(uint8_t(x >> 16));
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  // Taken after the length has been written, because a chunk's CRC covers its type and data but
  // not its length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, &out[start], uInt(out.size() - start));
  put32(out, uint32_t(crc));
}

}  // namespace

bool write_png(const std::string& path, int width, int height, const uint32_t* pixels) {
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    // Each scanline starts with a filter type, 0 for none; this is the extra byte per row in the
    // reserve above.
    raw.push_back(0);
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[size_t(y) * width + x];
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
    }
  }
  // The worst-case size; compress2 then replaces zlen with the size really used, to which the
  // buffer is cut.
  uLongf zlen = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(zlen);
  if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
  z.resize(zlen);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, uint32_t(width));
  put32(ihdr, uint32_t(height));
  // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace methods, 0 each.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // Closing flushes buffered bytes, so its failure counts too; it comes first in the test so that
  // the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace pc
