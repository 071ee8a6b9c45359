// skyrun view benchmarks: whole frames of the stereo view (page swap, clear, walk, projection,
// both images behind their horizons, page shown) over keldor's data set, flying with the first
// step doubling at row 4, 24 and 48 of a diagonal sector, and one paused full-detail frame
// (far limits 1800/1296). Side by side, a straightforward reference renderer of the same walk:
// every sample projected with doubles, every edge clipped with doubles, and the page cleared and
// every edge drawn pixel by pixel through the video BIOS read-dot and write-dot calls. Reads the
// data set in keldor-data beside this program (or the directory named by KELDOR_DATA).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/machine.h"
#include "skyrun/render/stereo_view.h"
#include "skyrun/terrain/host_files.h"
#include "skyrun/terrain/terrain_cache.h"

namespace {

using namespace skyrun;

// KELDOR_DATA wins whenever it is set, even to an empty value, because getenv then still returns a
// non-null pointer. Otherwise the path follows the running executable through /proc, so the
// working directory does not matter.
std::filesystem::path data_dir() {
  if (const char* env = std::getenv("KELDOR_DATA")) return env;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "keldor-data";
}

// One machine, one cache and one view for all benchmarks.
struct Scene {
  HostDirectory dir{data_dir()};
  TerrainCache cache;
  std::unique_ptr<pc::Machine> machine;
  StereoView sv;
  ViewState view;
  // Set as the constructor's last act. After a failed terrain load the machine pointer is still
  // null and vga() must not be called, so both benchmarks test this first.
  bool ok = false;

  Scene() {
    if (init_terrain(cache, dir, 150 * kBlockBytes).fault != TerrainFault::kNone) return;
    pc::Config cfg = pc::Config::quiet();
    machine = std::make_unique<pc::Machine>(cfg);
    open_stereo_screen(machine->video(), sv.draw, true);
    // Over the middle of the free-flight box, 150 units (940 feet) above the ground, nose
    // 10 degrees down, looking north-east: a diagonal sector.
    view.pos_x = 16 * 1700, view.pos_y = 16 * 400;
    view.quarter_x = int16_t(view.pos_x / 4), view.quarter_y = int16_t(view.pos_y / 4);
    view.alt = ground_height(cache, view.pos_x, view.pos_y) + 150;
    // Angles are in quarter degrees: 180 is 45 degrees, and the pitch of 40 is 10 degrees,
    // positive with the nose down.
    view.heading = 180;
    view.pitch = 40;
    ok = true;
  }
  pc::Vga& vga() { return machine->video().vga(); }
};

// Built on the first call, which both benchmarks make before their timed loop, so loading the
// terrain is not measured. The state is shared: what one benchmark leaves in the view's settings
// is there for the next.
Scene& scene() {
  static Scene s;
  return s;
}

// The axis walk doubles a quarter earlier, the quarter rounded up: 4 gives 3, 24 gives 18 and 48
// gives 36.
void set_doubling(Lod& lod, int first_double_diag) {
  lod.first_double_diag = int16_t(first_double_diag);
  lod.first_double_axis = int16_t(first_double_diag - (first_double_diag + 3) / 4);
}

// ---- The reference renderer -------------------------------------------------------------

struct RefPoint {
  // The defaults stand in for a neighbour in the row before the first: low on the screen and just
  // off its left side. reset() moves those right of the centre to column 640.
  double row = 479, col_a = -1, col_b = -1;
  bool behind = false, valid = true;
};

class Reference {
 public:
  Reference(Scene& s, bool paused) : s_(s), paused_(paused) {}

  // The page is swapped before it is cleared and shown after the walk, so drawing goes to the page
  // swap_page() chose. Both counts restart here and therefore describe one frame, not the whole
  // run.
  void frame(int64_t& samples, int64_t& edges) {
    DrawState& ds = s_.sv.draw;
    ViewAngles a = derive_view_angles(s_.view);
    auto rad = [](int q) { return q * std::numbers::pi / 720; };
    sh_ = std::sin(rad(a.heading)), ch_ = std::cos(rad(a.heading));
    sp_ = std::sin(rad(a.pitch)), cp_ = std::cos(rad(a.pitch));
    sb_ = std::sin(rad(a.bank)), cb_ = std::cos(rad(a.bank));
    swap_page(ds);
    bottom_ = view_bottom_for(true, !paused_);
    clear(ds.draw_planes);
    if (paused_) see_through(s_.vga(), ds.page);
    // One past the lowest row, so that the first edge in a column can still draw on the bottom
    // row; a pixel shows if its row is less than the horizon.
    hz_a_.assign(640, bottom_ + 1);
    hz_b_.assign(640, bottom_ + 1);
    samples_ = edges_ = 0;
    int sector = view_sector(a.heading);
    if (sector % 2) {
      diagonal(sector, a.heading);
    } else {
      axis(sector, a.heading);
    }
    show_page(s_.vga(), ds.page);
    samples = samples_, edges = edges_;
  }

