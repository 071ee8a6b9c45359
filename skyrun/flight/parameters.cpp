/*
 * Each function works out one new setting from the current one and keeps no state of its own. The
 * shadow functions map an index to text or to another index, while the cycle-time and horizon
 * functions hand their result to the Lod setters.
 */
#include "skyrun/flight/parameters.h"

#include <cstdio>

#include "skyrun/render/rounding.h"

namespace skyrun {
std::string shadow_time_text(int index) {
  if (index < 0 || index >= kShadowTimeCount) return "   NO";
  int hours;
  // The half-hour slots skip 12:00, so the formula splits there: index 10 gives 6 + 11 / 2 = 11
  // with the half set, "11:30", and index 11 is already "12:30".
  if (index <= 10)
    hours = 6 + (index + 1) / 2;
  else if (index == 11)
    hours = 12;
  else
    hours = 1 + (index - 12) / 2;
  bool half = (index <= 10 && index % 2 == 0) || (index >= 11 && index % 2 == 1);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d:%d0", hours, half ? 3 : 0);
  return buf;
}

int next_shadow_time(const ShadowAvailable& found, int index) {
  for (int i = index + 1; i < kShadowTimeCount; ++i)
    if (found[static_cast<size_t>(i)]) return i;
  return kNoShadow;
}

int previous_shadow_time(const ShadowAvailable& found, int index) {
  // A negative index stands for NO, so the search starts at the last slot.
  int from = index < 0 ? kShadowTimeCount - 1 : index - 1;
  for (int i = from; i >= 0; --i)
    if (found[static_cast<size_t>(i)]) return i;
  return kNoShadow;
}

void cycle_time_left(Lod& lod) {
  double t = lod.cycle_time - lod.cycle_tol;
  if (t < 0.1) t = 0.1;
  set_cycle_time(lod, round_even(t * 100) / 100.0);
}

void cycle_time_right(Lod& lod) {
  double t = lod.cycle_time + lod.cycle_tol;
  if (t > 2.0) t = 2.0;
  set_cycle_time(lod, round_even(t * 100) / 100.0);
}

void horizon_left(Lod& lod) {
  if (lod.far_axis <= 48) return;
  // The bounds are > here but >= in horizon_right, so a step can be undone: 400 goes up to 416 and
  // 416 comes back to 400.
  int step = lod.far_diag > 400 ? 16 : lod.far_diag > 200 ? 8 : 4;
  set_far_diag(lod, static_cast<int16_t>(lod.far_diag - step));
}

void horizon_right(Lod& lod) {
  if (lod.far_diag >= 800) return;
  int step = lod.far_diag >= 400 ? 16 : lod.far_diag >= 200 ? 8 : 4;
  set_far_diag(lod, static_cast<int16_t>(lod.far_diag + step));
}

bool toggle_display_type(bool machine_vga, bool vga) {
  return machine_vga ? !vga : false;
}

}  // namespace skyrun
