/*
 * Checks the block layout arithmetic and the behaviour of the terrain cache on generated files
 * held in memory. The expected heights and bits come from value functions of the sample's
 * coordinates, so a block fetched from the wrong place shows up as a wrong value. The read log of
 * MemoryFiles and the cache's public tables show which blocks were loaded, kept or replaced. Most
 * cache tests call init first, which also empties the log.
 */
#include "skyrun/terrain/terrain_cache.h"

#include <gtest/gtest.h>

#include "terrain_files.h"

namespace skyrun {
namespace {

using testing::detail_value;
using testing::overview_value;
using testing::shadow_value;

// A sample inside detail block n.
int16_t sample_a(int block) {
  // Inverse of detail_block: block numbers run along B first, so the quotient by 28 is the A
  // column and the remainder the B row. Block 86 gives column 3 and row 2, sample (197, 137).
  return static_cast<int16_t>(block / kDetailBlocksB * 64 + 5);
}
int16_t sample_b(int block) {
  return static_cast<int16_t>(block % kDetailBlocksB * 64 + 9);
}

TEST(TerrainLayout, CornersAndInteriorSamples) {
  struct Case {
    int a, b;
    int detail_block, detail_offset, overview_block, overview_offset;
    int shadow_block, shadow_byte, shadow_bit;
  };
  // The last row by hand, sample (300, 130): detail block 4 * 28 + 2 = 114 at 44 * 64 + 2 = 2818;
  // overview block 1 * 7 + 0 = 7 at 11 * 64 + 32 = 736; shadow block 1 * 14 + 1 = 15, byte 2 * 32
  // + 5 = 69, bit 300 % 8 = 4.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {2815, 1791, 1231, 4095, 76, 4095, 153, 4095, 7},
      {65, 3, 28, 67, 0, 1024, 0, 104, 1},
      {300, 130, 114, 2818, 7, 736, 15, 69, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << "," << c.b);
    EXPECT_EQ(detail_block(c.a, c.b), c.detail_block);
    EXPECT_EQ(detail_offset(c.a, c.b), c.detail_offset);
    EXPECT_EQ(overview_block(c.a, c.b), c.overview_block);
    EXPECT_EQ(overview_offset(c.a, c.b), c.overview_offset);
    EXPECT_EQ(shadow_block(c.a, c.b), c.shadow_block);
    EXPECT_EQ(shadow_byte(c.a, c.b), c.shadow_byte);
    EXPECT_EQ(shadow_bit_index(c.a), c.shadow_bit);
  }
}

TEST(TerrainLayout, ShadowTimeTableKnowsOnlyItsTimes) {
  EXPECT_EQ(shadow_time_index(630), 0);
  EXPECT_EQ(shadow_time_index(1300), 8);
  EXPECT_EQ(kShadowTimes[8].shown, "10:30");
  EXPECT_EQ(shadow_time_index(1230), 11);
  EXPECT_EQ(shadow_time_index(530), 21);
  EXPECT_EQ(shadow_time_index(1200), -1);
  // The lookup goes by the number in the file name, not by the time shown, so 10:30 is found only
  // as 1300.
  EXPECT_EQ(shadow_time_index(1030), -1);
  for (int i = 1; i < kShadowTimeCount; ++i) {
    EXPECT_GT(kShadowTimes[i].minutes, kShadowTimes[i - 1].minutes);  // cast in time order
  }
}

// Fixture with 48 present detail blocks, a full overview and the first two shadow files. The files
// are declared before the cache, so the cache and its open files are destroyed first.
class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Columns 0..11 and rows 0..3, that is samples 0..767 along A and 0..255 along B. Detail
    // blocks outside that area are absent.
    for (int ab = 0; ab < 12; ++ab) {
      for (int bb = 0; bb < 4; ++bb) present_.insert(ab * kDetailBlocksB + bb);
    }
    files_.put(kDetailFile, testing::make_detail(present_));
    files_.put(kOverviewFile, testing::make_overview());
    files_.put(std::string(kShadowTimes[0].file), testing::make_shadow(0));
    files_.put(std::string(kShadowTimes[1].file), testing::make_shadow(1));
  }

  TerrainInit init(int slots) {
    TerrainInit result = init_terrain(cache_, files_, static_cast<uint32_t>(slots) * 4096);
    // Drops the directory read made by init_terrain, so the tests count block reads only.
    files_.clear_reads();
    return result;
  }

  // Takes the offset from the loaded directory, so it holds only after init and only for present
  // blocks.
  uint32_t detail_offset_of(int block) const { return cache_.directory[block] * kDirectoryUnit; }
  int detail_reads(int block) const {
    return files_.reads_at(kDetailFile, detail_offset_of(block));
  }
  int reads_of(const std::string& file) const {
    int n = 0;
    for (const auto& r : files_.reads()) n += r.file == file;
    return n;
  }

  std::set<int> present_;
  MemoryFiles files_;
  TerrainCache cache_;
};

