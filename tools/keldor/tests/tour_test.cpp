#include "tools/keldor/tour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/machine.h"
#include "skyrun/flight/tour_hooks.h"
#include "skyrun/flight/tour_replay.h"
#include "skyrun/render/view_coverage.h"
#include "skyrun/terrain/memory_files.h"
#include "skyrun/terrain/terrain_cache.h"
#include "tools/keldor/terrain_gen.h"
#include "tools/keldor/terrain_writer.h"

namespace keldor {
namespace {

using namespace skyrun;

// Ridges across the free-flight area, up to 200 height steps (800 world units).
int16_t ridges(int32_t x, int32_t y) {
  // World units become samples at 16 to 1, as doubles so that the ground does not move in steps
  // between samples. The height runs from 0 to 200 steps and is multiplied by 4 into world units.
  double a = x / 16.0, b = y / 16.0;
  double h = 100 + 100 * std::sin(a / 40.0) * std::cos(b / 55.0);
  return static_cast<int16_t>(4 * std::lround(h));
}

struct Replayed {
  std::vector<TourParameters> parameters;
  std::vector<TourState> states;
  int frames_with_parameters = 0;
  bool end_record = false;
};

// Collects parameters and states until the tour ends. Records count from 1, and next_replay_frame
// moves next forward. An end record and running out of records both stop the loop, but only the
// first sets end_record, so a tour that is merely cut off can be told apart. Nothing from the
// stopping frame is kept.
Replayed replay(const std::vector<uint8_t>& bytes) {
  TourBytes tour(bytes);
  Replayed r;
  int64_t next = 1;
  for (;;) {
    ReplayFrame f = next_replay_frame(tour, next);
    if (f.end) r.end_record = true;
    if (f.end || f.exhausted) break;
    if (!f.parameters.empty()) ++r.frames_with_parameters;
    r.parameters.insert(r.parameters.end(), f.parameters.begin(), f.parameters.end());
    if (f.state) r.states.push_back(*f.state);
  }
  return r;
}

TEST(CannedTour, ShowsThePanelsAndSettingsAndEnds) {
  TourSummary sum;
  std::vector<uint8_t> bytes = fly_tour(canned_tour_plan(), ridges, &sum);
  TourBytes tour(bytes);
  ASSERT_EQ(check_tour(bytes.size(), tour), "");
  EXPECT_EQ(record_type(tour.read(1)), kParameterRecordType);
  EXPECT_EQ(record_type(tour.read(tour.count())), kEndRecordType);

  Replayed r = replay(bytes);
  EXPECT_TRUE(r.end_record);
  ASSERT_FALSE(r.parameters.empty());
  EXPECT_TRUE(r.parameters.back().end);
  // The end flag belongs to the last parameter set; an earlier one would announce the end too
  // soon.
  for (size_t i = 0; i + 1 < r.parameters.size(); ++i) EXPECT_FALSE(r.parameters[i].end) << i;
  std::set<int> panels;
  bool shadows = false, fill = false, stereo_off = false, stereo_again = false;
  for (const TourParameters& p : r.parameters) {
    panels.insert(p.panel_state);
    shadows = shadows || p.shadows;
    // Fill counts only without shadows, so the tour has to show it as a setting of its own.
    fill = fill || (p.fill && !p.shadows);
    if (!p.stereo_on) stereo_off = true;
    // stereo_off was set by an earlier parameter set, so this asks for stereo to be switched off
    // and then back on.
    if (stereo_off && p.stereo_on) stereo_again = true;
    EXPECT_GE(p.cycle_time, 0.1f);
    EXPECT_LE(p.cycle_time, 2.0f);
    EXPECT_GE(p.far_diag, 64);
    EXPECT_LE(p.far_diag, 800);
  }
  // Comparing whole sets demands that all six panel states appear and that no other does.
  EXPECT_EQ(panels, (std::set<int>{1, 2, 3, 4, 5, 9}));
  EXPECT_TRUE(shadows);
  EXPECT_TRUE(fill);
  EXPECT_TRUE(stereo_again);

  // A few minutes at 70 frames a second, flown without a crash inside the free-flight box.
  EXPECT_EQ(sum.crashes, 0);
  EXPECT_GT(sum.lowest_clearance, 16);
  EXPECT_EQ(static_cast<int>(r.states.size()), sum.frames);
  // At 70 frames a second the limits of 150 and 240 seconds stand for 10500 and 16800 states.
  EXPECT_GE(r.states.size() / kTourFrameRate, 150.0);
  EXPECT_LE(r.states.size() / kTourFrameRate, 240.0);
  int32_t travelled = 0;
  for (size_t i = 0; i < r.states.size(); ++i) {
    const TourState& s = r.states[i];
    EXPECT_GE(s.pos_x, kBoxWest);
    EXPECT_LE(s.pos_x, kBoxEast);
    EXPECT_GE(s.pos_y, kBoxSouth);
    EXPECT_LE(s.pos_y, kBoxNorth);
    EXPECT_GE(s.bank_input, -16);
    EXPECT_LE(s.bank_input, 16);
    if (i > 0) {
      const TourState& p = r.states[i - 1];
      // The sum of both axis distances is never shorter than the straight line, so the limit also
      // holds for diagonal flight.
      int32_t step = std::abs(s.pos_x - p.pos_x) + std::abs(s.pos_y - p.pos_y);
      EXPECT_LE(step, 3) << "frame " << i;  // one frame of flight at 200 knots
      travelled += step;
    }
  }
  EXPECT_GT(travelled, 16 * 300);  // hundreds of grid steps across the area
  // The same plan gives the same file.
  EXPECT_EQ(fly_tour(canned_tour_plan(), ridges), bytes);
}

// The Keldor terrain of the build (seed 1990), made once for the tests below.
class KeldorTerrain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Heightmap map = generate_terrain(1990);
    files_ = new MemoryFiles;
    files_->put(kDetailFile, write_detail_file(map, kHighResBlocks));
    files_->put(kOverviewFile, write_overview_file(map));
    cache_ = new TerrainCache;
    ASSERT_EQ(init_terrain(*cache_, *files_, kMaxSlots * 4096).fault, TerrainFault::kNone);
  }
  static void TearDownTestSuite() {
    delete cache_;
    delete files_;
  }
  static int16_t ground(int32_t x, int32_t y) { return ground_height(*cache_, x, y); }

