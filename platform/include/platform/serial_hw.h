#pragma once
// Four 8250/16450 UARTs at the BIOS base addresses (COM1 3F8h IRQ 4, COM2 2F8h IRQ 3,
// COM3 3E8h IRQ 4, COM4 2E8h IRQ 3; 0040:0000..0006 lists them, 0 for an absent port), each
// wired to the line backend its PC_COMn names: the modem emulator, tcp:, listen:, exec:,
// device: or none. Programs reach them only through I/O ports, the interrupt controller and
// the interrupt vectors a program installs.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/bus.h"

namespace pc {

class Machine;
namespace serial {
class Uart;
}

class SerialHw {
 public:
  // Throws std::invalid_argument for an unknown backend, std::runtime_error when one cannot
  // start (a listening port in use, an unreadable phonebook, a missing device).
  SerialHw(Machine& m, const std::array<std::string, 4>& backends);
  ~SerialHw();
  SerialHw(const SerialHw&) = delete;
  SerialHw& operator=(const SerialHw&) = delete;

  // Called by the machine at every service point: bytes due by now reach the UARTs, one at
  // a time, and the interrupt handler of each runs before the next.
  void catch_up(double now);
  // True while some line waits on a real peer (network, program, device), so idle waits must
  // pass real time even on a virtual clock.
  bool live() const;
  // When some UART or line next has something due, in clock seconds (far in the future when
  // nothing is).
  double next_event(double now) const;

  // The time one character takes on the slowest port a program holds open (DTR raised), for
  // pacing what is typed for the user (a paste); 0 when no port is open.
  double character_seconds_in_use() const;

  // For tests: the base port of COMn (0..3), 0 when absent.
  uint16_t base(int port) const;
  // The loopback port COMn (0..3) takes calls on (listen:, modem:answer=; either with port 0
  // takes a free one), 0 when it takes none.
  int listening_port(int port) const;

 private:
  void irq_changed(int port);
  void watch_lines();

  Machine& m_;
  std::array<std::unique_ptr<serial::Uart>, 4> uarts_;
  std::array<bool, 16> irq_level_{};
  std::array<int, 4> watched_{-1, -1, -1, -1};
  std::array<Bus::Mapping, 4> ports_;  // after the UARTs, so given back before they go
};

}  // namespace pc
