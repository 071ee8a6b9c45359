#pragma once
// The large contour map: the whole region from above as contour lines, itself in stereo (each
// contour pixel is drawn once per image, the two closer together the higher the ground). The
// user zooms in three steps and pans in four directions; a pan moves the picture inside display
// memory with the latch copy and computes only the uncovered strip.
#include <cstdint>
#include <functional>

#include "skyrun/render/raster.h"

namespace pc {
class Machine;
class Vga;
}  // namespace pc

namespace skyrun {

struct TerrainCache;

// `map_view`: what the map shows and where.
struct MapView {
  int16_t map_step = 4;         // grid samples per screen pixel: 4, 2 or 1
  int16_t pan_amount = 32;      // samples per pan key: 8 x map_step
  int16_t map_a0 = 256;         // A of the screen's left column
  int16_t map_b0 = -400;        // B of the screen's bottom row (with the panel on)
  int16_t map_rows = 380;       // rows drawn
  int16_t map_first = 100;      // rows between the bottom of the screen and the first row drawn
  int16_t panel_samples = 100;  // B steps hidden by the panel at step 1
  bool vga = true;
};

// The start values for the screen and the panel.
MapView start_map_view(bool vga, bool panel_shown);
// The map area after F6: grows by the panel's rows (panel off) or shrinks (on).
void set_map_panel(MapView& v, bool panel_shown);

// Contour levels and stereo offsets of a step (8, 4, 2 or 1).
struct ContourStep {
  int16_t mask;   // contour lines every `mask` height steps
  int16_t base;   // the offset of height 0 in each image
  int16_t shift;  // height bits dropped for the offset
};
ContourStep contour_step(int16_t step);

// The columns each image's pixel of a contour at level L is moved by: image A to the right,
// image B to the left. Highest ground (255) lies on the screen plane.
struct ContourOffsets {
  int16_t right, left;
};
ContourOffsets contour_offsets(int16_t step, int level);
// The level of a sample's height: its low bits cleared to the step's mask, except 255.
int contour_level(int16_t step, uint8_t height);

// Heights read by the map: 0 outside the grid.
using MapHeight = std::function<uint8_t(int a, int b)>;
MapHeight map_heights(TerrainCache& cache);

// What screen column x and the row k rows above the bottom of the screen show: A = map_a0 +
// step x; B = map_b0 + step k on VGA, map_b0 + step round(4k / 3) on EGA, where three rows
// cover four steps.
int32_t map_column_a(const MapView& v, int x);
int32_t map_row_b(const MapView& v, int k);
// The row of the screen that lies k rows above its bottom.
int map_screen_row(const MapView& v, int k);

// Plots the contour pixels of the screen rectangle whose left column is x0 and whose lowest
// row lies `first_row` rows above the bottom of the screen, `width` columns by `rows` rows.
// Image A in colour 1, image B in colour 2; each image is clipped to the rectangle.
void draw_contours(pc::Vga& vga, const MapView& v, const MapHeight& height, int x0, int first_row,
                   int width, int rows);
// The whole map area for the view.
void draw_map(pc::Vga& vga, const MapView& v, const MapHeight& height);

// Moves the map area's bytes in all four planes with the latch copy and clears the uncovered
// part: 1 content up and 3 down (8 rows, 6 on EGA), 2 content right and 4 left (one byte).
void scroll_map(pc::Vga& vga, const MapView& v, int direction);

// The keys of the map, on the view alone: true when the view changed (a pan that would take
// the screen centre out of the grid, or a zoom past the steps, changes nothing).
bool zoom_in(MapView& v);
bool zoom_out(MapView& v);
bool pan_up(MapView& v);
bool pan_down(MapView& v);
bool pan_left(MapView& v);
bool pan_right(MapView& v);

// The dialogue: page 0 shown and cleared, the map at step 4, then the keys until F1. F6 turns
// the instrument panel off and on; `panel_on` follows it, and `panel_shown(on)` draws the
// panel or takes away what it keeps outside display memory (its texts).
void run_contour_map(pc::Machine& m, DrawState& ds, const MapHeight& height, bool& panel_on,
                     const std::function<void(bool on)>& panel_shown);

}  // namespace skyrun
