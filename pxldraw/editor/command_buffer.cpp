#include "pxldraw/editor/command_buffer.h"

#include <algorithm>

namespace pxldraw {

namespace {
CommandRecord of_kind(Kind k) {
  CommandRecord r;
  r.bytes[0] = k;
  return r;
}
}  // namespace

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
  CommandRecord r = of_kind(kCircle);
  r.set_word(field::kX, x);
  r.set_word(field::kY, y);
  r.set_word(field::kRadius, radius);
  r.set_byte(field::kCircleColour, colour);
  return r;
}

CommandRecord CommandRecord::ellipse(int x, int y, int rx, int ry, int colour) {
  CommandRecord r = of_kind(kEllipse);
  r.set_word(field::kX, x);
  r.set_word(field::kY, y);
  r.set_word(field::kRadiusX, rx);
  r.set_word(field::kRadiusY, ry);
  r.set_byte(field::kEllipseColour, colour);
  return r;
}

CommandRecord CommandRecord::fill(int x, int y, int fill_colour, int border_colour) {
  CommandRecord r = of_kind(kFill);
  r.set_word(field::kX, x);
  r.set_word(field::kY, y);
  r.set_byte(field::kFillColour, fill_colour);
  r.set_byte(field::kBorderColour, border_colour);
  return r;
}

CommandRecord CommandRecord::line(int x1, int y1, int x2, int y2, int colour) {
  CommandRecord r = of_kind(kLine);
  r.set_word(field::kX1, x1);
  r.set_word(field::kY1, y1);
  r.set_word(field::kX2, x2);
  r.set_word(field::kY2, y2);
  r.set_byte(field::kLineColour, colour);
  return r;
}

CommandRecord CommandRecord::pixel(int x, int y, int colour) {
  CommandRecord r = of_kind(kPixel);
  r.set_word(field::kX, x);
  r.set_word(field::kY, y);
  r.set_byte(field::kPixelColour, colour);
  return r;
}

CommandRecord CommandRecord::rectangle(int x1, int y1, int x2, int y2, int colour) {
  CommandRecord r = of_kind(kRectangle);
  r.set_word(field::kRectX1, x1);
  r.set_word(field::kRectX2, x2);
  r.set_word(field::kRectY1, y1);
  r.set_word(field::kRectY2, y2);
  r.set_byte(field::kRectColour, colour);
  return r;
}

CommandRecord CommandRecord::triangle(int x1, int y1, int x2, int y2, int x3, int y3, int colour) {
  CommandRecord r = of_kind(kTriangle);
  r.set_word(field::kX1, x1);
  r.set_word(field::kY1, y1);
  r.set_word(field::kX2, x2);
  r.set_word(field::kY2, y2);
  r.set_word(field::kX3, x3);
  r.set_word(field::kY3, y3);
  r.set_byte(field::kTriangleColour, colour);
  return r;
}

CommandRecord CommandRecord::direct_text(int column, int line, int colour) {
  CommandRecord r = of_kind(kDirectText);
  r.set_byte(field::kColumn, column);
  r.set_byte(field::kTextLine, line);
  r.set_byte(field::kTextColour, colour);
  return r;
}

CommandRecord CommandRecord::sound(int frequency, int duration) {
  CommandRecord r = of_kind(kSound);
  r.set_word(field::kFrequency, frequency);
  r.set_byte(field::kDuration, duration);
  return r;
}

CommandRecord CommandRecord::wait() {
  return of_kind(kWait);
}

CommandRecord CommandRecord::empty() {
  return of_kind(kEmpty);
}

CommandRecord CommandRecord::header(int count) {
  CommandRecord r = of_kind(kHeader);
  r.set_word(field::kCount, count);
  return r;
}

CommandBuffer::CommandBuffer() : slots_(kCapacity + 1) {
  clear();
}

bool CommandBuffer::append(const CommandRecord& r) {
  if (count_ >= kCapacity) return false;
  ++count_;
  slots_[size_t(count_)] = r;
  slots_[0] = CommandRecord::header(count_);
  return true;
}

void CommandBuffer::remove_last() {
  if (count_ == 0) return;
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
  count_ = std::clamp(n, 0, kCapacity);
  slots_[0] = CommandRecord::header(count_);
}

}  // namespace pxldraw
