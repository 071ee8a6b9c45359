/*
 * Turns a Heightmap into two byte images. The detail image opens with a directory of 16-bit words,
 * low byte first, which place each block or mark it kAbsentWord; blocks outside the area take no
 * space. The overview image has no directory, and overview_sample supplies its value for each 4 x
 * 4 cell.
 */
#include "tools/keldor/terrain_writer.h"

namespace keldor {

using namespace skyrun;

std::vector<uint8_t> write_detail_file(const Heightmap& map, const BlockRange& area) {
  constexpr uint32_t kFirstWord = 32;
  std::vector<uint8_t> file(kFirstWord * kDirectoryUnit, 0);
  uint32_t word = kFirstWord;
  for (int block = 0; block < kDetailBlocks; ++block) {
    uint16_t entry = kAbsentWord;
    if (area.contains(block)) {
      entry = static_cast<uint16_t>(word);
      size_t base = file.size();
      file.resize(base + kBlockBytes);
      int a0 = block / kDetailBlocksB * 64, b0 = block % kDetailBlocksB * 64;
      for (int a = a0; a < a0 + 64; ++a) {
        for (int b = b0; b < b0 + 64; ++b) file[base + detail_offset(a, b)] = map.at(a, b);
      }
      // Positions count units of kDirectoryUnit bytes, so 4096-byte blocks advance by 16: 32, 48,
      // 64.
      word += kBlockBytes / kDirectoryUnit;
    }
    file[2 * block] = static_cast<uint8_t>(entry & 0xFF);
    file[2 * block + 1] = static_cast<uint8_t>(entry >> 8);
  }
  return file;
}

uint8_t overview_sample(const Heightmap& map, int a, int b) {
  // Every position in a cell yields the same mean: (9, 6) and (8, 4) both start at (8, 4).
  int a0 = a - a % 4, b0 = b - b % 4, sum = 0;
  for (int da = 0; da < 4; ++da) {
    for (int db = 0; db < 4; ++db) sum += map.at(a0 + da, b0 + db);
  }
  int mean = sum / 16, rest = sum % 16;  // round to nearest, halves to even
  if (rest > 8 || (rest == 8 && (mean & 1))) ++mean;
  return static_cast<uint8_t>(mean);
}

std::vector<uint8_t> write_overview_file(const Heightmap& map) {
  std::vector<uint8_t> file(kOverviewFileBytes, 0);
  for (int a = 0; a < kGridA; a += 4) {
    for (int b = 0; b < kGridB; b += 4) {
      file[overview_block(a, b) * kBlockBytes + overview_offset(a, b)] = overview_sample(map, a, b);
    }
  }
  return file;
}

}  // namespace keldor
