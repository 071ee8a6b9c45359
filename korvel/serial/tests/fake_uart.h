#pragma once
// A small 16450 on the bus for driver tests: registers, divisor latch, received bytes that
// raise the interrupt line, transmitted bytes recorded, modem lines set by the test.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/machine.h"

namespace korvel::testing {

struct FakeUart {
  pc::Machine& m;
  uint16_t base;
  int irq;
  uint8_t dll = 0, dlm = 0, ier = 0, lcr = 0, mcr = 0, scratch = 0;
  uint8_t msr = 0x30;  // CTS and DSR on
  bool transmitter_ready = true;
  int transmit_room = -1;  // characters taken before the transmitter stops; -1 no limit
  bool overrun = false;    // shown once in the line status, as the chip does
  std::deque<uint8_t> rx;
  std::string tx;
  // Runs after each read of the modem status register, so a test can change a modem line
  // at an exact moment (between two readings).
  std::function<void()> after_msr_read;
  pc::Bus::Mapping ports;

  FakeUart(pc::Machine& machine, uint16_t b, int i, int bios_slot) : m(machine), base(b), irq(i) {
    m.bus().pokew(0x40, uint16_t(bios_slot * 2), base);
    ports = m.bus().map_ports(
        base, uint16_t(base + 7), [this](uint16_t p) { return in(uint16_t(p - base)); },
        [this](uint16_t p, uint8_t v) { out(uint16_t(p - base), v); });
  }
  bool dlab() const { return lcr & 0x80; }
  void update_irq() { m.bus().set_irq(irq, !rx.empty() && (ier & 1) && (mcr & 0x08)); }
  void arrive(std::string_view bytes) {
    for (char c : bytes) rx.push_back(uint8_t(c));
    update_irq();
    m.service();
  }
  uint8_t in(uint16_t r) {
    switch (r) {
      case 0: {
        if (dlab()) return dll;
        if (rx.empty()) return 0;
        uint8_t b = rx.front();
        rx.pop_front();
        update_irq();
        return b;
      }
      case 1:
        return dlab() ? dlm : ier;
      case 2:
        return (!rx.empty() && (ier & 1)) ? 0x04 : 0x01;
      case 3:
        return lcr;
      case 4:
        return mcr;
      case 5: {
        uint8_t v = uint8_t((rx.empty() ? 0 : 0x01) | (overrun ? 0x02 : 0) |
                            (transmitter_ready && transmit_room != 0 ? 0x60 : 0));
        overrun = false;
        return v;
      }
      case 6: {
        uint8_t v = msr;
        if (after_msr_read) after_msr_read();
        return v;
      }
      default:
        return scratch;
    }
  }
  void out(uint16_t r, uint8_t v) {
    switch (r) {
      case 0:
        if (dlab())
          dll = v;
        else {
          tx.push_back(char(v));
          if (transmit_room > 0) --transmit_room;
        }
        break;
      case 1:
        if (dlab())
          dlm = v;
        else
          ier = v;
        update_irq();
        break;
      case 3:
        lcr = v;
        break;
      case 4:
        mcr = v;
        update_irq();
        break;
      case 7:
        scratch = v;
        break;
      default:
        break;
    }
  }
};

}  // namespace korvel::testing
