#include "skyrun/render/view_state.h"

#include "skyrun/render/rounding.h"

namespace skyrun {
namespace {

int16_t wrap(int32_t a) {
  a %= kFullTurn;
  if (a < 0) a += kFullTurn;
  return static_cast<int16_t>(a);
}

// A pitch or bank as a signed angle, halved and rounded.
int32_t signed_half(int16_t a) {
  int32_t s = a > 180 ? a - kFullTurn : a;
  return div_round_even(s, 2);
}

// The diagonal views mix pitch and bank; an odd result is lowered to stay even.
int16_t even(int32_t a) {
  if (a & 1) a -= 1;
  return wrap(a);
}

}  // namespace

ViewAngles derive_view_angles(int16_t heading, int16_t pitch, int16_t bank, int16_t view_dir) {
  ViewAngles v;
  v.heading = wrap(heading - view_dir);
  int32_t p = signed_half(pitch), b = signed_half(bank);
  switch (view_dir) {
    case 180:  // key 9, ahead to the right
      v.pitch = even(p - b), v.bank = even(p + b);
      break;
    case 360:  // key 6, right
      v.pitch = wrap(-bank), v.bank = wrap(pitch);
      break;
    case 540:  // key 3, behind to the right
      v.pitch = even(-p - b), v.bank = even(p - b);
      break;
    case 720:  // key 2, behind
      v.pitch = wrap(-pitch), v.bank = wrap(-bank);
      break;
    case 900:  // key 1, behind to the left
      v.pitch = even(b - p), v.bank = even(-b - p);
      break;
    case 1080:  // key 4, left
      v.pitch = wrap(bank), v.bank = wrap(-pitch);
      break;
    case 1260:  // key 7, ahead to the left
      v.pitch = even(b + p), v.bank = even(b - p);
      break;
    default:  // key 8, ahead
      v.pitch = wrap(pitch), v.bank = wrap(bank);
      break;
  }
  return v;
}

void set_far_diag(Lod& lod, int16_t far_diag) {
  lod.far_diag = far_diag;
  lod.far_axis = static_cast<int16_t>(div_round_even(3 * far_diag, 4));
}

void set_cycle_time(Lod& lod, double seconds) {
  lod.cycle_time = seconds;
  lod.cycle_tol = seconds < 0.6 ? 0.05 : 0.1;
}

void adapt_detail(Lod& lod, double frame_seconds) {
  if (frame_seconds > lod.cycle_time + lod.cycle_tol && lod.first_double_diag > 4) {
    --lod.first_double_diag;
    if (lod.first_double_diag % 4 != 0) --lod.first_double_axis;
  } else if (frame_seconds < lod.cycle_time - lod.cycle_tol && lod.first_double_diag < 48) {
    if (lod.first_double_diag % 4 != 0) ++lod.first_double_axis;
    ++lod.first_double_diag;
  }
}

}  // namespace skyrun