 private:
  // The page's planes become 0 over the view, pixel by pixel.
  void clear(int planes) {
    pc::Graphics& g = s_.machine->graphics();
    for (int y = 0; y <= bottom_; ++y) {
      for (int x = 0; x < 640; ++x) {
        pc::VideoRegs r;
        r.ax = 0x0D00, r.cx = uint16_t(x), r.dx = uint16_t(y);
        g.int10(r);
        // The colour read back keeps its bits outside the given planes, so whatever the other
        // planes hold survives the clear.
        r.ax = uint16_t(0x0C00 | (r.ax & 0x0F & ~planes)), r.cx = uint16_t(x), r.dx = uint16_t(y);
        g.int10(r);
      }
    }
  }

  RefPoint project(int a, int b, int step) {
    // Steps of 4 and more, reached after two doublings, take their heights from the overview
    // instead of the detail data.
    const ViewState& v = s_.view;
    double h = step >= 4 ? height_overview4(s_.cache, int16_t(a), int16_t(b))
                         : height_detail4(s_.cache, int16_t(a), int16_t(b));
    double dx = 16.0 * a - v.pos_x, dy = 16.0 * b - v.pos_y, dz = h - v.alt;
    // Turn by heading, then pitch, then bank. d runs ahead along the heading and x to the left,
    // which is why the columns below subtract it from 320.
    double x = dy * ch_ - dx * sh_, d = dy * sh_ + dx * ch_;
    double depth = d * cp_ - dz * sp_, up = d * sp_ + dz * cp_;
    double xb = x * cb_ - up * sb_, ub = up * cb_ + x * sb_;
    RefPoint p;
    double col, row;
    if (depth > 1) {
      col = 320 - 800 * xb / depth, row = 240 - 800 * ub / depth;
    } else {
      // At or behind the eye a division by depth is useless, so the direction is stretched until
      // its larger part is 2000 pixels, well off the screen on the proper side. With xb = 50 and
      // ub = -100, k is 20 and the point lands at column -680, row 2240.
      double m = std::max(std::abs(xb), std::abs(ub));
      double k = m > 0 ? 2000 / m : 0;
      col = 320 - xb * k, row = 240 - ub * k;
      p.behind = depth <= 0;
    }
    // The separation grows with distance in grid steps and is split between the images, the odd
    // pixel going to image A. At 10 steps it is 17, so A moves 9 right and B 8 left; at the limit
    // of 1600 it is 180, or 90 each way.
    double di = std::clamp(depth / 16, 0.0, 1600.0);
    double sep = s_.sv.draw.stereo_on ? std::round(191 * di / (di + 100)) : 0;
    p.row = row, p.col_a = col + std::ceil(sep / 2), p.col_b = col - std::floor(sep / 2);
    ++samples_;
    return p;
  }

  // The slot may hold a point of the previous row or an inner neighbour of this one. Slots outside
  // the table, points off the grid and pairs wholly behind the eye give no edge; the rest are
  // counted before clipping, whether or not they leave a pixel.
  void join(const RefPoint& p, int index) {
    if (index < 0 || index > 2000 || !rows_[index].valid) return;
    const RefPoint& q = rows_[index];
    if (p.behind && q.behind) return;
    ++edges_;
    const DrawState& ds = s_.sv.draw;
    line(hz_a_, p.col_a, p.row, q.col_a, q.row, ds.colour_a);
    line(hz_b_, p.col_b, p.row, q.col_b, q.row, ds.colour_b);
  }

