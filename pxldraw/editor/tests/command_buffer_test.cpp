// Command records and the buffer: the byte layout shared with raw files, the 4000-command
// capacity, and removing the last command.
#include "pxldraw/editor/command_buffer.h"

#include <gtest/gtest.h>

namespace pxldraw {
namespace {

using Bytes = std::array<uint8_t, 14>;

// Compares whole records. Words are stored low byte first: 320 is 0x140 and appears as 0x40, 1,
// while -1 appears as 0xFF, 0xFF. Array elements left out of a list are zero, so the unused tail
// of each record must be zero too.
TEST(CommandRecord, LayoutByKind) {
  struct Case {
    CommandRecord r;
    Bytes bytes;
  };
  const Case cases[] = {
      {CommandRecord::circle(320, 175, 100, 14), {1, 0x40, 1, 175, 0, 100, 0, 14}},
      {CommandRecord::ellipse(-1, 2, 40, 20, 2), {2, 0xFF, 0xFF, 2, 0, 40, 0, 20, 0, 2}},
      {CommandRecord::fill(5, 6, 3, 9), {3, 5, 0, 6, 0, 3, 9}},
      {CommandRecord::line(320, 175, 320, 275, 4), {4, 0x40, 1, 175, 0, 0x40, 1, 19, 1, 4}},
      {CommandRecord::pixel(1, 2, 15), {5, 1, 0, 2, 0, 15}},
      // Both x values first, then both y values.
      {CommandRecord::rectangle(10, 20, 30, 40, 7), {6, 10, 0, 30, 0, 20, 0, 40, 0, 7}},
      {CommandRecord::triangle(1, 2, 3, 4, 5, 6, 12), {7, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 12}},
      {CommandRecord::direct_text(10, 5, 15), {8, 10, 5, 15}},
      {CommandRecord::sound(440, 18), {9, 0xB8, 1, 18}},
      {CommandRecord::wait(), {11}},
      {CommandRecord::empty(), {16}},
      {CommandRecord::header(2), {17, 2, 0}},
  };
  // The kind byte is printed on failure, to show which case broke.
  for (const Case& c : cases) EXPECT_EQ(c.r.bytes, c.bytes) << int(c.bytes[0]);
}

// Fills the buffer to its limit, then checks that a refused append changes neither the count nor
// the last command.
TEST(CommandBuffer, HoldsFourThousandCommandsAndRefusesMore) {
  CommandBuffer b;
  for (int i = 0; i < CommandBuffer::kCapacity; ++i)
    ASSERT_TRUE(b.append(CommandRecord::pixel(i % 640, 1, 15)));
  EXPECT_EQ(b.count(), 4000);
  EXPECT_FALSE(b.append(CommandRecord::wait()));
  EXPECT_EQ(b.count(), 4000);
  // The final loop value is 3999, and 3999 % 640 is 159.
  EXPECT_EQ(b.last(), CommandRecord::pixel(3999 % 640, 1, 15));
  // Slot 0 carries a header with the current count, so commands start at slot 1.
  EXPECT_EQ(b.at(0), CommandRecord::header(4000));
}

TEST(CommandBuffer, RemoveLastAndClearLeaveEmptySlots) {
  CommandBuffer b;
  b.append(CommandRecord::wait());
  b.append(CommandRecord::sound(440, 18));
  b.remove_last();
  EXPECT_EQ(b.count(), 1);
  // Slot 2 held the sound; after removal it must read as empty and not keep the old bytes.
  EXPECT_EQ(b.at(2).kind(), kEmpty);
  EXPECT_EQ(b.last().kind(), kWait);
  b.clear();
  EXPECT_EQ(b.count(), 0);
  EXPECT_EQ(b.at(1).kind(), kEmpty);
  // Checks the far end as well, since clearing covers the whole capacity and not just the slots
  // that were used.
  EXPECT_EQ(b.at(4000).kind(), kEmpty);
}

}  // namespace
}  // namespace pxldraw
