/*
 * Draws the terrain as contour lines in two shifted images and lets the user pan and zoom over it.
 * run_contour_map owns the MapView: a key first changes the view, then the picture is brought into
 * line with it. A zoom redraws the whole map, while a pan moves the existing pixels with
 * scroll_map and has draw_contours fill only the uncovered strip. Map rows count upwards from the
 * bottom of the screen, and map_first skips those under the panel.
 */
#include "skyrun/render/contour_map.h"

#include <array>

#include "platform/machine.h"
#include "platform/vga.h"
#include "skyrun/render/rounding.h"
#include "skyrun/terrain/terrain_cache.h"

namespace skyrun {
namespace {

constexpr uint8_t kScanF1 = 0x3B, kScanF6 = 0x40;
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50, kScanLeft = 0x4B, kScanRight = 0x4D;

constexpr int kScreenRowsVga = 480, kScreenRowsEga = 350;

int bottom_row(const MapView& v) {
  return (v.vga ? kScreenRowsVga : kScreenRowsEga) - 1;
}
// Rows a vertical pan moves the picture by: 8 steps of the pan on each screen.
int pan_rows(const MapView& v) {
  // An EGA row covers 4/3 of a step, so 6 rows make the same 8 steps as 8 VGA rows.
  return v.vga ? 8 : 6;
}
// Columns of a horizontal pan's strip: the 8 uncovered ones and the widest stereo offset.
int pan_columns(const MapView& v) {
  // 16 / map_step equals the base offset of contour_step: step 4 gives 4 + 8 = 12 columns, step 1
  // gives 16 + 8 = 24.
  return round_even(16.0 / v.map_step + 8);
}

// Write mode 0, set/reset 0 in every plane: each write clears the planes the map mask selects.
void clear_bytes(pc::Vga& vga, uint8_t planes, uint32_t from, uint32_t to, uint32_t stride = 1) {
  vga.set_seq(2, planes);
  vga.set_gc(0, 0x00);
  vga.set_gc(1, 0x0F);
  vga.set_gc(8, 0xFF);
  for (uint32_t off = from; off < to; off += stride) vga.write(static_cast<uint16_t>(off), 0);
  // With set/reset still enabled, later writes would ignore their data byte and keep writing
  // zeros.
  vga.set_gc(1, 0x00);
}

// The map area of page 0 (planes 0 and 1) becomes white.
void clear_map(pc::Vga& vga, const MapView& v) {
  clear_bytes(vga, 0x03, 0, static_cast<uint32_t>(v.map_rows) * kBytesPerRow);
}

}  // namespace

MapView start_map_view(bool vga, bool panel_shown) {
  MapView v;
  v.vga = vga;
  v.panel_samples = vga ? 100 : 115;
  // On VGA with map_step 4, row 100, the first above the panel, then reads b = -400 + 4 * 100 = 0,
  // the edge of the grid.
  v.map_b0 = panel_shown ? -400 : 0;
  set_map_panel(v, panel_shown);
  return v;
}

void set_map_panel(MapView& v, bool panel_shown) {
  int rows = v.vga ? kScreenRowsVga : kScreenRowsEga;
  int panel = v.vga ? 100 : 86;
  v.map_first = static_cast<int16_t>(panel_shown ? panel : 0);
  // On VGA with the panel, map_first is 100 and map_rows 380, so the map fills screen rows 379 up
  // to 0 and the panel keeps the bottom.
  v.map_rows = static_cast<int16_t>(rows - v.map_first);
}

ContourStep contour_step(int16_t step) {
  switch (step) {
    case 8:
      return {64, 2, 7};
    case 2:
      return {16, 8, 5};
    case 1:
      return {8, 16, 4};
    default:
      return {32, 4, 6};
  }
}

int contour_level(int16_t step, uint8_t height) {
  // 255 is kept as a level of its own; masking at step 4 would turn it into 224.
  if (height == 255) return 255;
  // Rounds down to the contour interval: at step 4 the mask is 32 and height 77 becomes level 64.
  return height & ~(contour_step(step).mask - 1);
}

ContourOffsets contour_offsets(int16_t step, int level) {
  if (level >= 255) return {0, 0};
  ContourStep c = contour_step(step);
  int q = level >> c.shift;
  int last_out = (level >> (c.shift - 1)) & 1;
  // The two offsets shrink in turn, so their sum drops by one per level. At step 4, level 64 gives
  // 3 and 3; level 96 has q = 1 and last_out = 1 and gives 3 and 2.
  return {static_cast<int16_t>(c.base - q), static_cast<int16_t>(c.base - q - last_out)};
}

MapHeight map_heights(TerrainCache& cache) {
  return [&cache](int a, int b) -> uint8_t {
    // The range is tested on the full int before the narrowing casts. Points outside the grid
    // count as height 0, so views and windows may reach past its edges. The lambda refers to the
    // cache, which must outlive it.
    if (a < 0 || a >= kGridA || b < 0 || b >= kGridB) return 0;
    return height_detail(cache, static_cast<int16_t>(a), static_cast<int16_t>(b));
  };
}

int32_t map_column_a(const MapView& v, int x) {
  return v.map_a0 + v.map_step * x;
}

int32_t map_row_b(const MapView& v, int k) {
  if (v.vga) return v.map_b0 + v.map_step * k;
  // EGA rows 0, 1, 2, 3 lie 0, 1, 3, 4 steps up, so some neighbouring rows are two steps apart.
  return v.map_b0 + v.map_step * div_round_even(4 * k, 3);
}

int map_screen_row(const MapView& v, int k) {
  return bottom_row(v) - k;
}

void draw_contours(pc::Vga& vga, const MapView& v, const MapHeight& height, int x0, int first_row,
                   int width, int rows) {
  const int16_t step = v.map_step;
  const int right_edge = x0 + width - 1;
  for (int x = x0; x <= right_edge; ++x) {
    const int32_t a = map_column_a(v, x);
    // The 3 by 3 window around (a, b): rows below, at and above b, columns a - step, a, a + step.
    std::array<std::array<int, 3>, 3> w{};
    auto read_row = [&](int32_t b) {
      return std::array<int, 3>{height(a - step, b), height(a, b), height(a + step, b)};
    };
    int32_t b_prev = 0;
    for (int k = first_row; k < first_row + rows; ++k) {
      const int32_t b = map_row_b(v, k);
      // Sliding is valid only after an advance of exactly one step; where an EGA row skips a step,
      // the whole window is read again. The first row has no earlier window to reuse.
      if (k > first_row && b == b_prev + step) {
        // Slid one step north: only the new top row is read.
        w[0] = w[1];
        w[1] = w[2];
        w[2] = read_row(b + step);
      } else {
        w = {read_row(b - step), read_row(b), read_row(b + step)};
      }
      b_prev = b;
      const int level = contour_level(step, static_cast<uint8_t>(w[1][1]));
      bool lower = false;
      for (int r = 0; r < 3 && !lower; ++r)
        for (int c = 0; c < 3; ++c)
          if ((r != 1 || c != 1) && w[r][c] < level) lower = true;
      if (!lower) continue;
      ContourOffsets off = contour_offsets(step, level);
      const int y = map_screen_row(v, k);
      // Each image is clipped to the strip by itself, so one half of a point may be drawn without
      // the other. This is why a horizontal pan draws a strip wider than the 8 columns it
      // uncovers.
      if (x + off.right <= right_edge) plane_pixel(vga, x + off.right, y, 1);
      if (x - off.left >= x0) plane_pixel(vga, x - off.left, y, 2);
    }
  }
}

void draw_map(pc::Vga& vga, const MapView& v, const MapHeight& height) {
  draw_contours(vga, v, height, 0, v.map_first, kScreenWidth, v.map_rows);
}

// Source and destination overlap, so the copy has to run in the direction that reads each byte
// before it is overwritten. One byte holds 8 pixels of every plane, which makes a horizontal pan 8
// columns wide.
void scroll_map(pc::Vga& vga, const MapView& v, int direction) {
  const uint32_t rows = static_cast<uint32_t>(v.map_rows);
  const uint32_t end = rows * kBytesPerRow;
  const uint32_t shift = static_cast<uint32_t>(pan_rows(v)) * kBytesPerRow;
  // Write mode 1, all planes: each write stores the latches that the read before it loaded.
  vga.set_seq(2, 0x0F);
  vga.set_gc(5, 0x01);
  auto copy = [&vga](uint32_t to, uint32_t from) {
    vga.read(static_cast<uint16_t>(from));
    vga.write(static_cast<uint16_t>(to), 0);
  };
  switch (direction) {
    case 1:  // content up: forwards
      for (uint32_t to = 0; to + shift < end; ++to) copy(to, to + shift);
      break;
    case 3:  // content down: backwards
      // The test sees the value before the decrement: to runs from end - 1 down to shift, and the
      // last byte is copied from 0.
      for (uint32_t to = end; to-- > shift;) copy(to, to - shift);
      break;
    case 2:  // content right: each row backwards
      for (uint32_t row = 0; row < end; row += kBytesPerRow)
        for (uint32_t c = kBytesPerRow - 1; c > 0; --c) copy(row + c, row + c - 1);
      break;
    case 4:  // content left: each row forwards
      for (uint32_t row = 0; row < end; row += kBytesPerRow)
        for (uint32_t c = 0; c + 1 < kBytesPerRow; ++c) copy(row + c, row + c + 1);
      break;
    default:
      break;
  }
  // clear_bytes relies on write mode 0, so the mode goes back before the uncovered strip is
  // cleared.
  vga.set_gc(5, 0x00);
  switch (direction) {
    case 1:
      clear_bytes(vga, 0x0F, end - shift, end);
      break;
    case 3:
      clear_bytes(vga, 0x0F, 0, shift);
      break;
    case 2:
      clear_bytes(vga, 0x0F, 0, end, kBytesPerRow);
      break;
    case 4:
      clear_bytes(vga, 0x0F, kBytesPerRow - 1, end, kBytesPerRow);
      break;
    default:
      break;
  }
}

bool zoom_in(MapView& v) {
  if (v.map_step <= 1) return false;
  v.map_step = static_cast<int16_t>(v.map_step / 2);
  v.pan_amount = static_cast<int16_t>(v.pan_amount / 2);
  // Uses the halved step to keep the middle column in place: from step 4 to 2, column 320 was a0 +
  // 1280 and is now a0 + 640 + 640. pan_amount halves as well, so a pan still moves the same
  // number of pixels.
  v.map_a0 = static_cast<int16_t>(v.map_a0 + 320 * v.map_step);
  v.map_b0 = static_cast<int16_t>(v.map_b0 + 240 * v.map_step);
  return true;
}

bool zoom_out(MapView& v) {
  if (v.map_step >= 4) return false;
  const int16_t old_pan = v.pan_amount;
  v.map_step = static_cast<int16_t>(v.map_step * 2);
  v.pan_amount = static_cast<int16_t>(v.pan_amount * 2);
  // Brings map_a0 back to a multiple of the doubled pan: with the pan going from 16 to 32, 48 % 32
  // is not 0 and 48 becomes 32.
  if (v.map_a0 % v.pan_amount != 0) v.map_a0 = static_cast<int16_t>(v.map_a0 - old_pan);
  v.map_a0 = static_cast<int16_t>(v.map_a0 - 160 * v.map_step);
  v.map_b0 = static_cast<int16_t>(v.map_b0 - 120 * v.map_step);
  return true;
}

bool pan_up(MapView& v) {
  // Panning stops once the point 240 steps up, the middle of a full VGA screen, has reached the
  // grid's edge. The other pans apply the same idea to their own edge, with 320 steps across.
  if (v.map_b0 >= kGridB - 240 * v.map_step) return false;
  v.map_b0 = static_cast<int16_t>(v.map_b0 + v.pan_amount);
  return true;
}

bool pan_down(MapView& v) {
  if (v.map_b0 < -240 * v.map_step) return false;
  v.map_b0 = static_cast<int16_t>(v.map_b0 - v.pan_amount);
  return true;
}

bool pan_left(MapView& v) {
  if (v.map_a0 < -320 * v.map_step) return false;
  v.map_a0 = static_cast<int16_t>(v.map_a0 - v.pan_amount);
  return true;
}

bool pan_right(MapView& v) {
  if (v.map_a0 >= kGridA - 320 * v.map_step) return false;
  v.map_a0 = static_cast<int16_t>(v.map_a0 + v.pan_amount);
  return true;
}

void run_contour_map(pc::Machine& m, DrawState& ds, const MapHeight& height, bool& panel_on,
                     const std::function<void(bool on)>& panel_shown) {
  pc::Vga& vga = m.video().vga();
  MapView v = start_map_view(ds.vga, panel_on);
  show_page(vga, 0);
  clear_map(vga, v);
  draw_map(vga, v, height);
  auto redraw = [&] {
    clear_map(vga, v);
    draw_map(vga, v, height);
  };
  // The strip height depends only on the screen type and can be kept; pan_columns changes with the
  // zoom and is worked out at each pan.
  const int strip = pan_rows(v);
  for (;;) {
    pc::KeyPress k = m.keyboard().wait_key();
    if (k.ascii == '+') {
      if (zoom_in(v)) redraw();
      continue;
    }
    if (k.ascii == '-') {
      if (zoom_out(v)) redraw();
      continue;
    }
    if (k.ascii != 0 && k.ascii != 0xE0) continue;
    switch (k.scan) {
      case kScanF1:
        return;
      case kScanUp:
        if (pan_up(v)) {
          scroll_map(vga, v, 3);
          // Map rows count upwards, so the strip uncovered at the top of the screen has the
          // highest row numbers. The view has already moved, and the strip is drawn from the new
          // origin.
          draw_contours(vga, v, height, 0, v.map_first + v.map_rows - strip, kScreenWidth, strip);
        }
        break;
      case kScanDown:
        if (pan_down(v)) {
          scroll_map(vga, v, 1);
          draw_contours(vga, v, height, 0, v.map_first, kScreenWidth, strip);
        }
        break;
      case kScanLeft:
        if (pan_left(v)) {
          scroll_map(vga, v, 2);
          draw_contours(vga, v, height, 0, v.map_first, pan_columns(v), v.map_rows);
        }
        break;
      case kScanRight:
        if (pan_right(v)) {
          scroll_map(vga, v, 4);
          int w = pan_columns(v);
          draw_contours(vga, v, height, kScreenWidth - w, v.map_first, w, v.map_rows);
        }
        break;
      case kScanF6:
        if (panel_on) {
          // The rows under the panel join the map.
          const int covered = v.map_first;
          panel_on = false;
          set_map_panel(v, false);
          if (panel_shown) panel_shown(false);
          clear_panel(vga, ds);
          draw_contours(vga, v, height, 0, 0, kScreenWidth, covered);
        } else {
          panel_on = true;
          // From here on map_rows ends above the panel, so scrolling and clearing leave the
          // panel's rows alone.
          set_map_panel(v, true);
          if (panel_shown) panel_shown(true);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace skyrun