  // Clip as the rasteriser does, then step with doubles and put each pixel through the BIOS.
  void line(std::vector<int>& hz, double x1, double y1, double x2, double y2, int colour) {
    auto at_y = [](double xa, double ya, double xb, double yb, double y) {
      return xa + (xb - xa) * (y - ya) / (yb - ya);
    };
    // Where an edge passes above the top row it still hides what lies behind it: a horizon of -1
    // lets no later pixel through in those columns.
    auto fill = [&](double xa, double xb) {
      int lo = std::max(0, int(std::ceil(std::min(xa, xb))));
      int hi = std::min(639, int(std::floor(std::max(xa, xb))));
      for (int x = lo; x <= hi; ++x) hz[x] = -1;
    };
    if (y1 > bottom_ && y2 > bottom_) return;
    // The new x must be worked out before y1 is overwritten. The test above leaves at most one end
    // below the view, so the two rows differ and the division is sound.
    if (y1 > bottom_) x1 = at_y(x1, y1, x2, y2, bottom_), y1 = bottom_;
    if (y2 > bottom_) x2 = at_y(x2, y2, x1, y1, bottom_), y2 = bottom_;
    if (y1 < 0 && y2 < 0) return fill(x1, x2);
    if (y1 < 0) {
      double cx = at_y(x1, y1, x2, y2, 0);
      fill(x1, cx);
      x1 = cx, y1 = 0;
    } else if (y2 < 0) {
      double cx = at_y(x2, y2, x1, y1, 0);
      fill(x2, cx);
      x2 = cx, y2 = 0;
    }
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    if ((x1 < 0 || x1 > 639) && (x2 < 0 || x2 > 639)) return;
    // at_y with rows and columns exchanged gives the row at a given column. At least one end is
    // inside here, so x1 and x2 differ whenever a clip runs.
    if (x1 < 0) y1 = at_y(y1, x1, y2, x2, 0), x1 = 0;
    if (x2 > 639) y2 = at_y(y2, x2, y1, x1, 639), x2 = 639;
    int ex1 = int(std::lround(x1)), ey1 = int(std::lround(y1));
    int ex2 = int(std::lround(x2)), ey2 = int(std::lround(y2));
    if (ey1 > hz[ex1] && ey2 > hz[ex2]) return;
    int n = std::max(std::abs(ex2 - ex1), std::abs(ey2 - ey1));
    // The edge's highest row in each column is gathered here and merged into the horizon after the
    // loop. Updating at once would make a steep edge hide itself: after row 100 of a column, its
    // own rows 101 and 102 would fail the test.
    std::vector<int> top(size_t(ex2 - ex1 + 1), 1 << 20);
    pc::Graphics& g = s_.machine->graphics();
    for (int i = 0; i <= n; ++i) {
      double t = n ? double(i) / n : 0;
      int x = int(std::lround(x1 + (x2 - x1) * t)), y = int(std::lround(y1 + (y2 - y1) * t));
      top[size_t(x - ex1)] = std::min(top[size_t(x - ex1)], y);
      if (y >= hz[x]) continue;
      pc::VideoRegs r;
      r.ax = 0x0D00, r.cx = uint16_t(x), r.dx = uint16_t(y);
      g.int10(r);
      // The colour is ORed in, so a pixel crossed by both images carries the bits of both.
      r.ax = uint16_t(0x0C00 | ((r.ax & 0x0F) | colour)), r.cx = uint16_t(x), r.dx = uint16_t(y);
      g.int10(r);
    }
    for (int x = ex1; x <= ex2; ++x) hz[x] = std::min(hz[x], top[size_t(x - ex1)]);
  }

  // Slots run from left to right across the view, with centre as the starting direction.
  void reset(int centre) {
    rows_.assign(2001, RefPoint{});
    for (int k = centre + 1; k <= 2000; ++k) rows_[k].col_a = rows_[k].col_b = 640;
  }
  void keep(int index, const RefPoint& p) {
    if (index >= 0 && index <= 2000) rows_[index] = p;
  }
  // Marks a point off the grid, so that later joins do not use the older point left in its slot.
  void lose(int index) {
    if (index >= 0 && index <= 2000) rows_[index].valid = false;
  }
  // The mean of both images' columns. Half the separation is at most 90, so a mean below -90 or
  // above 730 puts both images off the 640 columns.
  double column_of(const RefPoint& p) const { return (p.col_a + p.col_b) / 2; }

