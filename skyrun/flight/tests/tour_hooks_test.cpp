#include "skyrun/flight/tour_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/machine.h"
#include "skyrun/flight/main_loop.h"
#include "terrain_files.h"

namespace skyrun {
namespace {

TourBytes tour_of(std::initializer_list<TourRecord> records) {
  std::vector<uint8_t> bytes;
  for (const TourRecord& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return TourBytes(std::move(bytes));
}

struct Replay {
  pc::Machine m{pc::Config::quiet()};
  Skyrun s{m};
  TourSession t;
  MemoryFiles terrain;
  void play(TourBytes tour) {
    t.replay_file = std::make_unique<TourBytes>(std::move(tour));
    t.replay_next = 1;
    s.run.replaying = true;
    s.run.panel_on = false;  // nothing drawn: the values alone
  }
  // The stereo screen and a terrain, for replays that draw frames.
  void open_screen_and_terrain() {
    terrain.put(kDetailFile, testing::make_detail({}));
    terrain.put(kOverviewFile, testing::make_overview());
    ASSERT_EQ(init_terrain(s.cache, terrain, 16 * kBlockBytes).fault, TerrainFault::kNone);
    open_stereo_screen(m.video(), s.sv.draw, true);
    s.tour.replay_step = [this](Skyrun& sr) { replay_step(sr, t); };
  }
};

// Whatever numbers a file holds, the replayed aircraft stays where a flight can be, and the
// frame drawn from there is an ordinary one.
TEST(TourReplayStep, AReplayedStateIsHeldToWhatAFlightCanReach) {
  constexpr int32_t kLow = INT32_MIN, kHigh = INT32_MAX;
  struct Case {
    int32_t x, y, alt;
    int32_t want_x, want_y, want_alt;
  };
  const Case cases[] = {
      {kLow, kLow, kLow, 0, 0, 0},
      {kHigh, kHigh, kHigh, kReachEast, kReachNorth, kReachTop},
      {kLow, 4000, kHigh, 0, 4000, kReachTop},
      {23000, kHigh, 700, 23000, kReachNorth, 700},
  };
  for (const Case& c : cases) {
    Replay r;
    r.open_screen_and_terrain();
    TourState st{c.x, c.y, c.alt, 360, 0, 0, 200, 200, 0, 0};
    r.play(tour_of({encode_state(st), encode_state(st, kEndRecordType)}));
    replay_step(r.s, r.t);
    const ViewState& v = r.s.flight.view;
    EXPECT_EQ(v.pos_x, c.want_x);
    EXPECT_EQ(v.pos_y, c.want_y);
    EXPECT_EQ(v.alt, c.want_alt);
    EXPECT_EQ(v.quarter_x, quarter_of(c.want_x));
    draw_stereo_view(r.m.video().vga(), r.s.cache, r.s.sv, v, FrameRequest{});
  }
}

// A replayed flight into the ground crashes as a flown one does: the crash picture, then the
// aircraft level and stopped above the ground until the next record.
TEST(TourReplayStep, AReplayBelowTheGroundCrashes) {
  Replay r;
  r.open_screen_and_terrain();
  const int32_t x = 23000, y = 4000;
  TourState st{x, y, r.s.ground(x, y) - 40, 360, 20, 0, 200, 200, 0, 4};
  r.play(tour_of({encode_state(st), encode_state(st), encode_state(st, kEndRecordType)}));
  double start = r.m.clock().now();
  flight_step(r.s);
  EXPECT_GE(r.m.clock().now() - start, 4.0);  // the crash picture stays 4 seconds
  EXPECT_GE(r.s.flight.view.alt, r.s.ground(x, y) + 32);
  EXPECT_EQ(r.s.flight.speed, 0);
  EXPECT_EQ(r.s.flight.view.pitch, 0);
  EXPECT_TRUE(r.s.run.replaying);  // the tour goes on with its next record
}

TEST(TourReplayStep, ParameterRecordsInARowAllTakeEffectInOneFrame) {
  TourParameters first;
  first.cycle_time = 0.45f;
  first.far_diag = 400;
  first.stereo_on = false;
  first.panel_state = 9;
  TourParameters second = first;
  // The two parameter records differ only in fill and panel_state, so these two values show that
  // the later record wins.
  second.fill = true;
  second.panel_state = 4;
  TourState st{23000, 4000, 700, 90, 1400, 1300, 180, 190, -3, 6};
  Replay r;
  r.play(tour_of({encode_parameters(first), encode_parameters(second), encode_state(st),
                  encode_state(st, kEndRecordType)}));
  replay_step(r.s, r.t);
  // Compared with the float, not with 0.45: the record stores a single, and widening it to double
  // does not give the double 0.45.
  EXPECT_DOUBLE_EQ(r.s.sv.lod.cycle_time, 0.45f);
  EXPECT_DOUBLE_EQ(r.s.sv.lod.cycle_tol, 0.05);
  EXPECT_EQ(r.s.sv.lod.far_diag, 400);
  EXPECT_EQ(r.s.sv.lod.far_axis, 300);
  EXPECT_FALSE(r.s.sv.draw.stereo_on);
  EXPECT_TRUE(r.s.fill_mode);
  EXPECT_EQ(r.s.panel.left_request, 4);  // the last of the run
  EXPECT_EQ(r.s.panel.right_request, 4);
  EXPECT_TRUE(r.s.run.panel_redraw_request);
  EXPECT_FALSE(r.s.run.end_request);
  // The state of the same frame, inputs as stored while the panel is off.
  EXPECT_EQ(tour_state_of(r.s.flight), st);
  // The view is brought up to date along with the position: 23000 / 4 = 5750.
  EXPECT_EQ(r.s.flight.view.quarter_x, 5750);
  EXPECT_TRUE(r.s.run.replaying);

  replay_step(r.s, r.t);  // the end record: the demonstration ends, nothing else moves
  EXPECT_FALSE(r.s.run.replaying);
  EXPECT_TRUE(r.s.run.end_request);
  EXPECT_EQ(tour_state_of(r.s.flight), st);
}

TEST(TourReplayStep, AShownPanelStateIsNotRedrawnAndAnEndFlagEnds) {
  Replay r;
  TourParameters same;
  same.panel_state = 2;  // what the panels show at the start
  // The end flag of a parameter record acts in the frame that reads it, without any end record.
  same.end = true;
  r.play(tour_of({encode_parameters(same), encode_state({})}));
  replay_step(r.s, r.t);
  EXPECT_FALSE(r.s.run.panel_redraw_request);
  EXPECT_TRUE(r.s.run.end_request);
}

TEST(TourReplayStep, AFileWithoutEndRecordStopsTheReplayOnly) {
  Replay r;
  TourState st{23000, 4000, 700, 90, 0, 0, 100, 200, 0, 0};
  r.play(tour_of({encode_state(st)}));
  replay_step(r.s, r.t);
  EXPECT_TRUE(r.s.run.replaying);
  // The only record was used up by the first step. This one finds nothing to read and must leave
  // the flight where it was.
  replay_step(r.s, r.t);
  EXPECT_FALSE(r.s.run.replaying);
  EXPECT_FALSE(r.s.run.end_request);  // the flight goes on under the user's control
  EXPECT_EQ(tour_state_of(r.s.flight), st);
}

TEST(TourRecording, ARecordingStillRunningAtTheEndIsClosed) {
  pc::Machine m{pc::Config::quiet()};
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tour_hooks_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  m.files().set_directory(dir);
  {
    // The inner block ends the session while its recorder is still running; stop is never called
    // here.
    TourSession t;
    std::string message;
    t.record_file = create_tour(m.files(), "OPEN.TUR", &message);
    ASSERT_TRUE(t.record_file) << message;
    // The recorder writes through the sink owned by record_file, so that sink has to be alive
    // until the recording is closed.
    t.recorder = std::make_unique<TourRecorder>(*t.record_file);
    t.recorder->record_step({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  }
  std::string message;
  auto tour = open_tour(m.files(), "OPEN.TUR", &message);
  ASSERT_TRUE(tour) << message;
  ASSERT_EQ(tour->count(), 2);
  // Record 1 is the state; record 2 was added at closing and repeats the last state under the end
  // type.
  EXPECT_EQ(record_type(tour->read(2)), kEndRecordType);
  EXPECT_EQ(decode_state(tour->read(2)), (TourState{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace skyrun
