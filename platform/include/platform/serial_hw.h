#pragma once
// Four 8250/16450 UARTs at the BIOS base addresses, each wired to a line backend.
// (Skeleton: the serial unit fills this in.)
#include <array>
#include <string>

namespace pc {

class Machine;

class SerialHw {
 public:
  SerialHw(Machine& m, const std::array<std::string, 4>& backends);
  ~SerialHw();
  // Called by the machine at every service point: bytes due by now reach the UARTs.
  void catch_up();
  // True while some line talks to a real peer (network, program, device).
  bool live() const { return false; }

 private:
  Machine& m_;
};

}  // namespace pc
