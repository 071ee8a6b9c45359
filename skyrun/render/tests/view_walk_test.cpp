// The sector walk: rows, step doubling and start alignment against hand-worked walks, the
// mesh it hands on, the keyboard poll and the early show of a paused frame.
#include "skyrun/render/view_walk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "render_fixture.h"

namespace skyrun {
namespace {

using Sample = std::pair<int, int>;

// Records every sample and every edge; edges are mapped back to the samples at their ends
// (looking straight down, every sample has a screen point of its own).
struct Recorder : ViewSink {
  std::vector<Sample> samples;
  std::map<std::pair<int, int>, Sample> at;  // (row, column A) -> sample
  std::vector<std::pair<ScreenPoint, ScreenPoint>> edges;
  bool wants_samples() const override { return true; }
  void sample(int16_t a, int16_t b, int16_t, const ScreenPoint& p) override {
    samples.push_back({a, b});
    at[{p.row, p.col_a}] = {a, b};
  }
  void edge(const ScreenPoint& p, const ScreenPoint& q, bool) override { edges.push_back({p, q}); }
  // The edges between two samples, as grid steps (|dA| + |dB|) with their other sample.
  std::vector<std::pair<Sample, Sample>> mesh() const {
    std::vector<std::pair<Sample, Sample>> out;
    for (const auto& [p, q] : edges) {
      auto i = at.find({p.row, p.col_a}), j = at.find({q.row, q.col_a});
      if (i != at.end() && j != at.end()) out.push_back({i->second, j->second});
    }
    return out;
  }
};

class ViewWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::make_terrain(files_, cache_, [](int, int) { return uint8_t{0}; });
  }
  // The viewer high above flat ground at cell (a0, b0), looking straight down.
  WalkStats walk(int a0, int b0, int16_t heading, Recorder& rec) {
    ViewState v;
    v.quarter_x = int16_t(4 * a0 + 1), v.quarter_y = int16_t(4 * b0 + 1);
    v.pos_x = 4 * v.quarter_x, v.pos_y = 4 * v.quarter_y;
    v.alt = 2000;
    v.heading = heading;
    v.pitch = 360;
    set_view_angles(setup_, derive_view_angles(v), false);
    return draw_view(cache_, v, setup_, lod_, parallax_, rows_, frame_, rec);
  }

  MemoryFiles files_;
  TerrainCache cache_;
  ProjectionSetup setup_;
  Lod lod_;
  ParallaxTable parallax_ = make_parallax_table();
  RowPoints rows_;
  ViewFrame frame_;
};

TEST_F(ViewWalkTest, AxisWalkDoublesOnTheCoarseGrid) {
  // East from cell (101, 51), doubling first at row 2, three columns each side, out to row 12.
  // Row 2 lies at A 103, odd: the step stays and the doubling moves to row 3. Row 3 (A 104)
  // doubles; its centre B 51 is odd, so the start offset moves to 1. Row 7 (A 108, B 52)
  // doubles again, to 4.
  lod_.first_double_axis = 2;
  lod_.walk_limit = 3;
  frame_.limits = {12, 12};
  Recorder rec;
  WalkStats stats = walk(101, 51, 0, rec);

  std::vector<Sample> want;
  for (int a = 101; a <= 104; ++a) {
    for (int b : {51, 52, 53, 54, 50, 49, 48}) want.push_back({a, b});
  }
  for (int a : {106, 108}) {
    for (int b : {52, 54, 50, 48}) want.push_back({a, b});
  }
  want.push_back({112, 52});
  want.push_back({112, 48});
  EXPECT_EQ(rec.samples, want);
  EXPECT_EQ(stats.rows, 7);
  EXPECT_EQ(stats.last_row, 11);

  // Every edge between two samples is a grid edge as long as the step of the farther row:
  // the mesh stays connected across the doublings.
  auto mesh = rec.mesh();
  EXPECT_EQ(mesh.size(), 62u);
  for (const auto& [p, q] : mesh) {
    int da = std::abs(p.first - q.first), db = std::abs(p.second - q.second);
    int far_a = std::max(p.first, q.first);
    int step = far_a <= 104 ? 1 : far_a <= 108 ? 2 : 4;
    EXPECT_TRUE((da == step && db == 0) || (da == 0 && db == step))
        << p.first << "," << p.second << " - " << q.first << "," << q.second;
  }
  // The first row also joins the points a frame starts with, which lie below the screen.
  EXPECT_EQ(stats.edges, 69);

  // The offsets of the last sample (112, 48) stay behind for the error screen, in world units
  // (a near row), with the depth index the projection gave them.
  const int16_t dx = 16 * 112 - 4 * (4 * 101 + 1), dy = 16 * 48 - 4 * (4 * 51 + 1), dz = -2000;
  EXPECT_EQ(rows_.last_dx, dx);
  EXPECT_EQ(rows_.last_dy, dy);
  EXPECT_EQ(rows_.last_dz, dz);
  EXPECT_EQ(rows_.last_depth, project_sample(setup_, dx, dy, dz, false).depth);
  EXPECT_GT(rows_.last_depth, 0);
}

