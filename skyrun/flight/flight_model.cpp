#include "skyrun/flight/flight_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "skyrun/render/rounding.h"

namespace skyrun {
namespace {

// Rounds exact + carry and keeps what the rounding dropped for the next frame.
int32_t carried(double exact, double& carry) {
  double v = exact + carry;
  int32_t r = round_even(v);
  carry = v - r;
  return r;
}

// An increment held within -most..most; what is cut off is not carried either.
int32_t limited(int32_t n, int32_t most, double& carry) {
  if (n > most || n < -most) carry = 0;
  return n > most ? most : n < -most ? -most : n;
}

int16_t wrap(int32_t angle) {
  angle %= kFullTurn;
  if (angle < 0) angle += kFullTurn;
  return static_cast<int16_t>(angle);
}

double radians(int32_t quarter_degrees) {
  return quarter_degrees * std::numbers::pi / 720.0;
}

}  // namespace

int16_t quarter_of(int32_t pos) {
  return static_cast<int16_t>(div_round_even(pos, 4));
}

FlightState start_flight_state() {
  FlightState f;
  f.view.pos_x = 4 * 5915;
  f.view.pos_y = 4 * 459;
  f.view.quarter_x = 5915;
  f.view.quarter_y = 459;
  f.view.heading = 360;
  return f;
}

bool flight_step(FlightState& f, double dt, const GroundFn& ground) {
  ViewState& v = f.view;
  FlightCarry& c = f.carry;

  // Turn: the bank turns the heading; the step is kept even.
  if (v.bank <= 180) {
    double exact = v.bank * dt / 6 + c.turn;
    int32_t d = round_even(exact);
    if (d & 1) d -= 1;
    c.turn = exact - d;
    v.heading = wrap(v.heading + d);
  } else {
    double exact = dt * (kFullTurn - v.bank) / 6 + c.turn;
    int32_t d = round_even(exact);
    if (d & 1) d -= 1;
    c.turn = exact - d;
    v.heading = wrap(v.heading - d);
  }

  // Bank, held within 45 degrees either way. One step turns the bank by at most 90 degrees,
  // so that a very slow frame cannot carry it round past the opposite limit.
  v.bank = wrap(v.bank + 8 * limited(carried(f.bank_input * dt, c.bank), 45, c.bank));
  if (f.bank_input > 0 && v.bank > 180 && v.bank < 720) v.bank = 180;
  if (f.bank_input <= 0 && v.bank > 720 && v.bank < 1260) v.bank = 1260;

  // Pitch: at most 45 degrees nose down and 30 nose up.
  v.pitch = wrap(v.pitch + 2 * limited(carried(f.pitch_input * dt, c.pitch), 180, c.pitch));
  if (v.pitch >= 181 && v.pitch <= 719) v.pitch = 180;
  if (v.pitch >= 720 && v.pitch <= 1319) v.pitch = 1320;

  // Speed towards the target.
  if (f.speed < f.target_speed - 2) {
    f.speed = static_cast<int16_t>(f.speed + carried(10 * dt, c.speed));
  } else if (f.speed > f.target_speed + 2) {
    f.speed = static_cast<int16_t>(f.speed - carried(5 * dt, c.speed));
  }

  // Distance flown, split into climb and ground track.
  int32_t s = carried(f.speed * dt / 4, c.distance);
  int32_t climb = carried(s * std::sin(radians(v.pitch)), c.climb);
  int32_t g = carried(s * std::cos(radians(v.pitch)), c.track);
  int32_t dx = carried(g * std::cos(radians(v.heading)), c.east);
  int32_t dy = carried(g * std::sin(radians(v.heading)), c.north);

  // The free-flight box, tested on the position before the move.
  if (v.alt > kBoxTop) v.alt = kBoxTop, climb = 0, c.climb = 0;
  if (v.pos_y < kBoxSouth) v.pos_y = kBoxSouth, dy = 0, c.north = 0;
  if (v.pos_y > kBoxNorth) v.pos_y = kBoxNorth, dy = 0, c.north = 0;
  if (v.pos_x < kBoxWest) v.pos_x = kBoxWest, dx = 0, c.east = 0;
  if (v.pos_x > kBoxEast) v.pos_x = kBoxEast, dx = 0, c.east = 0;

  v.alt -= climb;  // a positive pitch loses height
  v.pos_x += dx;
  v.pos_y += dy;
  v.quarter_x = quarter_of(v.pos_x);
  v.quarter_y = quarter_of(v.pos_y);

  return below_ground(f, ground);
}

bool below_ground(const FlightState& f, const GroundFn& ground) {
  // The terrain test uses the altitude's low 16 bits.
  int16_t alt16 = static_cast<int16_t>(f.view.alt);
  if (alt16 >= kGroundTestBelow) return false;
  return alt16 < ground(f.view.pos_x, f.view.pos_y);
}

void clamp_to_reach(ViewState& v) {
  v.pos_x = std::clamp(v.pos_x, 0, kReachEast);
  v.pos_y = std::clamp(v.pos_y, 0, kReachNorth);
  v.alt = std::clamp(v.alt, 0, kReachTop);
}

void recover_from_crash(FlightState& f, const GroundFn& ground) {
  int16_t g = ground(f.view.pos_x, f.view.pos_y);
  while (f.view.alt < g) f.view.alt += 16;
  f.view.alt += 32;
  f.view.pitch = 0;
  f.view.bank = 0;
  f.speed = 0;
  f.target_speed = 200;
  f.bank_input = 0;
  f.pitch_input = 0;
  f.carry = {};
}

namespace {
bool set_input(int16_t& input, int value) {
  if (value > 16) value = 16;
  if (value < -16) value = -16;
  if (input == value) return false;
  input = static_cast<int16_t>(value);
  return true;
}
}  // namespace

bool bank_left(FlightState& f) {
  return set_input(f.bank_input, f.bank_input + 1);
}
bool bank_right(FlightState& f) {
  return set_input(f.bank_input, f.bank_input - 1);
}
bool nose_down(FlightState& f) {
  return set_input(f.pitch_input, f.pitch_input + 2);
}
bool nose_up(FlightState& f) {
  return set_input(f.pitch_input, f.pitch_input - 2);
}
bool centre_controls(FlightState& f) {
  bool changed = f.bank_input != 0 || f.pitch_input != 0;
  f.bank_input = 0;
  f.pitch_input = 0;
  return changed;
}

}  // namespace skyrun
