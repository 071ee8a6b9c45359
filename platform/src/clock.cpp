/*
 * Keeps the time of day in seconds and ticks, driven by the host's steady clock or by a virtual
 * counter that advance_virtual moves. Either way, elapsed seconds are added to a start of day
 * fixed at construction, and the sum wraps at midnight. The waiting methods loop: service the
 * machine, test whether the wait is over, then idle for no longer than is useful.
 */
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/machine.h"

namespace pc {
namespace {

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double local_time_of_day() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  double frac = duration<double>(now.time_since_epoch()).count();
  frac -= std::floor(frac);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + frac;
}

}  // namespace

uint32_t ticks_for_time_of_day(double seconds) {
  double t = std::floor(seconds * kTickHz);
  if (t < 0) t = 0;
  auto n = static_cast<uint32_t>(t);
  return n >= kTicksPerDay ? n % kTicksPerDay : n;
}

// A later count below the earlier one means midnight passed once: from kTicksPerDay - 10 to 5 is
// 15 ticks.
uint32_t ticks_between(uint32_t earlier, uint32_t later) {
  return later >= earlier ? later - earlier : later + kTicksPerDay - earlier;
}

Clock::Clock(Machine& m)
    : m_(m),
      virtual_(m.config().virtual_clock),
      start_of_day_(virtual_ ? m.config().virtual_start : local_time_of_day()),
      real_start_(steady_seconds()) {}

double Clock::now() const {
  return virtual_ ? virtual_now_ : steady_seconds() - real_start_;
}

uint32_t Clock::ticks() const {
  return ticks_for_time_of_day(std::fmod(start_of_day_ + now(), 86400.0));
}

double Clock::timer() const {
  // TIMER moves in whole ticks, as on the PC.
  return ticks() / kTickHz;
}

void Clock::advance_virtual(double seconds) {
  if (virtual_ && seconds > 0) virtual_now_ += seconds;
}

void Clock::sleep(double seconds) {
  // Zero or a negative duration waits for a key alone, with an end too far off to reach.
  double end = now() + (seconds > 0 ? seconds : 1e18);
  for (;;) {
    m_.service();
    if (m_.keyboard().key_waiting()) return;
    double left = end - now();
    if (left <= 0) return;
    // Steps of 10 ms, longer while nothing else is due sooner.
    double step = virtual_ ? m_.virtual_rest(left, 0.01) : std::max(0.01, m_.idle_rest());
    m_.idle(std::min(left, step));
  }
}

// Unlike sleep, a waiting key does not end this, and the machine is serviced once even when ms is
// 0.
void Clock::delay_ms(int ms) {
  double end = now() + ms / 1000.0;
  for (;;) {
    m_.service();
    double left = end - now();
    if (left <= 0) return;
    double step = virtual_ ? m_.virtual_rest(left, 0.001) : m_.idle_rest();
    m_.idle(std::min(left, step));
  }
}

void Clock::wait_ticks(int n) {
  // Counts changes seen, not time elapsed: a jump of several ticks takes one off n, and the first
  // change may come almost at once.
  uint32_t last = ticks();
  while (n > 0) {
    m_.service();
    uint32_t t = ticks();
    if (t != last) {
      last = t;
      --n;
      continue;
    }
    // Rest until the count changes, or sooner when something is due.
    double tod = std::fmod(start_of_day_ + now(), 86400.0);
    // At 100.25 ticks into the day the next change is tick 101, so this is 0.75 / kTickHz seconds.
    double to_tick = (std::floor(tod * kTickHz) + 1) / kTickHz - tod;
    if (virtual_) {
      // A hair past the change, so that rounding cannot leave the count just short of it.
      m_.idle(m_.virtual_rest(to_tick + 1e-9, 0.001));
      continue;
    }
    m_.idle(std::clamp(std::min(to_tick, m_.idle_rest()), 0.001, 0.25));
  }
}

}  // namespace pc