TEST_F(ViewWalkTest, DiagonalWalkAlignsItsStartBeforeDoubling) {
  // North-east from cell (100, 51), doubling first at row 2. Row by row, the start sample and
  // what the test at the doubling row makes of it:
  //   r0 (102,49)  r1 (103,49)  r2 (103,50) A off: phase 2   r3 (103,51) both off: phase 3
  //   r4 (103,52)  r5 (104,52) both even: step 2   r7 (106,52)   r9 (106,54) both off mod 4
  lod_.first_double_diag = 2;
  frame_.limits = {10, 10};
  Recorder rec;
  WalkStats stats = walk(100, 51, 180, rec);

  std::map<int, std::vector<Sample>> by_row;  // row = dA + dB from the cell
  for (const Sample& s : rec.samples) by_row[s.first - 100 + s.second - 51].push_back(s);
  std::vector<Sample> starts;
  for (const auto& [row, samples] : by_row) starts.push_back(samples.front());
  std::vector<Sample> want = {{102, 49}, {103, 49}, {103, 50}, {103, 51},
                              {103, 52}, {104, 52}, {106, 52}, {106, 54}};
  EXPECT_EQ(starts, want);
  EXPECT_EQ(stats.rows, 8);
  EXPECT_TRUE(stats.diagonal);

  // Within a row the samples are one step apart along the row; after the doubling they lie on
  // the even grid, and every edge is a grid edge of the row's step.
  for (int row : {7, 9}) {
    for (const Sample& s : by_row[row]) {
      ASSERT_EQ(s.first % 2, 0) << row;
      ASSERT_EQ(s.second % 2, 0) << row;
    }
  }
  for (const auto& [p, q] : rec.mesh()) {
    int da = std::abs(p.first - q.first), db = std::abs(p.second - q.second);
    int row = std::max(p.first + p.second, q.first + q.second) - 151;
    int step = row <= 5 ? 1 : 2;
    EXPECT_TRUE((da == step && db == 0) || (da == 0 && db == step))
        << p.first << "," << p.second << " - " << q.first << "," << q.second;
  }
}

TEST_F(ViewWalkTest, EveryFourthRowPollsTheKeysWhichCanEndTheWalk) {
  lod_.first_double_axis = 2;
  lod_.walk_limit = 3;
  frame_.limits = {40, 40};
  std::vector<int> polled;
  frame_.poll_keys = [&](WalkLimits& limits, int16_t row) {
    polled.push_back(row);
    // The space bar during a paused frame: both limits become the current row.
    if (polled.size() == 2) limits = {row, row};
  };
  Recorder rec;
  WalkStats stats = walk(101, 51, 0, rec);
  // Rows 0 1 2 3 | 5 7 11 15: the fourth and the eighth row walked.
  EXPECT_EQ(polled, (std::vector<int>{3, 15}));
  EXPECT_EQ(stats.rows, 8);
  EXPECT_EQ(stats.last_row, 15);
}

TEST_F(ViewWalkTest, PausedFrameReportsOnceWhenItPassesTheFlyingLimit) {
  lod_.paused_double_axis = 2;
  lod_.far_axis = 4;
  lod_.walk_limit = 3;
  frame_.paused = true;
  frame_.limits = {40, 40};
  Recorder rec;
  int calls = 0;
  size_t samples_then = 0;
  frame_.passed_flying_limit = [&] { ++calls, samples_then = rec.samples.size(); };
  walk(101, 51, 0, rec);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(samples_then, 28u);  // rows 0 to 3 were walked, row 5 not yet

  // A flying frame never reports.
  frame_.paused = false;
  calls = 0;
  walk(101, 51, 0, rec);
  EXPECT_EQ(calls, 0);
}

TEST_F(ViewWalkTest, SamplesOffTheGridAreSkippedAndNotJoined) {
  // At the western edge, looking west: the rows at A 1 and A 0 lie on the grid, the rest not.
  lod_.walk_limit = 3;
  frame_.limits = {6, 6};
  Recorder rec;
  walk(0, 100, 720, rec);
  ASSERT_EQ(rec.samples.size(), 14u);
  for (const Sample& s : rec.samples) EXPECT_LE(s.first, 1);
  // Every edge ends at a sample, or at a point the frame starts with (below the screen).
  for (const auto& [p, q] : rec.edges) {
    EXPECT_TRUE(rec.at.count({p.row, p.col_a}));
    EXPECT_TRUE(rec.at.count({q.row, q.col_a}) || q.row == 479);
  }
}

}  // namespace
}  // namespace skyrun