  void axis(int sector, int heading) {
    const ViewState& v = s_.view;
    // The division gives the lower grid corner; the adjustments pick another corner by sector and
    // heading, so that for positive positions row 0 lies level with the eye or behind it. Sector 4
    // walks towards smaller a, hence a0 + 1.
    int a0 = v.quarter_x / 4, b0 = v.quarter_y / 4;
    if (sector == 0 && heading > 1350) ++b0;
    if (sector == 2 && heading > 360) ++a0;
    if (sector == 4) a0 += 1, b0 += heading > 720;
    if (sector == 6) b0 += 1, a0 += heading < 1080;
    // Turns row r ahead and column c to the left into grid coordinates, so one loop serves four
    // directions.
    auto at = [&](int r, int c) -> std::pair<int, int> {
      switch (sector) {
        case 0:
          return {a0 + r, b0 + c};
        case 2:
          return {a0 - c, b0 + r};
        case 4:
          return {a0 - r, b0 - c};
        default:
          return {a0 + c, b0 - r};
      }
    };
    const Lod& lod = s_.sv.lod;
    int first = paused_ ? lod.paused_double_axis : lod.first_double_axis;
    int far = paused_ ? kPausedFarAxis : lod.far_axis;
    reset(1000);
    int step = 1, next = first, c0 = 0;
    for (int r = 0; r <= far; r += step) {
      auto [ca, cb] = at(r, c0);
      int along = sector % 4 == 0 ? ca : cb, across = sector % 4 == 0 ? cb : ca;
      bool doubling = r >= next && along % (2 * step) == 0;
      // Joins must come before keep(), because until then the slot holds the previous row's point.
      // A point beyond the side is still joined to its inner neighbour, so the line runs out of
      // the picture, and the result 1 ends that side.
      auto visit = [&](int c, int inner, bool centre) {
        auto [a, b] = at(r, c);
        int index = 1000 - c;
        if (!in_grid(a, b)) return lose(index), 0;
        RefPoint p = project(a, b, step);
        bool beyond = !centre && (c > c0 ? column_of(p) < -90 : column_of(p) > 730);
        if (!beyond) join(p, index);
        if (!centre) join(p, inner);
        keep(index, p);
        return beyond ? 1 : 0;
      };
      visit(c0, 0, true);
      for (int dir : {1, -1}) {
        for (int c = c0 + dir * step; std::abs(c) <= lod.walk_limit; c += dir * step) {
          if (visit(c, 1000 - (c - dir * step), false)) {
            // The next row takes steps twice as wide and may visit the column after this one. Its
            // slot is filled now, without an edge, so that row does not join to a stale point.
            int c2 = c + dir * step;
            auto [a, b] = at(r, c2);
            if (doubling && in_grid(a, b)) keep(1000 - c2, project(a, b, step));
            break;
          }
        }
      }
      // Doubling waits for a row on the coarser grid and shifts the centre onto it, so the next
      // row finds its neighbours in the table. With first = 18 and no waiting, the step becomes 2
      // at row 18 and 4 at row 54 (18 + 2 * 18).
      if (r >= next) {
        if (along % (2 * step)) {
          next += step;
        } else {
          if (across % (2 * step)) c0 += step;
          step *= 2;
          next += step * first;
        }
      }
    }
  }

