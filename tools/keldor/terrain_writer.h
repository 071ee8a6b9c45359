#pragma once
// Writes the detail file KELDORD.QD1 for the high-resolution area and the overview file
// KELDORD.QD4 for the whole region.
#include <cstdint>
#include <vector>

#include "tools/keldor/heightmap.h"

namespace keldor {

// Detail blocks kept in the detail file, by block column (A / 64) and row (B / 64),
// inclusive: the free-flight area (A 1408..2048, B 115..768) and one block round it.
struct BlockRange {
  int first_a, last_a, first_b, last_b;
  bool contains(int block) const {
    int ba = block / skyrun::kDetailBlocksB, bb = block % skyrun::kDetailBlocksB;
    return ba >= first_a && ba <= last_a && bb >= first_b && bb <= last_b;
  }
};
inline constexpr BlockRange kHighResBlocks{21, 32, 0, 12};

// The directory and its padding fill the first 8192 bytes, so the 4096 bytes at word 16 read
// as an empty block; blocks with data follow from word 32 on.
std::vector<uint8_t> write_detail_file(const Heightmap& map, const BlockRange& area);

// Each overview sample is the mean of the 4 x 4 detail samples it stands for.
uint8_t overview_sample(const Heightmap& map, int a, int b);
std::vector<uint8_t> write_overview_file(const Heightmap& map);

}  // namespace keldor
