#pragma once
// The view walk itself, as a template on the sink so that the frame's own drawer is called
// directly and inline; draw_view instantiates it for any ViewSink.
#include <algorithm>
#include <cstdlib>

#include "skyrun/render/projection_steps.h"
#include "skyrun/render/view_walk.h"

namespace skyrun::detail {

inline constexpr int kAxisCentre = 1000;
inline constexpr int kNearRows = 200;   // rows before this are projected in the near form
inline constexpr int kLeftEdge = -90;   // a sample left of this ends the left side of a row
inline constexpr int kRightEdge = 730;  // and one right of this the right side
inline constexpr int16_t kNoPoint =
    INT16_MIN;  // row entry of an index whose sample lay off the grid

enum Sector { kEast, kNorthEast, kNorth, kNorthWest, kWest, kSouthWest, kSouth, kSouthEast };

inline int16_t clamp16(int32_t v) {
  return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The viewer's cell: the quarter position cut down to a multiple of 4, in grid steps.
// How a sector's row r and position c give the grid sample: A = A0 + ra r + ca c, and
// B = B0 + rb r + cb c.
struct Axes {
  int ra, ca, rb, cb;
};

inline int cell_of(int16_t quarter) {
  return (quarter - (((quarter % 4) + 4) % 4)) / 4;
}

template <class Sink>
class Walker {
 public:
  Walker(TerrainCache& cache, const ViewState& view, const ProjectionSetup& setup, const Lod& lod,
         const ParallaxTable& parallax, RowPoints& rows, ViewFrame& frame, Sink& sink)
      : cache_(cache),
        view_(view),
        setup_(setup),
        lod_(lod),
        parallax_(parallax),
        rows_(rows),
        frame_(frame),
        sink_(sink),
        wants_samples_(sink.wants_samples()) {}

  WalkStats axis(int sector);
  WalkStats diagonal(int sector);

 private:
  struct Sample {
    ScreenPoint point;
    int16_t column;  // before the parallax: decides the screen edges
    bool behind;
    bool shadow;
  };

  void reset_rows(int centre) {
    std::fill(rows_.row.begin(), rows_.row.end(), int16_t{479});
    rows_.behind.fill(false);
    for (int k = 0; k < kRowPoints; ++k) rows_.col_a[k] = rows_.col_b[k] = k <= centre ? -1 : 640;
  }

  // Projects sample (a, b) at the current step; false when it lies off the grid.
  bool project(int a, int b, int index, Sample& s) {
    if (!in_grid(a, b)) return false;
    auto a16 = static_cast<int16_t>(a), b16 = static_cast<int16_t>(b);
    int32_t h4 = step_ >= 4 ? height_overview4(cache_, a16, b16) : height_detail4(cache_, a16, b16);
    int16_t dz = clamp16(h4 - view_.alt);
    int16_t dx = near_ ? clamp16(16 * a - view_.pos_x) : clamp16(4 * a - view_.quarter_x);
    int16_t dy = near_ ? clamp16(16 * b - view_.pos_y) : clamp16(4 * b - view_.quarter_y);
    rows_.last_dx = dx;
    rows_.last_dy = dy;
    rows_.last_dz = dz;
    ProjectedPoint p = detail::project_steps(setup_, dx, dy, dz, !near_);
    rows_.last_depth = p.depth;
    int32_t off_a = frame_.stereo_on ? parallax_.offset_a[p.depth] : 0;
    int32_t off_b = frame_.stereo_on ? parallax_.offset_b[p.depth] : 0;
    s.point = {p.row, clamp16(p.column + off_a), clamp16(p.column - off_b)};
    s.column = p.column;
    s.behind = p.behind;
    s.shadow = frame_.shadows && shadow_bit(cache_, a16, b16);
    ++stats_.samples;
    if (wants_samples_) sink_.sample(a16, b16, static_cast<int16_t>(index), s.point);
    return true;
  }

  void join(const Sample& s, int index) {
    if (index < 0 || index >= kRowPoints || rows_.row[index] == kNoPoint) return;
    if (s.behind && rows_.behind[index]) return;
    ScreenPoint q{rows_.row[index], rows_.col_a[index], rows_.col_b[index]};
    sink_.edge(s.point, q, s.shadow);
    ++stats_.edges;
  }

  void store(int index, const Sample& s) {
    if (index < 0 || index >= kRowPoints) return;
    rows_.row[index] = s.point.row;
    rows_.col_a[index] = s.point.col_a;
    rows_.col_b[index] = s.point.col_b;
    rows_.behind[index] = s.behind;
  }

  void forget(int index) {
    if (index >= 0 && index < kRowPoints) rows_.row[index] = kNoPoint;
  }

  // Before each row: the early show of a paused frame. After each row: the keyboard poll.
  void before_row(int r, int16_t flying_far) {
    if (frame_.paused && !passed_ && r > flying_far) {
      passed_ = true;
      if (frame_.passed_flying_limit) frame_.passed_flying_limit();
    }
    near_ = r < kNearRows;
  }
  void after_row(int r) {
    ++stats_.rows;
    stats_.last_row = static_cast<int16_t>(r);
    if (stats_.rows % 4 == 0 && frame_.poll_keys) frame_.poll_keys(frame_.limits, stats_.last_row);
  }

  TerrainCache& cache_;
  const ViewState& view_;
  const ProjectionSetup& setup_;
  const Lod& lod_;
  const ParallaxTable& parallax_;
  RowPoints& rows_;
  ViewFrame& frame_;
  Sink& sink_;
  const bool wants_samples_;
  WalkStats stats_;
  int step_ = 1;
  bool near_ = true;
  bool passed_ = false;
};

template <class Sink>
WalkStats Walker<Sink>::axis(int sector) {
  int a0 = cell_of(view_.quarter_x), b0 = cell_of(view_.quarter_y);
  int16_t h = setup_.angles.heading;
  switch (sector) {
    case kEast:
      if (h > 1350) ++b0;
      break;
    case kNorth:
      if (h > 360) ++a0;
      break;
    case kWest:
      ++a0;
      if (h > 720) ++b0;
      break;
    default:  // south
      ++b0;
      if (h < 1080) ++a0;
      break;
  }
  // Row r and column offset c as a grid sample; positive c lies to the left of the view.
  static constexpr Axes kAxes[4] = {{1, 0, 0, 1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {0, 1, -1, 0}};
  const Axes d = kAxes[sector / 2];
  auto sample_a = [&](int r, int c) { return a0 + d.ra * r + d.ca * c; };
  auto sample_b = [&](int r, int c) { return b0 + d.rb * r + d.cb * c; };
  bool along_a = sector == kEast || sector == kWest;

  reset_rows(kAxisCentre);
  const int first = frame_.paused ? lod_.paused_double_axis : lod_.first_double_axis;
  const int walk_limit = std::min<int>(lod_.walk_limit, kAxisCentre);
  int next_double = first;
  int c0 = 0;  // the row's start offset
  step_ = 1;
  for (int r = 0; r <= frame_.limits.far_axis; r += step_) {
    before_row(r, lod_.far_axis);
    int along = along_a ? sample_a(r, c0) : sample_b(r, c0);
    int across = along_a ? sample_b(r, c0) : sample_a(r, c0);
    bool doubling = r >= next_double && (along & (2 * step_ - 1)) == 0;

    Sample s;
    int centre = kAxisCentre - c0;
    if (project(sample_a(r, c0), sample_b(r, c0), centre, s)) {
      join(s, centre);
      store(centre, s);
    } else {
      forget(centre);
    }
    for (int dir : {1, -1}) {  // first to the left (c grows, the index falls), then the right
      int inner = centre;
      for (int c = c0 + dir * step_; std::abs(c) <= walk_limit; c += dir * step_) {
        int index = kAxisCentre - c;
        if (!project(sample_a(r, c), sample_b(r, c), index, s)) {
          forget(index);
          inner = index;
          continue;
        }
        bool beyond = dir > 0 ? s.column < kLeftEdge : s.column > kRightEdge;
        if (!beyond) join(s, index);
        join(s, inner);
        store(index, s);
        if (beyond) {
          // The coarser next row needs this side's next point too.
          int c2 = c + dir * step_;
          if (doubling && std::abs(c2) <= walk_limit) {
            int index2 = kAxisCentre - c2;
            if (project(sample_a(r, c2), sample_b(r, c2), index2, s)) {
              store(index2, s);
            } else {
              forget(index2);
            }
          }
          break;
        }
        inner = index;
      }
    }
    after_row(r);

    if (r >= next_double) {
      if (along & (2 * step_ - 1)) {
        next_double += step_;
      } else {
        if (across & (2 * step_ - 1)) c0 += step_;
        step_ *= 2;
        next_double += step_ * first;
      }
    }
  }
  return stats_;
}

template <class Sink>
WalkStats Walker<Sink>::diagonal(int sector) {
  int a0 = cell_of(view_.quarter_x), b0 = cell_of(view_.quarter_y);
  if (sector == kNorthWest || sector == kSouthWest) ++a0;
  if (sector == kSouthWest || sector == kSouthEast) ++b0;
  // Row r and walk position c as a grid sample; c grows to the right of the view.
  static constexpr Axes kAxes[4] = {{0, 1, 1, -1}, {-1, 1, 0, 1}, {0, -1, -1, 1}, {1, -1, 0, -1}};
  const Axes d = kAxes[sector / 2];
  auto sample_a = [&](int r, int c) { return a0 + d.ra * r + d.ca * c; };
  auto sample_b = [&](int r, int c) { return b0 + d.rb * r + d.cb * c; };

  // The view heading's angle inside the sector, cut to a multiple of 10, places the centre
  // index so that the walk covers the view when it looks off the exact diagonal.
  int a = setup_.angles.heading - (90 + 180 * (sector - 1));
  a -= a % 10;
  const int centre = 10 * a + 100;
  const int low_positions = (10 * a + 90) / 2, high_positions = (1890 - 10 * a) / 2;

  reset_rows(centre);
  const int first = frame_.paused ? lod_.paused_double_diag : lod_.first_double_diag;
  int next_double = view_.alt > 2080 ? 2 : first;
  int c0 = 2;     // the row's start position
  int phase = 1;  // four-phase cycle that keeps the start on the diagonal
  step_ = 1;
  for (int r = 0; r <= frame_.limits.far_diag; r += step_) {
    before_row(r, lod_.far_diag);
    Sample s;
    int start = 2 * c0 - r + centre;
    if (project(sample_a(r, c0), sample_b(r, c0), start, s)) {
      join(s, start - step_);
      join(s, start + step_);
      store(start, s);
    } else {
      forget(start);
    }
    for (int dir : {-1, 1}) {  // lower indices lie to the left
      int positions = dir < 0 ? low_positions : high_positions;
      for (int c = c0 + dir * step_; std::abs(c - c0) <= positions; c += dir * step_) {
        int index = 2 * c - r + centre;
        if (!project(sample_a(r, c), sample_b(r, c), index, s)) {
          forget(index);
          continue;
        }
        bool beyond = dir < 0 ? s.column < kLeftEdge : s.column > kRightEdge;
        if (!beyond) join(s, index + dir * step_);
        join(s, index - dir * step_);
        store(index, s);
        if (beyond) break;
      }
    }
    after_row(r);

    if (r >= next_double) {
      int mask = 2 * step_ - 1;
      bool a_off = sample_a(r, c0) & mask, b_off = sample_b(r, c0) & mask;
      if (!a_off && !b_off) {
        step_ *= 2;
        next_double += step_ * first;
      } else if (!a_off) {
        phase = 0;
        next_double += step_;
      } else if (!b_off) {
        phase = 2;
        next_double += step_;
      } else {
        phase = 3;
        next_double += 2 * step_;
      }
    }
    if (phase <= 1) c0 += step_;
    phase = (phase + 1) & 3;
  }
  stats_.diagonal = true;
  return stats_;
}

template <class Sink>
WalkStats walk_view(TerrainCache& cache, const ViewState& view, const ProjectionSetup& setup,
                    const Lod& lod, const ParallaxTable& parallax, RowPoints& rows,
                    ViewFrame& frame, Sink& sink) {
  Walker<Sink> walker(cache, view, setup, lod, parallax, rows, frame, sink);
  int sector = view_sector(setup.angles.heading);
  return sector % 2 == 0 ? walker.axis(sector) : walker.diagonal(sector);
}

}  // namespace skyrun::detail