  // Rows here are diagonals of the grid. A sample's two neighbours in the previous row, one along
  // a and one along b, sit at index - step and index + step; neighbours within a row are 2 * step
  // apart.
  void diagonal(int sector, int heading) {
    const ViewState& v = s_.view;
    int a0 = v.quarter_x / 4 + (sector == 3 || sector == 5);
    int b0 = v.quarter_y / 4 + (sector == 5 || sector == 7);
    auto at = [&](int r, int c) -> std::pair<int, int> {
      switch (sector) {
        case 1:
          return {a0 + c, b0 + r - c};
        case 3:
          return {a0 - r + c, b0 + c};
        case 5:
          return {a0 - c, b0 - r + c};
        default:
          return {a0 + r - c, b0 - c};
      }
    };
    // The offset within the sector, rounded down to tens, shares out the slots. Heading 180 in
    // sector 1 gives 90: centre 1000 and 495 columns each side. At offset 0 the centre is 100,
    // with 45 to the left and 945 to the right.
    int a = heading - (90 + 180 * (sector - 1));
    a -= a % 10;
    int centre = 10 * a + 100, low = (10 * a + 90) / 2, high = (1890 - 10 * a) / 2;
    const Lod& lod = s_.sv.lod;
    int first = paused_ ? lod.paused_double_diag : lod.first_double_diag;
    int far = paused_ ? kPausedFarDiag : lod.far_diag;
    reset(centre);
    int step = 1, next = v.alt > 2080 ? 2 : first, c0 = 2, phase = 1;
    for (int r = 0; r <= far; r += step) {
      for (int side : {0, -1, 1}) {
        int span = side < 0 ? low : high;
        for (int c = side ? c0 + side * step : c0; std::abs(c - c0) <= (side ? span : 0);
             c += side ? side * step : 1) {
          auto [sa, sb] = at(r, c);
          int index = 2 * c - r + centre;
          if (!in_grid(sa, sb)) {
            lose(index);
            continue;
          }
          RefPoint p = project(sa, sb, step);
          bool beyond = side < 0 ? column_of(p) < -90 : side > 0 && column_of(p) > 730;
          // The centre joins both points of the previous row. Samples further out always join the
          // inward one, and the outward one unless they are beyond the side.
          if (side == 0) {
            join(p, index - step), join(p, index + step);
          } else {
            if (!beyond) join(p, index + side * step);
            join(p, index - side * step);
          }
          keep(index, p);
          if (beyond) break;
        }
      }
      if (r >= next) {
        auto [sa, sb] = at(r, c0);
        bool a_off = sa % (2 * step) != 0, b_off = sb % (2 * step) != 0;
        // The step may double once both centre coordinates are multiples of the new step.
        // Otherwise phase is set to steer the centre there: with both off, phase 3 holds c0 for
        // one row and then advances it, which moves each coordinate by one step.
        if (!a_off && !b_off) {
          step *= 2;
          next += step * first;
        } else if (!a_off) {
          phase = 0, next += step;
        } else if (!b_off) {
          phase = 2, next += step;
        } else {
          phase = 3, next += 2 * step;
        }
      }
      // c0 advances in two rows of four, so it grows half as fast as r and 2 * c0 - r stays near
      // its starting value, keeping the walk centred in the table.
      if (phase <= 1) c0 += step;
      phase = (phase + 1) & 3;
    }
  }

  Scene& s_;
  bool paused_;
  double sh_ = 0, ch_ = 1, sp_ = 0, cp_ = 1, sb_ = 0, cb_ = 1;
  int bottom_ = 379;
  // The highest row drawn so far in each column, one horizon per image. This hides surfaces
  // correctly because the walks go from near to far.
  std::vector<int> hz_a_, hz_b_;
  std::vector<RefPoint> rows_;
  int64_t samples_ = 0, edges_ = 0;
};

// ---- Benchmarks -----------------------------------------------------------------------------

void report(benchmark::State& state, int64_t samples, int64_t edges) {
  state.counters["samples"] = double(samples);
  state.counters["edges"] = double(edges);
}

void BM_Frame(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) return state.SkipWithError("keldor's data set was not found");
  bool paused = state.range(0) == 0;
  // The paused walk of the reference reads its own doubling rows, so 24 is just a settled value in
  // the shared settings.
  set_doubling(s.sv.lod, paused ? 24 : int(state.range(0)));
  FrameRequest request;
  request.paused = paused;
  request.panel_shown = !paused;
  WalkStats stats;
  for (auto _ : state) {
    stats = draw_stereo_view(s.vga(), s.cache, s.sv, s.view, request);
    // Showing the page belongs in the timed loop because Reference::frame() does it too.
    show_page(s.vga(), s.sv.draw.page);
  }
  report(state, stats.samples, stats.edges);
}

void BM_Reference(benchmark::State& state) {
  Scene& s = scene();
  if (!s.ok) return state.SkipWithError("keldor's data set was not found");
  bool paused = state.range(0) == 0;
  set_doubling(s.sv.lod, paused ? 24 : int(state.range(0)));
  Reference ref(s, paused);
  int64_t samples = 0, edges = 0;
  // Each frame overwrites the counts, so the report gives those of the last frame.
  for (auto _ : state) ref.frame(samples, edges);
  report(state, samples, edges);
}

// Argument: the first doubling row of a flying frame, or 0 for the paused full-detail frame.
BENCHMARK(BM_Frame)
    ->ArgName("first_double_diag")
    ->Arg(4)
    ->Arg(24)
    ->Arg(48)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference)
    ->ArgName("first_double_diag")
    ->Arg(4)
    ->Arg(24)
    ->Arg(48)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
