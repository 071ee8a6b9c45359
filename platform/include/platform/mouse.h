#pragma once
// The mouse driver of software interrupt 33h: reset, show/hide counter, position and
// buttons, move, press and release counts, graphics pointer shape.
#include <array>
#include <cstdint>
#include <optional>

namespace pc {

class Machine;

struct MouseState {
  int buttons = 0;  // bit 0 left, bit 1 right
  int x = 0, y = 0;
};

struct PointerPosition {
  int x = 0, y = 0;
};

struct ButtonCount {
  int buttons_now = 0;
  int count = 0;     // presses (or releases) since the last query, then reset
  int x = 0, y = 0;  // position of the last one
};

class Mouse {
 public:
  Mouse(Machine& m, bool present);
  bool present() const { return present_; }
  // Function 0: returns the number of buttons (2), or 0 when no driver is installed.
  int reset();
  void show();                 // function 1
  void hide();                 // function 2
  MouseState state();          // function 3 (services the machine; idles briefly when unchanged)
  void move_to(int x, int y);  // function 4
  ButtonCount presses(int button);   // function 5
  ButtonCount releases(int button);  // function 6
  // Function 9: hot spot and 16 screen-mask words followed by 16 pointer-mask words.
  void set_pointer_shape(int hot_x, int hot_y, const std::array<uint16_t, 32>& masks);
  bool pointer_visible() const { return hide_count_ == 0; }
  // The program has reset the driver (function 0) and found it: the mouse is the program's,
  // and a window must not take it for selecting text.
  bool taken_by_program() const { return taken_; }

  // From backends and the harness. Each press and release is counted when it happens,
  // whenever the program next asks.
  void on_move(int x, int y);
  void on_button(int button, bool down);
  int buttons_held() const { return st_.buttons; }
  // The program counts presses of `button` (function 5) and has not yet taken the last one.
  bool press_untaken(int button) const;
  // The position the program last gave the pointer (functions 0 and 4), once: a backend with
  // a host pointer moves it there so that both stay in step.
  std::optional<PointerPosition> take_set_position();
  // Draws the pointer over a rendered graphics frame (screen AND mask, then XOR mask).
  void overlay(uint32_t* pixels, int width, int height) const;

 private:
  Machine& m_;
  bool present_;
  int hide_count_ = -1;
  MouseState st_;
  std::array<ButtonCount, 2> press_{}, release_{};
  int hot_x_ = 0, hot_y_ = 0;
  std::array<uint16_t, 32> masks_{};
  std::array<bool, 2> counts_presses_{};
  bool position_set_ = false;
  bool taken_ = false;
};

}  // namespace pc
