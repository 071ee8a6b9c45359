#pragma once
// The far end of the terminal's serial line for a fuzz target: COM2 on the small UART of
// the driver tests, with carrier, delivering the input piece by piece. The far end sends
// the next piece whenever the terminal looks at the line (reads the modem status, as the
// main loop does for the carrier every turn, or sends a byte, as a script does with each
// command) and the UART holds nothing: the piece raises the interrupt line afresh (the
// controller takes edges), so the driver takes it at the next service point. Once the input
// is used up the line is dead: the carrier drops and each look moves the virtual clock on a
// quarter of a second, so a wait for more that keeps looking ends after a few steps.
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
  pc::Bus::Mapping ports;  // over the UART's own, with the far end behind them

  explicit FuzzLine(pc::Machine& machine) : m(machine), uart(machine, 0x2F8, 3, 1) {
    ports = m.bus().map_ports(
        uart.base, uint16_t(uart.base + 7),
        [this](uint16_t p) { return in(uint16_t(p - uart.base)); },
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
    if (r == 6) look();
    return v;
  }
  void out(uint16_t r, uint8_t v) {
    uart.out(r, v);
    if (r == 0 && !uart.dlab()) look();
  }
  // The next piece when the UART holds nothing, or the line dead when there is none.
  void look() {
    if (!uart.rx.empty()) return;
    if (rest.empty()) {
      uart.msr &= uint8_t(~kCarrier);
      dead = true;
      m.clock().advance_virtual(kDeadLineStep);
      return;
    }
    size_t n = std::min(piece, rest.size());
    for (char c : rest.substr(0, n)) uart.rx.push_back(uint8_t(c));
    rest.remove_prefix(n);
    uart.update_irq();
  }
};

}  // namespace fuzzing
