#pragma once
// On-disk layout of the Keldor terrain data: the detail file KELDORD.QD1, the quarter-resolution
// overview file KELDORD.QD4 and the shadow files KELDhhmm.SDW. Written by the keldor builder and
// read by skyrun's block cache, so both sides share these definitions.
#include <array>
#include <cstdint>
#include <string_view>

namespace skyrun {

// Terrain grid: A runs west to east, B south to north; one byte of height per sample.
inline constexpr int kGridA = 2816;
inline constexpr int kGridB = 1792;
inline constexpr int kBlockBytes = 4096;

constexpr bool in_grid(int32_t a, int32_t b) {
  return a >= 0 && a < kGridA && b >= 0 && b < kGridB;
}

// Detail file: a directory of 1232 little-endian words, then 64x64-sample blocks at
// word x 256. A block is 64 runs of 64 bytes, one run per value of A.
inline constexpr char kDetailFile[] = "KELDORD.QD1";
inline constexpr int kDetailBlocksA = 44;
inline constexpr int kDetailBlocksB = 28;
inline constexpr int kDetailBlocks = kDetailBlocksA * kDetailBlocksB;  // 1232
inline constexpr int kDirectoryBytes = 2 * kDetailBlocks;              // 2464
inline constexpr uint32_t kDirectoryUnit = 256;  // a directory word counts 256-byte units
inline constexpr uint16_t kAbsentWord = 16;      // the block has no detail data

constexpr int detail_block(int a, int b) {
  return (a / 64) * kDetailBlocksB + b / 64;
}
constexpr int detail_offset(int a, int b) {
  return (a % 64) * 64 + b % 64;
}

// Overview file: one sample per 4x4 detail samples, 77 blocks of 64x64 overview samples at
// block number x 4096, no header.
inline constexpr char kOverviewFile[] = "KELDORD.QD4";
inline constexpr int kOverviewBlocksA = 11;
inline constexpr int kOverviewBlocksB = 7;
inline constexpr int kOverviewBlocks = kOverviewBlocksA * kOverviewBlocksB;  // 77
inline constexpr uint32_t kOverviewFileBytes = kOverviewBlocks * kBlockBytes;

constexpr int overview_block(int a, int b) {
  return (a / 256) * kOverviewBlocksB + b / 256;
}
constexpr int overview_offset(int a, int b) {
  return ((a / 4) % 64) * 64 + (b / 4) % 64;
}

// Shadow files: one bit per detail sample, blocks of 256 (A) by 128 (B) samples at block
// number x 4096, no header. Bit A mod 8 of the byte, counted from the least significant bit.
inline constexpr int kShadowBlocksA = 11;
inline constexpr int kShadowBlocksB = 14;
inline constexpr int kShadowBlocks = kShadowBlocksA * kShadowBlocksB;  // 154
inline constexpr uint32_t kShadowFileBytes = kShadowBlocks * kBlockBytes;

constexpr int shadow_block(int a, int b) {
  return (a / 256) * kShadowBlocksB + b / 128;
}
constexpr int shadow_byte(int a, int b) {
  return (b % 128) * 32 + (a % 256) / 8;
}
constexpr int shadow_bit_index(int a) {
  return a % 8;
}

// The known times of day. `number` is the four digits of the file name; the file of 10:30 is
// KELD1300.SDW and there is no 12:00. `minutes` is the time of day the shadows were cast for.
struct ShadowTime {
  std::string_view file;
  int16_t number;
  std::string_view shown;
  int16_t minutes;
};

inline constexpr int kShadowTimeCount = 22;
inline constexpr std::array<ShadowTime, kShadowTimeCount> kShadowTimes = {{
    {"KELD0630.SDW", 630, "6:30", 6 * 60 + 30},    {"KELD0700.SDW", 700, "7:00", 7 * 60},
    {"KELD0730.SDW", 730, "7:30", 7 * 60 + 30},    {"KELD0800.SDW", 800, "8:00", 8 * 60},
    {"KELD0830.SDW", 830, "8:30", 8 * 60 + 30},    {"KELD0900.SDW", 900, "9:00", 9 * 60},
    {"KELD0930.SDW", 930, "9:30", 9 * 60 + 30},    {"KELD1000.SDW", 1000, "10:00", 10 * 60},
    {"KELD1300.SDW", 1300, "10:30", 10 * 60 + 30}, {"KELD1100.SDW", 1100, "11:00", 11 * 60},
    {"KELD1130.SDW", 1130, "11:30", 11 * 60 + 30}, {"KELD1230.SDW", 1230, "12:30", 12 * 60 + 30},
    {"KELD0100.SDW", 100, "1:00", 13 * 60},        {"KELD0130.SDW", 130, "1:30", 13 * 60 + 30},
    {"KELD0200.SDW", 200, "2:00", 14 * 60},        {"KELD0230.SDW", 230, "2:30", 14 * 60 + 30},
    {"KELD0300.SDW", 300, "3:00", 15 * 60},        {"KELD0330.SDW", 330, "3:30", 15 * 60 + 30},
    {"KELD0400.SDW", 400, "4:00", 16 * 60},        {"KELD0430.SDW", 430, "4:30", 16 * 60 + 30},
    {"KELD0500.SDW", 500, "5:00", 17 * 60},        {"KELD0530.SDW", 530, "5:30", 17 * 60 + 30},
}};

// Index of the time whose file name carries `number`, or -1 for a number not in the table.
constexpr int shadow_time_index(int number) {
  for (int i = 0; i < kShadowTimeCount; ++i) {
    if (kShadowTimes[i].number == number) return i;
  }
  return -1;
}

}  // namespace skyrun