  // The flying view from `s` as a machine of today draws it: the doubling rows at their upper
  // limits, the panel shown.
  ViewCoverage coverage(const TourState& s, int16_t far_diag) {
    sv_.lod.first_double_diag = 48;
    sv_.lod.first_double_axis = 36;
    set_far_diag(sv_.lod, far_diag);
    ViewState v;
    v.pos_x = s.pos_x, v.pos_y = s.pos_y, v.alt = s.alt;
    v.quarter_x = quarter_of(s.pos_x), v.quarter_y = quarter_of(s.pos_y);
    v.heading = s.heading, v.pitch = s.pitch, v.bank = s.bank;
    return flying_view_coverage(m_.video(), *cache_, sv_, v);
  }

  static MemoryFiles* files_;
  static TerrainCache* cache_;
  pc::Machine m_{pc::Config::quiet()};
  StereoView sv_;
};
MemoryFiles* KeldorTerrain::files_ = nullptr;
TerrainCache* KeldorTerrain::cache_ = nullptr;

// Once a second of tour time the ground fills a good part of the view, and the tour never
// comes near the ground.
TEST_F(KeldorTerrain, TheCannedTourShowsTheGroundEverySecond) {
  TourSummary sum;
  TourBytes tour(fly_tour(canned_tour_plan(), ground, &sum));
  EXPECT_EQ(sum.crashes, 0);
  EXPECT_GT(sum.lowest_clearance, 16);
  int64_t next = 1;
  int frame = 0, seconds = 0;
  int16_t far_diag = 240;
  double total = 0;
  for (;;) {
    ReplayFrame f = next_replay_frame(tour, next);
    if (f.end || f.exhausted) break;
    for (const TourParameters& p : f.parameters) far_diag = p.far_diag;
    if (!f.state || frame++ % 70 != 0) continue;
    ViewCoverage c = coverage(*f.state, far_diag);
    EXPECT_GE(c.share, 0.2) << "second " << seconds;
    total += c.share;
    ++seconds;
  }
  EXPECT_GE(seconds, 150);
  EXPECT_GE(total / seconds, 0.4);
}

// A first free flight with no key pressed: from one unit over the ground, level, it flies on
// over falling ground with the terrain in view.
TEST_F(KeldorTerrain, TheFreeFlightStartsOverOpenGround) {
  FlightState f = start_flight_state();
  f.view.alt = ground(f.view.pos_x, f.view.pos_y) + 1;
  for (int frame = 0; frame <= 30 * 70; ++frame) {
    if (frame % 70 == 0) {
      ViewCoverage c = coverage(tour_state_of(f), 240);
      EXPECT_GE(c.share, 0.2) << "second " << frame / 70;
    }
    ASSERT_FALSE(flight_step(f, 1.0 / 70, ground)) << "crashed after " << frame / 70.0 << " s";
  }
}

}  // namespace
}  // namespace keldor
