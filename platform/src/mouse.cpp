#include "platform/mouse.h"

#include <algorithm>

#include "platform/machine.h"
#include "platform/script.h"

namespace pc {

namespace {

// The standard arrow pointer: screen mask then pointer mask, bit 15 leftmost.
constexpr uint16_t kArrow[32] = {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
                                 0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F,
                                 0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
                                 0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

}  // namespace

Mouse::Mouse(Machine& m, bool present) : m_(m), present_(present) {
  std::copy(std::begin(kArrow), std::end(kArrow), masks_.begin());
  // The driver's presence shows in the interrupt vector table at 0000:00CC.
  if (present_) m_.bus().set_vector(0x33, [] {});
}

int Mouse::reset() {
  if (!present_) return 0;
  taken_ = true;
  hide_count_ = -1;
  st_.buttons = 0;
  st_.x = 320;
  st_.y = m_.video().height() / 2;
  press_ = {};
  release_ = {};
  position_set_ = true;
  // A reset also brings back the standard arrow, whatever shape the program had set.
  hot_x_ = hot_y_ = 0;
  std::copy(std::begin(kArrow), std::end(kArrow), masks_.begin());
  m_.video().touch();
  return 2;
}

void Mouse::show() {
  if (hide_count_ < 0) ++hide_count_;
  m_.video().touch();
}

void Mouse::hide() {
  --hide_count_;
  m_.video().touch();
}

MouseState Mouse::state() {
  m_.service();
  if (ScriptRunner* s = m_.script()) s->feed_mouse();
  m_.poll_idle();
  return st_;
}

void Mouse::move_to(int x, int y) {
  on_move(x, y);
  position_set_ = true;
}

ButtonCount Mouse::presses(int button) {
  counts_presses_[button & 1] = true;
  state();
  ButtonCount r = press_[button & 1];
  r.buttons_now = st_.buttons;
  press_[button & 1].count = 0;
  return r;
}

ButtonCount Mouse::releases(int button) {
  state();
  ButtonCount r = release_[button & 1];
  r.buttons_now = st_.buttons;
  release_[button & 1].count = 0;
  return r;
}

void Mouse::set_pointer_shape(int hot_x, int hot_y, const std::array<uint16_t, 32>& masks) {
  hot_x_ = hot_x;
  hot_y_ = hot_y;
  masks_ = masks;
  m_.video().touch();
}

void Mouse::on_move(int x, int y) {
  st_.x = std::clamp(x, 0, 639);
  st_.y = std::clamp(y, 0, m_.video().height() - 1);
  m_.video().touch();
}

bool Mouse::press_untaken(int button) const {
  return counts_presses_[button & 1] && press_[button & 1].count > 0;
}

std::optional<PointerPosition> Mouse::take_set_position() {
  if (!position_set_) return std::nullopt;
  position_set_ = false;
  return PointerPosition{st_.x, st_.y};
}

void Mouse::on_button(int button, bool down) {
  int bit = 1 << (button & 1);
  bool was = st_.buttons & bit;
  if (down == was) return;
  if (down) {
    st_.buttons |= bit;
    auto& c = press_[button & 1];
    ++c.count;
    c.x = st_.x;
    c.y = st_.y;
  } else {
    st_.buttons &= ~bit;
    auto& c = release_[button & 1];
    ++c.count;
    c.x = st_.x;
    c.y = st_.y;
  }
}

void Mouse::overlay(uint32_t* pixels, int width, int height) const {
  if (!present_ || hide_count_ != 0) return;
  // The driver combines the masks with the pixels' colour numbers in video memory, so the
  // result is a colour of the palette: AND clears to colour 0, XOR turns c into 15 - c.
  const Video& v = m_.video();
  for (int row = 0; row < 16; ++row) {
    int y = st_.y - hot_y_ + row;
    if (y < 0 || y >= height) continue;
    for (int col = 0; col < 16; ++col) {
      int x = st_.x - hot_x_ + col;
      if (x < 0 || x >= width) continue;
      uint16_t bit = uint16_t(0x8000 >> col);
      int c = v.pixel_at(x, y);
      if (!(masks_[row] & bit)) c = 0;
      if (masks_[16 + row] & bit) c ^= 15;
      pixels[size_t(y) * width + x] = v.colour_rgb(c);
    }
  }
}

}  // namespace pc
