#include "tools/keldor/tour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "skyrun/flight/tour_replay.h"
#include "skyrun/terrain/memory_files.h"
#include "skyrun/terrain/terrain_cache.h"
#include "tools/keldor/terrain_gen.h"
#include "tools/keldor/terrain_writer.h"

namespace keldor {
namespace {

using namespace skyrun;

// Ridges across the free-flight area, up to 200 height steps (800 world units).
int16_t ridges(int32_t x, int32_t y) {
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
  for (size_t i = 0; i + 1 < r.parameters.size(); ++i) EXPECT_FALSE(r.parameters[i].end) << i;
  std::set<int> panels;
  bool shadows = false, fill = false, stereo_off = false, stereo_again = false;
  for (const TourParameters& p : r.parameters) {
    panels.insert(p.panel_state);
    shadows = shadows || p.shadows;
    fill = fill || (p.fill && !p.shadows);
    if (!p.stereo_on) stereo_off = true;
    if (stereo_off && p.stereo_on) stereo_again = true;
    EXPECT_GE(p.cycle_time, 0.1f);
    EXPECT_LE(p.cycle_time, 2.0f);
    EXPECT_GE(p.far_diag, 64);
    EXPECT_LE(p.far_diag, 800);
  }
  EXPECT_EQ(panels, (std::set<int>{1, 2, 3, 4, 5, 9}));
  EXPECT_TRUE(shadows);
  EXPECT_TRUE(fill);
  EXPECT_TRUE(stereo_again);

  // A few minutes at 70 frames a second, flown without a crash inside the free-flight box.
  EXPECT_EQ(sum.crashes, 0);
  EXPECT_GT(sum.lowest_clearance, 16);
  EXPECT_EQ(static_cast<int>(r.states.size()), sum.frames);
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
      int32_t step = std::abs(s.pos_x - p.pos_x) + std::abs(s.pos_y - p.pos_y);
      EXPECT_LE(step, 3) << "frame " << i;  // one frame of flight at 200 knots
      travelled += step;
    }
  }
  EXPECT_GT(travelled, 16 * 300);  // hundreds of grid steps across the area
  // The same plan gives the same file.
  EXPECT_EQ(fly_tour(canned_tour_plan(), ridges), bytes);
}

TEST(CannedTour, FliesClearOfTheKeldorTerrain) {
  TerrainSummary summary;
  Heightmap map = generate_terrain(1990, &summary);
  MemoryFiles files;
  files.put(kDetailFile, write_detail_file(map, kHighResBlocks));
  files.put(kOverviewFile, write_overview_file(map));
  TerrainCache cache;
  ASSERT_EQ(init_terrain(cache, files, kMaxSlots * 4096).fault, TerrainFault::kNone);
  TourSummary sum;
  fly_tour(
      canned_tour_plan(summary.lake_a, summary.lake_b),
      [&cache](int32_t x, int32_t y) { return ground_height(cache, x, y); }, &sum);
  EXPECT_EQ(sum.crashes, 0);
  EXPECT_GT(sum.lowest_clearance, 16);
}

}  // namespace
}  // namespace keldor
