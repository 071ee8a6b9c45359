/*
 * Looks up terrain heights and shadow bits through one pool of blocks that all three kinds of file
 * share. init_terrain must succeed first, as it sizes the pool and hands over the open files;
 * open_shadow is needed only for shadows. A lookup turns the sample into a block entry, asks
 * owner_table for its slot and calls load_block on a miss. owner_table and slot_owner mirror each
 * other, so code that changes one must keep the other in step.
 */
#include "skyrun/terrain/terrain_cache.h"

#include <algorithm>

namespace skyrun {
namespace {

constexpr uint16_t read_le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// n / d (d > 0) rounded to the nearest integer, halves to the even neighbour.
constexpr int32_t div_round(int32_t n, int32_t d) {
  // Example: -5 / 2 gives q = -2, r = -1, which floors to q = -3, r = 1. That is an exact half and
  // q is odd, so the result is -2.
  int32_t q = n / d;
  int32_t r = n % d;
  if (r < 0) {  // floor division
    q -= 1;
    r += d;
  }
  if (2 * r > d || (2 * r == d && (q & 1))) q += 1;
  return q;
}

TerrainInit fail(TerrainFault fault, std::string message) {
  return TerrainInit{0, fault, std::move(message)};
}

// Reads one block into slot next_slot and makes `entry` its owner; returns the slot's
// owner_table value. The slot's previous owner is forgotten first.
uint16_t load_block(TerrainCache& c, uint16_t entry, BlockFile& file, uint32_t offset,
                    const char* name) {
  uint16_t slot = c.next_slot;
  uint16_t old = c.slot_owner[slot];
  if (old != TerrainCache::kNoOwner) c.owner_table[old] = TerrainCache::kNotLoaded;
  // The slot stays ownerless until the read succeeds. If it throws, no entry points at the
  // half-overwritten bytes, and next_slot has not moved, so the next miss reuses this slot.
  c.slot_owner[slot] = TerrainCache::kNoOwner;
  if (!file.read(offset, &c.pool[static_cast<size_t>(slot) * kBlockBytes], kBlockBytes)) {
    throw TerrainReadError(std::string("Cannot read ") + name + " at offset " +
                           std::to_string(offset));
  }
  c.slot_owner[slot] = entry;
  // Stored one higher than the slot number because 0 means not loaded; slot_data takes the 1 off
  // again.
  uint16_t value = static_cast<uint16_t>(slot + 1);
  c.owner_table[entry] = value;
  c.next_slot = static_cast<uint16_t>(slot + 1 == c.slot_count ? 0 : slot + 1);
  ++c.loads;
  return value;
}

const uint8_t* slot_data(const TerrainCache& c, uint16_t value) {
  return &c.pool[static_cast<size_t>(value - 1) * kBlockBytes];
}

uint8_t overview_byte(TerrainCache& c, int a, int b) {
  int block = overview_block(a, b);
  uint16_t entry = static_cast<uint16_t>(kOverviewEntry + block);
  uint16_t value = c.owner_table[entry];
  if (value == TerrainCache::kNotLoaded) {
    value = load_block(c, entry, *c.overview_file, static_cast<uint32_t>(block) * kBlockBytes,
                       kOverviewFile);
  }
  return slot_data(c, value)[overview_offset(a, b)];
}

uint8_t detail_byte(TerrainCache& c, int a, int b) {
  int block = detail_block(a, b);
  uint16_t value = c.owner_table[block];
  // Must come before the slot lookup, because kAbsent is not a slot number. The overview then
  // supplies one value for each 4x4 group of samples.
  if (value == TerrainCache::kAbsent) return overview_byte(c, a, b);
  if (value == TerrainCache::kNotLoaded) {
    value = load_block(c, static_cast<uint16_t>(block), *c.detail_file,
                       c.directory[block] * kDirectoryUnit, kDetailFile);
  }
  return slot_data(c, value)[detail_offset(a, b)];
}

// Takes 32-bit coordinates because ground_height may pass cells far outside the int16_t range,
// which would wrap back into the grid if narrowed.
int32_t height_or_zero(TerrainCache& c, int32_t a, int32_t b) {
  return in_grid(a, b) ? detail_byte(c, a, b) : 0;
}

}  // namespace

TerrainInit init_terrain(TerrainCache& c, FileOpener& files, uint32_t free_bytes) {
  c = TerrainCache{};
  // Whole blocks only: 640 KB would give 160 slots and is capped at 150.
  uint32_t slots = std::min<uint32_t>(free_bytes / kBlockBytes, kMaxSlots);
  if (slots < kMinSlots) {
    return fail(TerrainFault::kTooLittleMemory,
                "Not enough memory for the terrain cache: " + std::to_string(kMinSlots * 4) +
                    " KB are needed, " + std::to_string(free_bytes / 1024) + " KB are free.");
  }

  auto detail = files.open(kDetailFile);
  if (!detail) {
    return fail(TerrainFault::kDetailMissing,
                std::string("The terrain file ") + kDetailFile + " was not found.");
  }
  std::array<uint8_t, kDirectoryBytes> dir_bytes{};
  if (!detail->read(0, dir_bytes.data(), dir_bytes.size())) {
    return fail(TerrainFault::kDetailDamaged, std::string("The terrain file ") + kDetailFile +
                                                  " is damaged: its directory is incomplete.");
  }
  uint64_t detail_size = detail->size();
  for (int block = 0; block < kDetailBlocks; ++block) {
    uint16_t word = read_le16(&dir_bytes[2 * block]);
    c.directory[block] = word;
    if (word == kAbsentWord) {
      // This mark lasts until the next init_terrain: an absent entry never owns a slot, so
      // load_block never resets it.
      c.owner_table[block] = TerrainCache::kAbsent;
    } else if (uint64_t{word} * kDirectoryUnit + kBlockBytes > detail_size) {
      return fail(TerrainFault::kDetailDamaged, std::string("The terrain file ") + kDetailFile +
                                                    " is damaged: block " + std::to_string(block) +
                                                    " lies beyond the end of the file.");
    }
  }

  auto overview = files.open(kOverviewFile);
  if (!overview) {
    return fail(TerrainFault::kOverviewMissing,
                std::string("The terrain file ") + kOverviewFile + " was not found.");
  }
  if (overview->size() < kOverviewFileBytes) {
    return fail(TerrainFault::kOverviewDamaged,
                std::string("The terrain file ") + kOverviewFile + " is damaged: it is too short.");
  }

  // The cache receives its pool and files only after all checks have passed. On an earlier return
  // the local file pointers close whatever was opened.
  c.slot_count = static_cast<uint16_t>(slots);
  c.pool.assign(static_cast<size_t>(slots) * kBlockBytes, 0);
  c.slot_owner.fill(TerrainCache::kNoOwner);
  c.detail_file = std::move(detail);
  c.overview_file = std::move(overview);
  return TerrainInit{static_cast<int32_t>(slots * kBlockBytes / 16), TerrainFault::kNone, {}};
}

uint8_t height_detail(TerrainCache& c, int16_t a, int16_t b) {
  return in_grid(a, b) ? detail_byte(c, a, b) : 0;
}

int16_t height_detail4(TerrainCache& c, int16_t a, int16_t b) {
  return static_cast<int16_t>(4 * height_detail(c, a, b));
}

int16_t height_overview4(TerrainCache& c, int16_t a, int16_t b) {
  return in_grid(a, b) ? static_cast<int16_t>(4 * overview_byte(c, a, b)) : 0;
}

uint8_t shadow_bit(TerrainCache& c, int16_t a, int16_t b) {
  if (!c.shadow_file || !in_grid(a, b)) return 0;
  int block = shadow_block(a, b);
  uint16_t entry = static_cast<uint16_t>(kShadowEntry + block);
  uint16_t value = c.owner_table[entry];
  if (value == TerrainCache::kNotLoaded) {
    value = load_block(c, entry, *c.shadow_file, static_cast<uint32_t>(block) * kBlockBytes,
                       "the shadow file");
  }
  return (slot_data(c, value)[shadow_byte(a, b)] >> shadow_bit_index(a)) & 1;
}

bool open_shadow(TerrainCache& c, FileOpener& files, int time_index) {
  if (c.shadow_file) {
    c.shadow_file.reset();
    // All shadow files share these entries, so a value left here would serve bits of the previous
    // time of day.
    for (int entry = kShadowEntry; entry < kOwnerEntries; ++entry) {
      c.owner_table[entry] = TerrainCache::kNotLoaded;
    }
    // The slots must be released as well. A stale owner would make load_block, on reusing the
    // slot, mark the entry as not loaded even if the new file's block already sat in another slot.
    // next_slot stays put, so freed slots wait their turn.
    for (int slot = 0; slot < c.slot_count; ++slot) {
      if (c.slot_owner[slot] != TerrainCache::kNoOwner && c.slot_owner[slot] >= kShadowEntry) {
        c.slot_owner[slot] = TerrainCache::kNoOwner;
      }
    }
  }
  c.shadow_index = -1;
  if (time_index < 0 || time_index >= kShadowTimeCount) return false;
  auto file = files.open(kShadowTimes[time_index].file);
  // On failure shadow_file stays null, which is what shadow_bit tests; the previous file is
  // already closed by then.
  if (!file || file->size() < kShadowFileBytes) return false;
  c.shadow_file = std::move(file);
  c.shadow_index = time_index;
  return true;
}

int16_t ground_height(TerrainCache& c, int32_t pos_x, int32_t pos_y) {
  // The mask also works for negative positions: -1 gives da = 15 and a = (-1 - 15) / 16 = -1,
  // where plain division would give cell 0.
  int32_t da = pos_x & 15;  // position inside the grid cell; floor semantics west of the grid
  int32_t db = pos_y & 15;
  int32_t a = (pos_x - da) / 16;
  int32_t b = (pos_y - db) / 16;
  int32_t h00 = 16 * height_or_zero(c, a, b);
  int32_t h10 = 16 * height_or_zero(c, a + 1, b);
  int32_t h11 = 16 * height_or_zero(c, a + 1, b + 1);
  int32_t h01 = 16 * height_or_zero(c, a, b + 1);
  // Equal corners make every difference below 0, so this shortcut returns the same value as the
  // full calculation.
  if (h00 == h10 && h00 == h11 && h00 == h01) return static_cast<int16_t>(h00 / 4);
  // v is the rise along the south edge, t the rise along the north edge, and w the step between
  // them at db. With heights 10, 11 (south) and 12, 14 (north) and da = db = 4: v = 4, t = 8, w =
  // 36 * 4 / 16 = 9, and (4 + 160 + 9) / 4 rounds to 43.
  int32_t v = div_round((h10 - h00) * da, 16);
  int32_t t = div_round((h11 - h01) * da, 16);
  int32_t w = div_round((t + h01 - v - h00) * db, 16);
  return static_cast<int16_t>(div_round(v + h00 + w, 4));
}

}  // namespace skyrun
