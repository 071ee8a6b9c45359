#pragma once
// Builds small in-memory terrain data sets whose values are known functions of the sample, so
// tests can tell a detail byte from an overview byte and one shadow file from another.
#include <set>

#include "skyrun/terrain/memory_files.h"
#include "skyrun/terrain/terrain_format.h"

namespace skyrun::testing {

inline uint8_t detail_value(int a, int b) {
  return static_cast<uint8_t>((a * 7 + b * 3) & 0xFF);
}
inline uint8_t overview_value(int a, int b) {
  return static_cast<uint8_t>(((a / 4) ^ (b / 4)) | 1);
}
inline uint8_t shadow_value(int time, int a, int b) {
  return ((a + b + time) % 3) == 0;
}

// Detail file with data only for the given blocks; they follow the directory at word 32 on.
inline std::vector<uint8_t> make_detail(const std::set<int>& present) {
  std::vector<uint8_t> file(8192, 0);
  uint16_t next_word = 32;
  for (int block = 0; block < kDetailBlocks; ++block) {
    uint16_t word = kAbsentWord;
    if (present.count(block)) {
      word = next_word;
      next_word += kBlockBytes / kDirectoryUnit;
      file.resize(file.size() + kBlockBytes);
      int a0 = block / kDetailBlocksB * 64, b0 = block % kDetailBlocksB * 64;
      for (int a = a0; a < a0 + 64; ++a) {
        for (int b = b0; b < b0 + 64; ++b) {
          file[word * kDirectoryUnit + detail_offset(a, b)] = detail_value(a, b);
        }
      }
    }
    file[2 * block] = static_cast<uint8_t>(word & 0xFF);
    file[2 * block + 1] = static_cast<uint8_t>(word >> 8);
  }
  return file;
}

inline std::vector<uint8_t> make_overview() {
  std::vector<uint8_t> file(kOverviewFileBytes, 0);
  for (int a = 0; a < kGridA; a += 4) {
    for (int b = 0; b < kGridB; b += 4) {
      file[overview_block(a, b) * kBlockBytes + overview_offset(a, b)] = overview_value(a, b);
    }
  }
  return file;
}

inline std::vector<uint8_t> make_shadow(int time) {
  std::vector<uint8_t> file(kShadowFileBytes, 0);
  for (int a = 0; a < kGridA; ++a) {
    for (int b = 0; b < kGridB; ++b) {
      if (shadow_value(time, a, b)) {
        file[shadow_block(a, b) * kBlockBytes + shadow_byte(a, b)] |=
            static_cast<uint8_t>(1 << shadow_bit_index(a));
      }
    }
  }
  return file;
}

}  // namespace skyrun::testing
