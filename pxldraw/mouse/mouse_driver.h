#pragma once
// The editor's own small interface to the DOS mouse driver of software interrupt 33h. Every
// operation fills a register record, raises the interrupt and copies the results back. The
// editor polls: it sets no limits, no sensitivity and no event handler.
#include <array>
#include <cstdint>

namespace pc {
class Machine;
}

namespace pxldraw {

// Registers handed to the software-interrupt service and filled from it afterwards.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;
};

// Passed to every operation; only the pointer-visible byte is used (1 shown, 0 hidden).
struct MouseState {
  uint8_t visible = 0;
};

// Button status (bit 0 left, bit 1 right), presses of the asked button since the previous
// query, and the position of the last such press.
struct PressRecord {
  int16_t status = 0, count = 0, x = 0, y = 0;
};

struct PositionButtons {
  int16_t buttons = 0, x = 0, y = 0;
};

// 16 screen-mask words, 16 pointer-mask words (top row first, bit 15 leftmost), hot spot.
struct PointerShape {
  std::array<uint16_t, 16> screen_mask{};
  std::array<uint16_t, 16> pointer_mask{};
  int16_t hot_x = 0, hot_y = 0;
};

enum Button : int { kLeftButton = 0, kRightButton = 1 };

class MouseDriver {
 public:
  explicit MouseDriver(pc::Machine& m) : m_(m) {}

  // Reads the far address of interrupt 33h from the vector table (0000:00CC offset,
  // 0000:00CE segment): absent when either word is 0 or the byte there is CFh (IRET).
  bool present() const;
  void show_pointer(MouseState& s);                                     // AX = 1
  void hide_pointer(MouseState& s);                                     // AX = 2
  PositionButtons position_and_buttons(MouseState& s);                  // AX = 3
  void set_position(MouseState& s, int x, int y);                       // AX = 4
  PressRecord button_press_information(MouseState& s, int button);      // AX = 5
  void set_graphics_pointer(MouseState& s, const PointerShape& shape);  // AX = 9

 private:
  // INT 33h: the function in AX. `masks` stands for the 32 words at ES:DX of function 9.
  void interrupt(Registers& r, const std::array<uint16_t, 32>* masks = nullptr);
  pc::Machine& m_;
};

}  // namespace pxldraw
