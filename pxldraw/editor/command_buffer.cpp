/*
 * Turns plain arguments into 14-byte command records and keeps the picture's list of them. The
 * factories hand a table of fields and their values to one shared template, which writes each
 * value at the offset the table gives. The buffer appends and removes at the end of the list and
 * rewrites the header in slot 0 whenever these calls change the count. Writing a slot directly
 * leaves the count alone, so a loader has to call set_count to make the slots it filled part of
 * the list.
 */
#include "pxldraw/editor/command_buffer.h"

#include <algorithm>

namespace pxldraw {

namespace {

// A field of a record: where it starts and whether it is a word or a byte.
struct Field {
  // Counted from the start of the record; byte 0 holds the kind, so fields begin at 1.
  int offset;
  bool is_word;
};
constexpr Field word(int offset) {
  return {offset, true};
}
constexpr Field byte(int offset) {
  return {offset, false};
}

// The fields of each kind, in the order of its factory's arguments.
constexpr std::array kCircleFields = {word(field::kX), word(field::kY), word(field::kRadius),
                                      byte(field::kCircleColour)};
constexpr std::array kEllipseFields = {word(field::kX), word(field::kY), word(field::kRadiusX),
                                       word(field::kRadiusY), byte(field::kEllipseColour)};
constexpr std::array kFillFields = {word(field::kX), word(field::kY), byte(field::kFillColour),
                                    byte(field::kBorderColour)};
constexpr std::array kLineFields = {word(field::kX1), word(field::kY1), word(field::kX2),
                                    word(field::kY2), byte(field::kLineColour)};
constexpr std::array kPixelFields = {word(field::kX), word(field::kY), byte(field::kPixelColour)};
// The table follows the argument order, but the layout keeps both x values before both y values.
// For rectangle(10, 20, 30, 40, c) the words at offsets 1, 3, 5 and 7 are therefore 10, 30, 20 and
// 40.
constexpr std::array kRectangleFields = {word(field::kRectX1), word(field::kRectY1),
                                         word(field::kRectX2), word(field::kRectY2),
                                         byte(field::kRectColour)};
// Six words take bytes 1 to 12 and the colour byte 13, so this kind fills the record to its last
// byte.
constexpr std::array kTriangleFields = {word(field::kX1),
                                        word(field::kY1),
                                        word(field::kX2),
                                        word(field::kY2),
                                        word(field::kX3),
                                        word(field::kY3),
                                        byte(field::kTriangleColour)};
constexpr std::array kDirectTextFields = {byte(field::kColumn), byte(field::kTextLine),
                                          byte(field::kTextColour)};
constexpr std::array kSoundFields = {word(field::kFrequency), byte(field::kDuration)};
constexpr std::array kHeaderFields = {word(field::kCount)};

// A record of kind `k` with `values` in `fields`, every other byte zero.
template <size_t N>
CommandRecord record(Kind k, const std::array<Field, N>& fields, const std::array<int, N>& values) {
  // The bytes start at zero, so unused ones have a fixed value; the comparison of records looks at
  // all 14 bytes and relies on that.
  CommandRecord r;
  r.bytes[0] = k;
  for (size_t i = 0; i < N; ++i) {
    // A word is stored low byte first, so 300 becomes 0x2C, 0x01. A byte field keeps just the low
    // 8 bits of its value.
    if (fields[i].is_word)
      r.set_word(fields[i].offset, values[i]);
    else
      r.set_byte(fields[i].offset, values[i]);
  }
  return r;
}

}  // namespace

// The kind has to be checked first, because the same offsets mean other things elsewhere: offset 5
// is x2 in a line. Words are read as signed, so stored bytes FF FF count as -1.
bool CommandRecord::has_negative_radius() const {
  switch (kind()) {
    case kCircle:
      return word(field::kRadius) < 0;
    case kEllipse:
      return word(field::kRadiusX) < 0 || word(field::kRadiusY) < 0;
    default:
      return false;
  }
}

CommandRecord CommandRecord::circle(int x, int y, int radius, int colour) {
  return record(kCircle, kCircleFields, {x, y, radius, colour});
}
CommandRecord CommandRecord::ellipse(int x, int y, int rx, int ry, int colour) {
  return record(kEllipse, kEllipseFields, {x, y, rx, ry, colour});
}
CommandRecord CommandRecord::fill(int x, int y, int fill_colour, int border_colour) {
  return record(kFill, kFillFields, {x, y, fill_colour, border_colour});
}
CommandRecord CommandRecord::line(int x1, int y1, int x2, int y2, int colour) {
  return record(kLine, kLineFields, {x1, y1, x2, y2, colour});
}
CommandRecord CommandRecord::pixel(int x, int y, int colour) {
  return record(kPixel, kPixelFields, {x, y, colour});
}
CommandRecord CommandRecord::rectangle(int x1, int y1, int x2, int y2, int colour) {
  return record(kRectangle, kRectangleFields, {x1, y1, x2, y2, colour});
}
CommandRecord CommandRecord::triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour) {
  return record(kTriangle, kTriangleFields, {x1, y1, x2, y2, x3, y3, colour});
}
CommandRecord CommandRecord::direct_text(int column, int line, int colour) {
  return record(kDirectText, kDirectTextFields, {column, line, colour});
}
CommandRecord CommandRecord::sound(int frequency, int duration) {
  return record(kSound, kSoundFields, {frequency, duration});
}
CommandRecord CommandRecord::wait() {
  // The size is given explicitly because it can't be deduced from empty braces.
  return record<0>(kWait, {}, {});
}
CommandRecord CommandRecord::empty() {
  return record<0>(kEmpty, {}, {});
}
CommandRecord CommandRecord::header(int count) {
  return record(kHeader, kHeaderFields, {count});
}

// One slot more than the capacity, for the header. The clear is needed because a fresh record has
// kind 0, not kEmpty.
CommandBuffer::CommandBuffer() : slots_(kCapacity + 1) {
  clear();
}

bool CommandBuffer::append(const CommandRecord& r) {
  if (count_ >= kCapacity) return false;
  // Counting up first puts the first command in slot 1 and leaves slot 0 to the header.
  ++count_;
  slots_[size_t(count_)] = r;
  slots_[0] = CommandRecord::header(count_);
  return true;
}

void CommandBuffer::remove_last() {
  // With a count of 0 the last slot would be the header itself, which must not be overwritten.
  if (count_ == 0) return;
  // Must come before the count goes down, while count_ still names the slot to empty.
  slots_[size_t(count_)] = CommandRecord::empty();
  --count_;
  slots_[0] = CommandRecord::header(count_);
}

void CommandBuffer::clear() {
  std::fill(slots_.begin() + 1, slots_.end(), CommandRecord::empty());
  count_ = 0;
  slots_[0] = CommandRecord::header(0);
}

void CommandBuffer::set_count(int n) {
  // Out-of-range counts are pulled to the nearest limit: -1 gives 0 and 5000 gives 4000. The slots
  // themselves are not touched.
  count_ = std::clamp(n, 0, kCapacity);
  slots_[0] = CommandRecord::header(count_);
}

}  // namespace pxldraw
