#pragma once
// BIOS clock: tick counter at 18.2 Hz since midnight, TIMER seconds, sleep and delays.
#include <cstdint>

namespace pc {

class Machine;

constexpr uint32_t kTicksPerDay = 0x1800B0;  // 1,573,040 ticks, then the count restarts at 0
constexpr double kTickHz = 1193180.0 / 65536.0;

// Tick count for a time of day in seconds (0 <= s < 86400).
uint32_t ticks_for_time_of_day(double seconds);
// Ticks from `earlier` to `later`, counting a wrap at midnight once.
uint32_t ticks_between(uint32_t earlier, uint32_t later);

class Clock {
 public:
  explicit Clock(Machine& m);
  // Seconds since the run started; real or virtual (PC_CLOCK).
  double now() const;
  // BIOS tick counter (0040:006C), 0 .. kTicksPerDay-1.
  uint32_t ticks() const;
  // Seconds since midnight as a real, like BASIC's TIMER.
  double timer() const;
  // Sleeps for `seconds`, ended early by a key press (the key stays in the buffer).
  // Zero or less waits for a key.
  void sleep(double seconds);
  // Waits `ms` milliseconds, servicing the machine meanwhile.
  void delay_ms(int ms);
  // Waits until the tick counter has changed `n` times.
  void wait_ticks(int n);

  // Used by the machine: advance a virtual clock.
  void advance_virtual(double seconds);
  bool is_virtual() const { return virtual_; }

 private:
  Machine& m_;
  bool virtual_;
  double start_of_day_;  // time of day at now() == 0
  double virtual_now_ = 0;
  double real_start_;
};

}  // namespace pc
