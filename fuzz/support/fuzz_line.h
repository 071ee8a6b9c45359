#pragma once
// The far end of the terminal's serial line for a fuzz target: COM2 on the small UART of
// the driver tests, with carrier, delivering the input piece by piece. While nothing waits
// to be received the port keeps its interrupt raised, so the driver looks at it at every
// service point, and each look brings the next piece: the far end goes on sending whatever
// the terminal is busy with. Once the input is used up the line is dead: the carrier drops
// and each look moves the virtual clock on a quarter of a second, so a wait for more ends
// after a few steps instead of polling out its whole time a millisecond at a time.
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
    keep_raised();
  }
  bool used_up() const { return rest.empty() && uart.rx.empty(); }

 private:
  uint8_t in(uint16_t r) {
    uint8_t v = uart.in(r);
    if (r == 2 && uart.rx.empty()) {
      deliver();
      if (dead) m.clock().advance_virtual(kDeadLineStep);
    }
    keep_raised();
    return v;
  }
  void out(uint16_t r, uint8_t v) {
    uart.out(r, v);
    keep_raised();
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
  // The interrupt stays raised while the driver has it enabled, received bytes or none.
  void keep_raised() { m.bus().set_irq(uart.irq, (uart.ier & 1) && (uart.mcr & 0x08)); }
};

}  // namespace fuzzing