TEST_F(CacheTest, PoolSizeFollowsFreeMemoryUpToTheSlotLimit) {
  struct Case {
    uint32_t free_bytes;
    int slots;
  };
  // A partial block is dropped (10 * 4096 + 4095 still gives 10 slots), and 640 KB, enough for
  // 160, stops at the limit of 150.
  for (Case c : {Case{8 * 4096, 8}, Case{10 * 4096 + 4095, 10}, Case{640 * 1024, 150}}) {
    TerrainInit r = init_terrain(cache_, files_, c.free_bytes);
    EXPECT_EQ(r.fault, TerrainFault::kNone);
    EXPECT_EQ(cache_.slot_count, c.slots);
    // One slot is 4096 / 16 = 256 units.
    EXPECT_EQ(r.pool_units, c.slots * 256);
    EXPECT_EQ(cache_.pool.size(), static_cast<size_t>(c.slots) * 4096);
  }
}

TEST_F(CacheTest, UnusableDataIsReportedNotRead) {
  struct Case {
    const char* what;
    void (*spoil)(MemoryFiles&);
    uint32_t free_bytes;
    TerrainFault fault;
    const char* named;
  };
  // The sizes sit just below what is needed or clearly short: 2000 of 2464 directory bytes, 76 of
  // 77 overview blocks, and one byte less than 8 slots. The last column is text that the message
  // must contain.
  const Case cases[] = {
      {"no detail file", [](MemoryFiles& f) { f.remove(kDetailFile); }, 1 << 20,
       TerrainFault::kDetailMissing, kDetailFile},
      {"no overview file", [](MemoryFiles& f) { f.remove(kOverviewFile); }, 1 << 20,
       TerrainFault::kOverviewMissing, kOverviewFile},
      {"directory cut short", [](MemoryFiles& f) { f.bytes(kDetailFile).resize(2000); }, 1 << 20,
       TerrainFault::kDetailDamaged, kDetailFile},
      {"last block cut short",
       [](MemoryFiles& f) { f.bytes(kDetailFile).resize(f.bytes(kDetailFile).size() - 1); },
       1 << 20, TerrainFault::kDetailDamaged, kDetailFile},
      {"overview cut short", [](MemoryFiles& f) { f.bytes(kOverviewFile).resize(76 * 4096); },
       1 << 20, TerrainFault::kOverviewDamaged, kOverviewFile},
      {"too little memory", [](MemoryFiles&) {}, kMinSlots * 4096 - 1,
       TerrainFault::kTooLittleMemory, "memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cache_ = TerrainCache{};
    // Puts back complete files, since the previous case spoiled them; inserting the same blocks
    // into present_ again changes nothing.
    SetUp();
    c.spoil(files_);
    TerrainInit r = init_terrain(cache_, files_, c.free_bytes);
    EXPECT_EQ(r.pool_units, 0);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_NE(r.message.find(c.named), std::string::npos) << r.message;
  }
}

TEST_F(CacheTest, AbsentBlockReadsTheOverviewAndNeverTheDetailFile) {
  init(16);
  // Block 570 in column 20, well outside the present columns.
  const int absent = 20 * kDetailBlocksB + 10;
  ASSERT_FALSE(present_.count(absent));
  int16_t a = sample_a(absent), b = sample_b(absent);
  // The samples 1285..1292 along A fall into overview samples 321, 322 and 323, so the test sees
  // the value change at the 4-sample steps while staying in one block.
  for (int16_t da = 0; da < 8; ++da) {
    EXPECT_EQ(height_detail(cache_, a + da, b), overview_value(a + da, b));
    EXPECT_EQ(height_detail4(cache_, a + da, b), 4 * overview_value(a + da, b));
  }
  EXPECT_EQ(reads_of(kDetailFile), 0);
  EXPECT_EQ(reads_of(kOverviewFile), 1);  // one block, then hits
  EXPECT_EQ(cache_.owner_table[absent], TerrainCache::kAbsent);
}

TEST_F(CacheTest, PresentBlockReadsDetailOnceAndOverviewSeparately) {
  init(16);
  const int block = 3 * kDetailBlocksB + 2;
  int16_t a = sample_a(block), b = sample_b(block);
  EXPECT_EQ(height_detail(cache_, a, b), detail_value(a, b));
  // Sample (247, 187) still lies in block 86, so this must be a hit.
  EXPECT_EQ(height_detail(cache_, a + 50, b + 50), detail_value(a + 50, b + 50));
  EXPECT_EQ(detail_reads(block), 1);
  EXPECT_EQ(height_overview4(cache_, a, b), 4 * overview_value(a, b));
  EXPECT_EQ(reads_of(kOverviewFile), 1);
  // One detail and one overview block: having the detail in memory does not spare the overview
  // read.
  EXPECT_EQ(cache_.loads, 2u);
}

TEST_F(CacheTest, SlotsAreReplacedInLoadOrderWhateverTheUse) {
  init(8);
  std::vector<int> blocks(present_.begin(), present_.end());
  // Eight misses fill slots 0..7 in order, which brings next_slot back to 0.
  for (int i = 0; i < 8; ++i) height_detail(cache_, sample_a(blocks[i]), sample_b(blocks[i]));
  EXPECT_EQ(cache_.next_slot, 0);
  // Heavy use of the oldest block does not protect it.
  for (int i = 0; i < 100; ++i) height_detail(cache_, sample_a(blocks[0]), sample_b(blocks[0]));
  EXPECT_EQ(detail_reads(blocks[0]), 1);
  // The ninth block takes slot 0 and pushes out blocks[0], although that was the one used last.
  height_detail(cache_, sample_a(blocks[8]), sample_b(blocks[8]));
  EXPECT_EQ(cache_.owner_table[blocks[0]], TerrainCache::kNotLoaded);
  EXPECT_EQ(cache_.slot_owner[0], blocks[8]);
  EXPECT_EQ(cache_.next_slot, 1);
  // The second oldest is still there; the evicted one is read again, into the next slot.
  height_detail(cache_, sample_a(blocks[1]), sample_b(blocks[1]));
  EXPECT_EQ(detail_reads(blocks[1]), 1);
  EXPECT_EQ(height_detail(cache_, sample_a(blocks[0]), sample_b(blocks[0])),
            detail_value(sample_a(blocks[0]), sample_b(blocks[0])));
  EXPECT_EQ(detail_reads(blocks[0]), 2);
  // The hit on blocks[1] did not move next_slot, so the reload of blocks[0] lands in slot 1 and
  // evicts blocks[1].
  EXPECT_EQ(cache_.slot_owner[1], blocks[0]);
  EXPECT_EQ(cache_.owner_table[blocks[1]], TerrainCache::kNotLoaded);
}

TEST_F(CacheTest, LongFlightCyclesThroughTheSlotsAndKeepsValuesRight) {
  init(8);
  std::vector<int> blocks(present_.begin(), present_.end());
  for (int round = 0; round < 3; ++round) {
    for (int block : blocks) {
      // Walks the block's diagonal from offset (0, 63) to (63, 0), so swapped coordinates or a
      // slip at the block's edge would give a wrong value.
      for (int16_t d = 0; d < 64; d += 21) {
        int16_t a = static_cast<int16_t>(sample_a(block) - 5 + d);
        int16_t b = static_cast<int16_t>(sample_b(block) - 9 + 63 - d);
        ASSERT_EQ(height_detail(cache_, a, b), detail_value(a, b));
      }
    }
  }
  // With 48 blocks visited in turn and 8 slots, each block is gone before its next visit: 3 * 48 =
  // 144 loads.
  EXPECT_EQ(cache_.loads, 3 * blocks.size());  // every block read again in every round
  for (int block : blocks) EXPECT_EQ(detail_reads(block), 3);
  // Exactly the last eight blocks loaded are in memory.
  int loaded = 0;
  for (int e = 0; e < kOwnerEntries; ++e) {
    uint16_t v = cache_.owner_table[e];
    if (v != TerrainCache::kNotLoaded && v != TerrainCache::kAbsent) {
      ++loaded;
      // The two tables must agree in both directions: the slot an entry names must name that entry
      // as its owner.
      EXPECT_EQ(cache_.slot_owner[v - 1], e);
    }
  }
  EXPECT_EQ(loaded, 8);
}

TEST_F(CacheTest, SwitchingShadowTimeForgetsOldShadowBlocks) {
  init(16);
  const int16_t a = 700, b = 900;  // a detail-absent area; shadows cover every sample
  EXPECT_EQ(shadow_bit(cache_, a, b), 0) << "no shadow file open yet";
  ASSERT_TRUE(open_shadow(cache_, files_, 0));
  // The diagonal from (700, 900) to (994, 1194) crosses four shadow blocks: 35, 49, 50 and 51.
  for (int16_t d = 0; d < 300; d += 7) {
    ASSERT_EQ(shadow_bit(cache_, a + d, b + d), shadow_value(0, a + d, b + d));
  }
  // Adds one detail block that must survive the change of shadow file; it is the 1 subtracted from
  // the load count below.
  height_detail(cache_, sample_a(0), sample_b(0));
  const uint64_t shadow_loads = cache_.loads - 1;
  ASSERT_GT(shadow_loads, 1u);

  ASSERT_TRUE(open_shadow(cache_, files_, 1));
  for (int e = kShadowEntry; e < kOwnerEntries; ++e) EXPECT_EQ(cache_.owner_table[e], 0);
  int free_slots = 0;
  for (int s = 0; s < cache_.slot_count; ++s)
    free_slots += cache_.slot_owner[s] == TerrainCache::kNoOwner;
  EXPECT_EQ(free_slots, static_cast<int>(cache_.slot_count - 1));  // only the detail block stays
  EXPECT_NE(cache_.owner_table[0], TerrainCache::kNotLoaded);
  // The same samples again: any block kept from time 0 would be served here with the old bits.
  for (int16_t d = 0; d < 300; d += 7) {
    ASSERT_EQ(shadow_bit(cache_, a + d, b + d), shadow_value(1, a + d, b + d));
  }
}

TEST_F(CacheTest, MissingOrShortShadowFileReadsNoShadow) {
  init(16);
  ASSERT_TRUE(open_shadow(cache_, files_, 0));
  // The file of time 0 is closed even though the new one cannot be opened, so its shadows must not
  // show through afterwards.
  EXPECT_FALSE(open_shadow(cache_, files_, 5));  // not in the data set
  EXPECT_EQ(cache_.shadow_index, -1);
  for (int16_t a = 0; a < 30; ++a) EXPECT_EQ(shadow_bit(cache_, a, 0), 0);
  // One byte short and filled with 0xFF, so a bit taken from this file would read as 1.
  files_.put(std::string(kShadowTimes[5].file), std::vector<uint8_t>(kShadowFileBytes - 1, 0xFF));
  EXPECT_FALSE(open_shadow(cache_, files_, 5));
  // 22 is the first index past the table, and -1 is what shadow_time_index returns for an unknown
  // number.
  EXPECT_FALSE(open_shadow(cache_, files_, 22));
  EXPECT_FALSE(open_shadow(cache_, files_, -1));
  EXPECT_EQ(shadow_bit(cache_, 3, 0), 0);
  // The file is refused by its size alone, without reading a block.
  EXPECT_EQ(reads_of(std::string(kShadowTimes[5].file)), 0);
}

TEST_F(CacheTest, SamplesOutsideTheGridReadNothing) {
  init(16);
  ASSERT_TRUE(open_shadow(cache_, files_, 0));
  files_.clear_reads();
  // One step beyond each edge, plus the limits of int16_t. Division truncates toward zero, so
  // without the grid check sample -1 would be taken for block 0.
  const int16_t outside[][2] = {{-1, 0}, {2816, 0}, {0, -1}, {0, 1792}, {-32768, 32767}};
  for (const auto& p : outside) {
    EXPECT_EQ(height_detail(cache_, p[0], p[1]), 0);
    EXPECT_EQ(height_overview4(cache_, p[0], p[1]), 0);
    EXPECT_EQ(shadow_bit(cache_, p[0], p[1]), 0);
  }
  EXPECT_TRUE(files_.reads().empty());
}

TEST_F(CacheTest, BlockThatCannotBeReadLaterThrows) {
  init(16);
  // The open file refers to this same vector, so the cache sees the cut at once. Sample (2000,
  // 1000) needs overview block 52, which now lies past the end.
  files_.bytes(kOverviewFile).resize(4096);  // the file shrank after start-up
  EXPECT_THROW(height_overview4(cache_, 2000, 1000), TerrainReadError);
  // The failed load left its slot empty and next_slot in place, so later lookups still work.
  EXPECT_EQ(height_overview4(cache_, 0, 0), 4 * overview_value(0, 0));  // block 0 still readable
}

}  // namespace
}  // namespace skyrun
