#include "tools/keldor/tour.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "skyrun/terrain/terrain_format.h"

namespace keldor {
namespace {

using skyrun::FlightState;
using skyrun::TourParameters;

constexpr int kFullTurn = 1440;
constexpr double kDt = 1.0 / kTourFrameRate;
// The autopilot presses a control key at most every this many frames, as a hand would.
constexpr int kKeyFrames = 2;
// The bottom of the 3-D view above the panel lies 139 rows below the centre at a focal
// length of 800: 10 degrees (40 quarter degrees) below the nose.
constexpr double kViewBelowNose = 40;

int signed_angle(int a) {
  a %= kFullTurn;
  if (a > kFullTurn / 2) a -= kFullTurn;
  if (a < -kFullTurn / 2) a += kFullTurn;
  return a;
}

double radians(double quarter_degrees) {
  return quarter_degrees * std::numbers::pi / 720.0;
}

TourParameters settings(int16_t panel) {
  TourParameters p;
  p.cycle_time = 0.5f;
  p.far_diag = 240;
  p.panel_state = panel;
  return p;
}

// The highest ground under the next `seconds` of the flight along the heading, and along the
// way to the next turning point.
int32_t ground_along(const FlightState& f, const skyrun::GroundFn& ground, double seconds,
                     double heading);
int32_t ground_ahead(const FlightState& f, const skyrun::GroundFn& ground, double seconds,
                     double towards) {
  return std::max(ground_along(f, ground, seconds, f.view.heading),
                  ground_along(f, ground, seconds, towards));
}

int32_t ground_along(const FlightState& f, const skyrun::GroundFn& ground, double seconds,
                     double heading) {
  const skyrun::ViewState& v = f.view;
  double step = std::max(8.0, f.speed / 4.0);  // world units per second at this speed
  int32_t highest = ground(v.pos_x, v.pos_y);
  for (double t = 0.5; t <= seconds; t += 0.5) {
    double d = step * t;
    int32_t x = v.pos_x + static_cast<int32_t>(d * std::cos(radians(heading)));
    int32_t y = v.pos_y + static_cast<int32_t>(d * std::sin(radians(heading)));
    x = std::clamp(x, 0, skyrun::kGridA * 16 - 17);
    y = std::clamp(y, 0, skyrun::kGridB * 16 - 17);
    highest = std::max<int32_t>(highest, ground(x, y));
  }
  return highest;
}

// The highest elevation (quarter degrees, up positive) at which ground appears straight
// ahead, out to `reach` world units; angles are seen from the aircraft, level.
double highest_ground_angle(const FlightState& f, const skyrun::GroundFn& ground, double reach) {
  const skyrun::ViewState& v = f.view;
  double best = -720;
  for (double d = 48; d <= reach; d += 32) {
    int32_t x = v.pos_x + static_cast<int32_t>(d * std::cos(radians(v.heading)));
    int32_t y = v.pos_y + static_cast<int32_t>(d * std::sin(radians(v.heading)));
    x = std::clamp(x, 0, skyrun::kGridA * 16 - 17);
    y = std::clamp(y, 0, skyrun::kGridB * 16 - 17);
    best = std::max(best, std::atan2(ground(x, y) - v.alt, d) * 720.0 / std::numbers::pi);
  }
  return best;
}

// One key towards the wanted input, as the arrow keys change it.
void press_towards(FlightState& f, int want_bank_input, int want_pitch_input) {
  if (want_bank_input > f.bank_input)
    skyrun::bank_left(f);
  else if (want_bank_input < f.bank_input)
    skyrun::bank_right(f);
  if (want_pitch_input > f.pitch_input + 1)
    skyrun::nose_down(f);
  else if (want_pitch_input < f.pitch_input - 1)
    skyrun::nose_up(f);
}

}  // namespace

TourPlan canned_tour_plan() {
  TourPlan plan;
  // From the start round to the east over the falling land of the south, then north up the
  // valley of the lake and along its water.
  plan.route = {{1540, 150}, {1700, 165}, {1720, 270}, {1770, 380},
                {1840, 460}, {1900, 580}, {1960, 690}};

  auto at = [&](double t, TourParameters p) { plan.events.push_back({t, p}); };
  at(0, settings(2));   // the view-direction rose and the flight keys
  at(14, settings(1));  // the menu of function keys
  TourParameters far = settings(1);
  far.far_diag = 320;  // a farther horizon, and a longer frame time to draw it in
  far.cycle_time = 0.6f;
  at(26, far);
  far.panel_state = 9;  // the parameters screen shows them, with the shadow time
  at(28, far);
  far.panel_state = 2;
  at(30, far);
  TourParameters shadows = far;
  shadows.shadows = true;  // paused frames show the shadows of the time of day
  at(44, shadows);
  TourParameters fill = far;
  fill.fill = true;  // paused frames fill the mesh
  at(70, fill);
  TourParameters flat = far;
  flat.stereo_on = false;  // both images on the same lines
  at(92, flat);
  at(106, far);  // stereo again
  TourParameters map = far;
  map.panel_state = 4;  // the large contour map
  at(120, map);
  TourParameters locate = far;
  locate.panel_state = 3;
  at(122, locate);
  TourParameters shift = far;
  shift.panel_state = 5;  // shift position
  at(134, shift);
  at(146, far);
  TourParameters end = far;
  end.end = true;
  at(170, end);
  return plan;
}

std::vector<uint8_t> fly_tour(const TourPlan& plan, const skyrun::GroundFn& ground,
                              TourSummary* summary) {
  TourSummary sum;
  FlightState f = skyrun::start_flight_state();
  f.view.alt = ground(f.view.pos_x, f.view.pos_y) + plan.clearance;
  f.view.pitch = 16;  // the nose a little down, for the view over the valley ahead
  f.speed = 150;
  f.target_speed = 200;
  sum.lowest_clearance = static_cast<int32_t>(plan.clearance);

  std::vector<uint8_t> bytes;
  auto put = [&bytes](const skyrun::TourRecord& r) {
    bytes.insert(bytes.end(), r.begin(), r.end());
  };
  auto state_of = [](const FlightState& s) {
    return skyrun::TourState{s.view.pos_x, s.view.pos_y, s.view.alt, s.view.heading,
                             s.view.pitch, s.view.bank,  s.speed,    s.target_speed,
                             s.bank_input, s.pitch_input};
  };

  size_t next_event = 0, next_point = 0;
  const double end_time = plan.events.empty() ? 60.0 : plan.events.back().at;
  for (int frame = 0;; ++frame) {
    const double t = frame * kDt;
    bool ending = false;
    while (next_event < plan.events.size() && plan.events[next_event].at <= t + 1e-9) {
      put(skyrun::encode_parameters(plan.events[next_event].parameters));
      ending = ending || plan.events[next_event].parameters.end;
      ++sum.parameter_records;
      ++next_event;
    }

    // Steer: towards the next turning point, banking by the heading still to turn.
    if (frame % kKeyFrames == 0) {
      int want_bank = 0;
      double towards = f.view.heading;
      if (next_point < plan.route.size()) {
        const Waypoint& w = plan.route[next_point];
        double dx = w.a * 16.0 - f.view.pos_x, dy = w.b * 16.0 - f.view.pos_y;
        if (std::hypot(dx, dy) < 16 * 24) {
          ++next_point;
        } else {
          int want_heading =
              static_cast<int>(std::lround(std::atan2(dy, dx) * 720.0 / std::numbers::pi));
          towards = want_heading;
          int error = signed_angle(want_heading - f.view.heading);
          int want_bank_angle = std::clamp(error * 2, -160, 160);
          int bank = signed_angle(f.view.bank);
          want_bank = std::clamp((want_bank_angle - bank) / 6, -16, 16);
        }
      } else {
        want_bank = std::clamp(-signed_angle(f.view.bank) / 6, -16, 16);
      }
      // Climb or descend to the clearance over the ground of the next seconds.
      const auto clearance = static_cast<int32_t>(plan.clearance);
      int32_t target_alt = ground_ahead(f, ground, plan.lookahead, towards) + clearance;
      int32_t near = ground_ahead(f, ground, 4.0, towards) + clearance * 3 / 4;
      // The nose goes no higher than the view allows: the ground ahead stays a band above
      // the bottom of the view (or lower, nose down, when the ground lies far below). Only
      // ground close ahead overrides it.
      int view_up = static_cast<int>(std::lround(highest_ground_angle(f, ground, plan.view_reach) +
                                                 kViewBelowNose - plan.ground_band));
      int most_up = f.view.alt < near ? -110 : -std::clamp(view_up, -20, 80);
      int want_pitch_angle = std::clamp((f.view.alt - target_alt) / 3, most_up, 40);
      int pitch = signed_angle(f.view.pitch);
      int want_pitch = std::clamp((want_pitch_angle - pitch) / 3, -16, 16);
      press_towards(f, want_bank, want_pitch);
    }

    if (skyrun::flight_step(f, kDt, ground)) {
      ++sum.crashes;
      skyrun::recover_from_crash(f, ground);
    }
    sum.lowest_clearance =
        std::min<int32_t>(sum.lowest_clearance, f.view.alt - ground(f.view.pos_x, f.view.pos_y));
    put(skyrun::encode_state(state_of(f)));
    ++sum.frames;
    if (ending || t > end_time + 1) {
      put(skyrun::encode_state(state_of(f), skyrun::kEndRecordType));
      break;
    }
  }
  if (summary) *summary = sum;
  return bytes;
}

}  // namespace keldor
