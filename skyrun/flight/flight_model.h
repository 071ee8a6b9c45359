#pragma once
// The flight model: control inputs and the frame time turn into heading, attitude, speed and
// position, inside the free-flight box, with the crash when the aircraft meets the ground.
// Pure arithmetic on the flight state; the frame loop supplies the ground.
#include <cstdint>
#include <functional>

#include "skyrun/render/view_state.h"

namespace skyrun {

// Where an increment per frame is rounded, the fraction the rounding dropped is carried into
// the next frame, so that many short frames add up to what one long frame does. With every
// carry at zero a step is exactly the plain rounded step.
struct FlightCarry {
  double turn = 0, bank = 0, pitch = 0, speed = 0;
  double distance = 0, climb = 0, track = 0, east = 0, north = 0;
};

// `flight_state`: the aircraft (position and attitude live in the view record the walk reads).
struct FlightState {
  ViewState view;
  int16_t speed = 0;           // knots on the panel
  int16_t target_speed = 200;  // the speed the aircraft accelerates or slows to
  int16_t bank_input = 0;      // -16..16: left arrow +1, right arrow -1
  int16_t pitch_input = 0;     // -16..16: up arrow +2, down arrow -2
  double frame_time = 0;       // seconds of the last frame that was not paused
  FlightCarry carry;
};

// Start of the free flight: quarter position (5915, 459) looking north, level and stopped.
// The altitude is set from the ground once the terrain is open.
FlightState start_flight_state();

// The free-flight box, world units.
inline constexpr int32_t kBoxTop = 2000;
inline constexpr int32_t kBoxSouth = 1836, kBoxNorth = 12288;
inline constexpr int32_t kBoxWest = 22528, kBoxEast = 32768;
// No terrain reaches this altitude: above it no ground test is done.
inline constexpr int32_t kGroundTestBelow = 1024;

// Terrain height under a position, world units.
using GroundFn = std::function<int16_t(int32_t pos_x, int32_t pos_y)>;

// Turn, bank, pitch, speed and move for dt seconds, then the ground test. Returns true when
// the aircraft has come below the ground (the caller shows the crash and calls
// recover_from_crash).
bool flight_step(FlightState& f, double dt, const GroundFn& ground);

// The ground test of a step: only below kGroundTestBelow (the altitude's low 16 bits), true
// when the aircraft is below the ground. Applies to replayed steps too.
bool below_ground(const FlightState& f, const GroundFn& ground);

// What a flight can reach: positions on the region's grid, altitudes from the ground's
// lowest level up to what the altimeter shows (99,993 feet). A replayed state is held to it.
inline constexpr int32_t kReachEast = 16 * 2815, kReachNorth = 16 * 1791;
inline constexpr int32_t kReachTop = 15679;
void clamp_to_reach(ViewState& v);

// After a crash: climbs in steps of 16 until not below the ground, then 32 more; level,
// stopped, target speed 200 and the controls centred.
void recover_from_crash(FlightState& f, const GroundFn& ground);

// The control keys. Each returns true when the input changed (its panel marker moves).
bool bank_left(FlightState& f);
bool bank_right(FlightState& f);
bool nose_down(FlightState& f);  // up arrow
bool nose_up(FlightState& f);    // down arrow
bool centre_controls(FlightState& f);

// pos / 4 rounded, halves to even: the position in quarter grid steps.
int16_t quarter_of(int32_t pos);

}  // namespace skyrun
