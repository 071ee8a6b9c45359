#pragma once
// The far end of the terminal's serial line for a fuzz target: COM2 on the small UART of
// the driver tests, with carrier, delivering the input piece by piece. The next piece comes
// when nothing is left to receive and the terminal sends something (the far end answers) or
// looks at the modem lines (a main-loop turn, a frame waiting for its bytes). Once the
// input is used up the line is dead: the carrier drops and, at every interrupt the port
// raises from then on, the virtual clock moves on a quarter of a second, so a wait for
// more ends after a few steps instead of polling out its whole time a millisecond at a time.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "korvel/serial/tests/fake_uart.h"
#include "platform/machine.h"

namespace fuzzing {

inline constexpr uint8_t kCarrier = 0x80;
inline constexpr double kDeadLineStep = 0.25;

struct FuzzLine {
  pc::Machine& m;
  korvel::testing::FakeUart uart;
  std::string_view rest;
  size_t piece = 16;
  bool dead = false;

  explicit FuzzLine(pc::Machine& machine) : m(machine), uart(machine, 0x2F8, 3, 1) {
    m.bus().map_ports(
        uart.base, uint16_t(uart.base + 7), [this](uint16_t p) { return in(uint16_t(p - uart.base)); },
        [this](uint16_t p, uint8_t v) { out(uint16_t(p - uart.base), v); });
  }
  // A new input: carrier on, nothing waiting, nothing sent yet.
  void start(std::string_view input, size_t piece_bytes) {
    rest = input;
    piece = std::max<size_t>(piece_bytes, 1);
    dead = false;
    uart.rx.clear();
    uart.tx.clear();
    uart.msr = 0x30 | kCarrier;
    uart.overrun = false;
    uart.update_irq();
  }
  bool used_up() const { return rest.empty() && uart.rx.empty(); }

 private:
  uint8_t in(uint16_t r) {
    uint8_t v = uart.in(r);
    if (r == 6 && uart.rx.empty()) deliver();
    if (r == 2 && dead) m.clock().advance_virtual(kDeadLineStep);
    keep_dead_line_ticking();
    return v;
  }
  void out(uint16_t r, uint8_t v) {
    uart.out(r, v);
    if (r == 0 && !uart.dlab() && uart.rx.empty()) deliver();
    keep_dead_line_ticking();
  }
  // The next piece, or the line dead when there is none.
  void deliver() {
    if (rest.empty()) {
      uart.msr &= uint8_t(~kCarrier);
      dead = true;
      return;
    }
    size_t n = std::min(piece, rest.size());
    for (char c : rest.substr(0, n)) uart.rx.push_back(uint8_t(c));
    rest.remove_prefix(n);
    uart.update_irq();
  }
  // A dead line keeps its interrupt raised while the driver has it enabled.
  void keep_dead_line_ticking() {
    if (dead && uart.rx.empty()) m.bus().set_irq(uart.irq, (uart.ier & 1) && (uart.mcr & 0x08));
  }
};

}  // namespace fuzzing
