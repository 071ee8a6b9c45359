#pragma once
// The canned tour KELDOR.TUR: a flight made with skyrun's own flight model at the display's
// cadence of 70 frames a second, steered along a scenic route over the region by an autopilot
// that works the same controls a user does, with parameter records on the way that open the
// panels and change the display settings, and that end the demonstration.
#include <cstdint>
#include <vector>

#include "skyrun/flight/flight_model.h"
#include "skyrun/flight/tour_file.h"

namespace keldor {

inline constexpr double kTourFrameRate = 70.0;
inline constexpr const char* kTourFile = "KELDOR.TUR";

// A turning point of the route, in grid samples.
struct Waypoint {
  int a, b;
};

// A parameter record due at a time of the flight (seconds from its start).
struct TourEvent {
  double at;
  skyrun::TourParameters parameters;
};

struct TourPlan {
  std::vector<Waypoint> route;
  std::vector<TourEvent> events;  // in time order; the last one carries the end flag
  double clearance = 80;          // world units kept above the highest ground ahead
  double lookahead = 16;          // seconds of flight whose ground the clearance is kept over
  // The view shows down to 10 degrees below the nose and as far as its far limit: the nose is
  // raised no higher than keeps the ground ahead (out to `view_reach` world units) at least
  // `ground_band` quarter degrees above the bottom of the view.
  double view_reach = 2880;
  double ground_band = 28;
};

// The route over the free-flight area of the Keldor terrain and the events.
TourPlan canned_tour_plan();

struct TourSummary {
  int frames = 0;
  int parameter_records = 0;
  int crashes = 0;
  int32_t lowest_clearance = 0;  // world units above the ground, lowest over the flight
};

// Flies the plan from skyrun's start position and returns the tour file's bytes: parameter
// records before the frame they belong to, a state record per frame and the end record.
std::vector<uint8_t> fly_tour(const TourPlan& plan, const skyrun::GroundFn& ground,
                              TourSummary* summary = nullptr);

}  // namespace keldor
