// Mesh edges behind a floating horizon, in line mode and in fill mode.
#include <algorithm>
#include <utility>

#include "skyrun/render/raster.h"
#include "skyrun/render/raster_internal.h"

namespace skyrun {
namespace {

using detail::pixel_bit;
using detail::pixel_offset;

constexpr int kLastColumn = kScreenWidth - 1;

// The point of the edge p-q at row y, between their rows (p.y != q.y).
ScreenXY at_row(ScreenXY p, ScreenXY q, int32_t y) {
  int64_t num = int64_t{q.x - p.x} * (y - p.y), den = q.y - p.y;
  if (den < 0) num = -num, den = -den;
  int64_t step = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
  return {static_cast<int32_t>(p.x + step), y};
}

// The point of the edge at column x, between their columns (p.x != q.x).
ScreenXY at_column(ScreenXY p, ScreenXY q, int32_t x) {
  ScreenXY swapped = at_row({p.y, p.x}, {q.y, q.x}, x);
  return {x, swapped.x};
}

// The columns from x1 to x2 that lie on the screen are full: nothing farther shows there.
void fill_horizon(std::array<uint16_t, kScreenWidth>& horizon, int32_t x1, int32_t x2) {
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kLastColumn);
  for (int32_t x = x1; x <= x2; ++x) horizon[x] = 0;
}

bool hidden(const std::array<uint16_t, kScreenWidth>& horizon, ScreenXY p, ScreenXY q) {
  return pixel_offset(p.x, p.y) > horizon[p.x] && pixel_offset(q.x, q.y) > horizon[q.x];
}

// The clipping of an edge with an end off the view.
bool clip_slow(const DrawState& ds, std::array<uint16_t, kScreenWidth>& horizon, ScreenXY p,
               ScreenXY q, ScreenXY& a, ScreenXY& b) {
  int32_t bottom = ds.view_bottom;
  if (p.y > bottom && q.y > bottom) return false;
  if (p.y > bottom) p = at_row(p, q, bottom);
  if (q.y > bottom) q = at_row(q, p, bottom);

  if (p.y < 0 && q.y < 0) {
    fill_horizon(horizon, p.x, q.x);
    return false;
  }
  if (p.y < 0) {
    ScreenXY cut = at_row(p, q, 0);
    fill_horizon(horizon, p.x, cut.x);
    p = cut;
  } else if (q.y < 0) {
    ScreenXY cut = at_row(q, p, 0);
    fill_horizon(horizon, q.x, cut.x);
    q = cut;
  }

  if (p.x > q.x) std::swap(p, q);
  bool p_out = p.x < 0 || p.x > kLastColumn, q_out = q.x < 0 || q.x > kLastColumn;
  if (p_out && q_out) return false;
  if (p.x < 0) p = at_column(p, q, 0);
  if (q.x > kLastColumn) q = at_column(q, p, kLastColumn);

  // Hidden when both ends lie below their columns' horizons, whatever the middle does.
  if (hidden(horizon, p, q)) return false;
  a = p;
  b = q;
  return true;
}

// Clips the edge to the view and decides whether it can show at all. On true, a and b are on
// the screen, a left of b. Most edges of a frame lie on the screen and behind the horizon:
// they are rejected here at once.
inline bool clip_edge(const DrawState& ds, std::array<uint16_t, kScreenWidth>& horizon, ScreenXY p,
                      ScreenXY q, ScreenXY& a, ScreenXY& b) {
  if (!detail::on_view(ds, p.x, p.y) || !detail::on_view(ds, q.x, q.y)) {
    return clip_slow(ds, horizon, p, q, a, b);
  }
  if (hidden(horizon, p, q)) return false;
  if (p.x > q.x) std::swap(p, q);
  a = p;
  b = q;
  return true;
}

std::array<uint16_t, kScreenWidth>& horizon_of(DrawState& ds, Image image) {
  return image == Image::kA ? ds.horizon_a : ds.horizon_b;
}

}  // namespace

void edge_line(pc::Vga& vga, DrawState& ds, Image image, ScreenXY p1, ScreenXY p2, uint8_t colour) {
  auto& horizon = horizon_of(ds, image);
  ScreenXY a, b;
  if (!clip_edge(ds, horizon, p1, p2, a, b)) return;

  // A pixel shows when it lies above its column's horizon as it was before this edge; the
  // horizon takes the edge's highest pixel of each column once the edge has left the column.
  int column = a.x;
  uint16_t top = 0xFFFF;
  auto commit = [&] { horizon[column] = std::min(horizon[column], top); };
  if (colour == 0) {  // shadow: nothing to write, the horizons still rise
    detail::step_line(a.x, a.y, b.x, b.y, [&](int x, int y) {
      if (x != column) commit(), column = x, top = 0xFFFF;
      top = std::min(top, pixel_offset(x, y));
    });
  } else {
    detail::PlaneWriter writer(vga, colour, colour);
    detail::step_line(a.x, a.y, b.x, b.y, [&](int x, int y) {
      if (x != column) commit(), column = x, top = 0xFFFF;
      uint16_t off = pixel_offset(x, y);
      top = std::min(top, off);
      if (off < horizon[x]) writer.put(off, pixel_bit(x));
    });
  }
  commit();
}

void edge_fill(pc::Vga& vga, DrawState& ds, Image image, ScreenXY p1, ScreenXY p2, uint8_t colour) {
  auto& horizon = horizon_of(ds, image);
  ScreenXY a, b;
  if (!clip_edge(ds, horizon, p1, p2, a, b)) return;

  detail::PlaneWriter writer(vga, colour, colour);
  // Each column is filled from the row just above its horizon up to the row just below the
  // edge's pixel; the edge's own pixel is filled only when it is the row just above the
  // horizon. The unfilled pixel leaves a thin white line between rows of the mesh.
  int column = a.x;
  uint16_t top = 0xFFFF;
  auto commit = [&] {
    uint16_t h = horizon[column];
    if (top >= h) return;
    uint8_t bit = pixel_bit(column);
    if (colour != 0) {
      if (top + kBytesPerRow == h) {
        writer.put(top, bit);
      } else {
        for (int off = h - kBytesPerRow; off > top; off -= kBytesPerRow) {
          writer.put(static_cast<uint16_t>(off), bit);
        }
      }
    }
    horizon[column] = top;
  };
  detail::step_line(a.x, a.y, b.x, b.y, [&](int x, int y) {
    if (x != column) commit(), column = x, top = 0xFFFF;
    top = std::min(top, pixel_offset(x, y));
  });
  commit();
}

}  // namespace skyrun
