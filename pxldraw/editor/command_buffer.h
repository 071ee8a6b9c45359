#pragma once
// The picture as a list of commands: 14-byte command records, little-endian, the same bytes
// in memory and in raw files, held in a buffer of 4001 slots. Slot 0 is the header with the
// command count, slots 1..count the commands in drawing order, every other slot is empty.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pxldraw {

enum Kind : uint8_t {
  kCircle = 1,
  kEllipse = 2,
  kFill = 3,
  kLine = 4,
  kPixel = 5,
  kRectangle = 6,
  kTriangle = 7,
  kDirectText = 8,
  kSound = 9,
  kWait = 11,
  kDamaged = 13,  // never created; only a damaged raw file holds it
  kEmpty = 16,
  kHeader = 17,
};

struct CommandRecord {
  static constexpr int kSize = 14;
  std::array<uint8_t, kSize> bytes{};

  uint8_t kind() const { return bytes[0]; }
  int16_t word(int offset) const {
    return int16_t(uint16_t(bytes[size_t(offset)] | (bytes[size_t(offset) + 1] << 8)));
  }
  void set_word(int offset, int v) {
    bytes[size_t(offset)] = uint8_t(v & 0xFF);
    bytes[size_t(offset) + 1] = uint8_t((v >> 8) & 0xFF);
  }
  uint8_t byte(int offset) const { return bytes[size_t(offset)]; }
  void set_byte(int offset, int v) { bytes[size_t(offset)] = uint8_t(v); }
  bool operator==(const CommandRecord&) const = default;
  // A circle or ellipse with a radius below 0: no tool makes one and no drawing takes one,
  // so only a damaged file holds it.
  bool has_negative_radius() const;

  // Records by kind, with their fields in the order of the layout.
  static CommandRecord circle(int x, int y, int radius, int colour);
  static CommandRecord ellipse(int x, int y, int rx, int ry, int colour);
  static CommandRecord fill(int x, int y, int fill_colour, int border_colour);
  static CommandRecord line(int x1, int y1, int x2, int y2, int colour);
  static CommandRecord pixel(int x, int y, int colour);
  static CommandRecord rectangle(int x1, int y1, int x2, int y2, int colour);  // x1, x2, y1, y2
  static CommandRecord triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour);
  static CommandRecord direct_text(int column, int line, int colour);
  static CommandRecord sound(int frequency, int duration);
  static CommandRecord wait();
  static CommandRecord empty();
  static CommandRecord header(int count);
};

// Field offsets of the layout, by kind.
namespace field {
constexpr int kX = 1, kY = 3;                                       // circle, ellipse, fill, pixel
constexpr int kRadius = 5, kCircleColour = 7;                       // circle
constexpr int kRadiusX = 5, kRadiusY = 7, kEllipseColour = 9;       // ellipse
constexpr int kFillColour = 5, kBorderColour = 6;                   // fill
constexpr int kPixelColour = 5;                                     // pixel
constexpr int kX1 = 1, kY1 = 3, kX2 = 5, kY2 = 7, kLineColour = 9;  // line
constexpr int kRectX1 = 1, kRectX2 = 3, kRectY1 = 5, kRectY2 = 7, kRectColour = 9;
constexpr int kX3 = 9, kY3 = 11, kTriangleColour = 13;      // triangle (x1..y2 as line)
constexpr int kColumn = 1, kTextLine = 2, kTextColour = 3;  // direct text
constexpr int kFrequency = 1, kDuration = 3;                // sound
constexpr int kCount = 1;                                   // header
}  // namespace field

class CommandBuffer {
 public:
  static constexpr int kCapacity = 4000;

  CommandBuffer();
  int count() const { return count_; }
  // Appends a command; false (and nothing changed) when 4000 commands are held already.
  bool append(const CommandRecord& r);
  const CommandRecord& at(int slot) const { return slots_[size_t(slot)]; }  // 0..4000
  const CommandRecord& last() const { return slots_[size_t(count_)]; }
  void replace_last(const CommandRecord& r) { slots_[size_t(count_)] = r; }
  void remove_last();
  // Count 0, slots 1..4000 empty.
  void clear();
  // For loading: slot 1..4000 gets `r`; set_count fixes the count (0..4000).
  void put(int slot, const CommandRecord& r) { slots_[size_t(slot)] = r; }
  void set_count(int n);

 private:
  std::vector<CommandRecord> slots_;
  int count_ = 0;
};

}  // namespace pxldraw
