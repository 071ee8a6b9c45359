#pragma once
// The terrain block cache (`terrain_cache`) and the lookups through which skyrun reads heights
// and shadow bits. Detail, overview and shadow blocks of 4096 bytes are read on first use into
// a fixed pool of slots and replaced strictly in load order.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "skyrun/terrain/block_file.h"
#include "skyrun/terrain/terrain_format.h"

namespace skyrun {

inline constexpr int kMaxSlots = 150;
inline constexpr int kMinSlots = 8;  // below this the cache would reload on nearly every lookup
inline constexpr int kOverviewEntry = kDetailBlocks;                   // 1232
inline constexpr int kShadowEntry = kOverviewEntry + kOverviewBlocks;  // 1309
inline constexpr int kOwnerEntries = kShadowEntry + kShadowBlocks;     // 1463

struct TerrainCache {
  // owner_table values: 0 not in memory, slot number + 1 when loaded, kAbsent for a detail
  // block whose directory word says it has no data.
  static constexpr uint16_t kNotLoaded = 0;
  static constexpr uint16_t kAbsent = 0xFFFF;
  static constexpr uint16_t kNoOwner = 0xFFFF;  // slot_owner of an empty slot

  std::vector<uint8_t> pool;  // slot_count x 4096 bytes
  uint16_t slot_count = 0;
  std::array<uint16_t, kOwnerEntries> owner_table{};
  std::array<uint16_t, kMaxSlots> slot_owner{};
  uint16_t next_slot = 0;
  std::array<uint16_t, kDetailBlocks> directory{};
  std::unique_ptr<BlockFile> detail_file;
  std::unique_ptr<BlockFile> overview_file;
  std::unique_ptr<BlockFile> shadow_file;  // null while no valid shadow file is open
  int shadow_index = -1;
  uint64_t loads = 0;  // blocks read since init_terrain
};

enum class TerrainFault {
  kNone,
  kTooLittleMemory,
  kDetailMissing,
  kDetailDamaged,
  kOverviewMissing,
  kOverviewDamaged
};

struct TerrainInit {
  int32_t pool_units = 0;  // pool size in 16-byte units; 0 when the terrain cannot be used
  TerrainFault fault = TerrainFault::kNone;
  std::string message;  // for the user when fault is set
};

// A block could not be read after start-up (the file changed or the device failed).
class TerrainReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sizes the pool from the free memory in bytes (at most 150 slots), opens and checks
// KELDORD.QD1 and KELDORD.QD4 and reads the directory.
TerrainInit init_terrain(TerrainCache& cache, FileOpener& files, uint32_t free_bytes);

// Coordinates outside the grid read height 0 and no shadow. A miss may throw TerrainReadError.
uint8_t height_detail(TerrainCache& cache, int16_t a, int16_t b);
int16_t height_detail4(TerrainCache& cache, int16_t a, int16_t b);
int16_t height_overview4(TerrainCache& cache, int16_t a, int16_t b);
uint8_t shadow_bit(TerrainCache& cache, int16_t a, int16_t b);

// Closes the open shadow file, forgets its blocks and opens the file of time index 0..21.
// False when that file is missing or too short; shadow_bit then reads 0 everywhere.
bool open_shadow(TerrainCache& cache, FileOpener& files, int time_index);

// Interpolated terrain height under a viewer at pos_x, pos_y (world units, 16 per grid step),
// in world units (4 per height step).
int16_t ground_height(TerrainCache& cache, int32_t pos_x, int32_t pos_y);

}  // namespace skyrun
