// The raw record form: header and records as held, and the files the reader refuses.
#include "pxldraw/files/raw_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace pxldraw {
namespace {

CommandBuffer two_commands() {
  CommandBuffer b;
  b.append(CommandRecord::circle(320, 175, 100, 14));
  b.append(CommandRecord::line(320, 175, 320, 275, 4));
  return b;
}

TEST(RawFormat, TwoCommandsMakeFortyTwoBytes) {
  std::vector<uint8_t> bytes = write_raw(two_commands());
  ASSERT_EQ(bytes.size(), 42u);
  EXPECT_EQ(bytes[0], 17);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[14], 1);  // the circle
  EXPECT_EQ(bytes[28], 4);  // the line
  EXPECT_EQ(bytes[13], 0);  // meaningless bytes are zero
  EXPECT_EQ(bytes[41], 0);
}

TEST(RawFormat, ReadsBackEveryKindAsHeld) {
  CommandBuffer b = two_commands();
  b.append(CommandRecord::empty());
  b.append(CommandRecord::direct_text(1, 2, 3));
  CommandBuffer back;
  RawResult r = read_raw(write_raw(b), back);
  ASSERT_EQ(r.what, RawResult::kLoaded);
  ASSERT_EQ(back.count(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(back.at(i), b.at(i));
}

TEST(RawFormat, RefusesDamagedFiles) {
  std::vector<uint8_t> good = write_raw(two_commands());
  CommandBuffer b;

  std::vector<uint8_t> not_header = good;
  not_header[0] = 4;
  EXPECT_EQ(read_raw(not_header, b).what, RawResult::kCorrupt);
  EXPECT_EQ(read_raw(not_header, b).line, 0);
  EXPECT_EQ(read_raw(std::vector<uint8_t>{}, b).what, RawResult::kCorrupt);

  // A header announcing more than the buffer holds is never read past 4000 commands.
  for (int count : {4001, 32767, -1}) {
    std::vector<uint8_t> big = good;
    big[1] = uint8_t(count & 0xFF);
    big[2] = uint8_t((count >> 8) & 0xFF);
    EXPECT_EQ(read_raw(big, b).what, RawResult::kCorrupt) << count;
  }

  // A radius below 0 makes the file corrupt at its record; a radius of 0 is a shape.
  struct Radius {
    CommandRecord r;
    RawResult::What what;
  };
  for (const Radius& k : {Radius{CommandRecord::circle(1, 2, -1, 3), RawResult::kCorrupt},
                          Radius{CommandRecord::ellipse(1, 2, -1, 5, 3), RawResult::kCorrupt},
                          Radius{CommandRecord::ellipse(1, 2, 5, -32768, 3), RawResult::kCorrupt},
                          Radius{CommandRecord::circle(1, 2, 0, 3), RawResult::kLoaded},
                          Radius{CommandRecord::ellipse(1, 2, 0, 0, 3), RawResult::kLoaded}}) {
    CommandBuffer shapes = two_commands();
    shapes.replace_last(k.r);
    RawResult r = read_raw(write_raw(shapes), b);
    EXPECT_EQ(r.what, k.what) << int(k.r.kind());
    EXPECT_EQ(r.line, k.what == RawResult::kCorrupt ? 2 : 0);
  }

  std::vector<uint8_t> cut(good.begin(), good.end() - 5);
  RawResult r = read_raw(cut, b);
  EXPECT_EQ(r.what, RawResult::kTruncated);
  EXPECT_EQ(r.line, 2);
  EXPECT_EQ(b.count(), 0);
}

}  // namespace
}  // namespace pxldraw
