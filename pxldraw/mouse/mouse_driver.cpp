/*
 * Carries each mouse operation through a register record, as a program raising interrupt 33h
 * would. A wrapper sets AX and the inputs, interrupt() acts on the machine's mouse and writes any
 * answers over the same record, and the wrapper turns them back into signed values. Only showing
 * and hiding change the caller's MouseState. No operation calls present(), so asking it first is
 * up to the caller.
 */
#include "pxldraw/mouse/mouse_driver.h"

#include "platform/machine.h"

namespace pxldraw {

namespace {
// A vector takes four bytes, offset word first: 33h * 4 = 204 = CCh, with the segment two bytes
// on.
constexpr uint16_t kVectorOffset = 0x33 * 4;  // 0000:00CC
constexpr uint8_t kIret = 0xCF;
}  // namespace

bool MouseDriver::present() const {
  pc::Bus& bus = m_.bus();
  uint16_t off = bus.peekw(0, kVectorOffset);
  uint16_t seg = bus.peekw(0, kVectorOffset + 2);
  if (off == 0 || seg == 0) return false;
  return bus.peek(seg, off) != kIret;
}

// Coordinates travel as 16-bit two's complement, so -1 goes in as FFFFh and is read back as -1. An
// unlisted function leaves the registers unchanged.
void MouseDriver::interrupt(Registers& r, const std::array<uint16_t, 32>* masks) {
  pc::Mouse& mouse = m_.mouse();
  switch (r.ax) {
    case 1:
      mouse.show();
      break;
    case 2:
      mouse.hide();
      break;
    case 3: {
      pc::MouseState st = mouse.state();
      r.bx = uint16_t(st.buttons);
      r.cx = uint16_t(st.x);
      r.dx = uint16_t(st.y);
      break;
    }
    case 4:
      mouse.move_to(int16_t(r.cx), int16_t(r.dx));
      break;
    case 5: {
      // Only bit 0 of BX picks the button: 2 would ask about button 0.
      pc::ButtonCount c = mouse.presses(r.bx & 1);
      r.ax = uint16_t(c.buttons_now);
      r.bx = uint16_t(c.count);
      r.cx = uint16_t(c.x);
      r.dx = uint16_t(c.y);
      break;
    }
    case 9:
      if (masks) mouse.set_pointer_shape(int16_t(r.bx), int16_t(r.cx), *masks);
      break;
    default:
      break;
  }
}

void MouseDriver::show_pointer(MouseState& s) {
  Registers r;
  r.ax = 1;
  interrupt(r);
  s.visible = 1;
}

void MouseDriver::hide_pointer(MouseState& s) {
  Registers r;
  r.ax = 2;
  interrupt(r);
  s.visible = 0;
}

PositionButtons MouseDriver::position_and_buttons(MouseState&) {
  Registers r;
  r.ax = 3;
  interrupt(r);
  return {int16_t(r.bx), int16_t(r.cx), int16_t(r.dx)};
}

void MouseDriver::set_position(MouseState&, int x, int y) {
  Registers r;
  r.ax = 4;
  r.cx = uint16_t(x);
  r.dx = uint16_t(y);
  interrupt(r);
}

PressRecord MouseDriver::button_press_information(MouseState&, int button) {
  Registers r;
  r.ax = 5;
  r.bx = uint16_t(button);
  interrupt(r);
  return {int16_t(r.ax), int16_t(r.bx), int16_t(r.cx), int16_t(r.dx)};
}

void MouseDriver::set_graphics_pointer(MouseState&, const PointerShape& shape) {
  std::array<uint16_t, 32> masks{};
  for (int i = 0; i < 16; ++i) {
    masks[size_t(i)] = shape.screen_mask[size_t(i)];
    masks[size_t(16 + i)] = shape.pointer_mask[size_t(i)];
  }
  Registers r;
  r.ax = 9;
  r.bx = uint16_t(shape.hot_x);
  r.cx = uint16_t(shape.hot_y);
  interrupt(r, &masks);
}

}  // namespace pxldraw
