#pragma once
// The rasteriser of the stereo view: two drawing pages in the four planes of one EGA/VGA screen,
// shown by reprogramming the palette, mesh edges drawn behind one floating horizon per image,
// and the small primitives of the panel and overlays. Everything is drawn straight into display
// memory through the emulated write registers (set/reset, map mask, bit mask, latches).
//
// Pixel bits: plane 0 page 0 image A, plane 1 page 0 image B, plane 2 page 1 image A, plane 3
// page 1 image B. On the page shown, neither bit is white, A only red, B only cyan, both black.
#include <array>
#include <cstdint>

namespace pc {
class Vga;
class Video;
}  // namespace pc

namespace skyrun {

inline constexpr int kScreenWidth = 640;
inline constexpr int kBytesPerRow = 80;

// EGA colour values of the scheme.
inline constexpr uint8_t kWhite = 63, kRed = 36, kCyan = 27, kBlack = 0;

enum class Image { kA, kB };  // A: red, shifted right for distant points; B: cyan, left

struct ScreenXY {
  int32_t x = 0, y = 0;  // screen pixels, possibly far outside the screen
};

struct DrawState {
  bool vga = true;            // 640x480; false: the 640x350 EGA screen
  int page = 0;               // the page being drawn
  uint8_t draw_planes = 3;    // 3 (page 0) or 12 (page 1)
  uint8_t colour_a = 1;       // 1 or 4
  uint8_t colour_b = 2;       // 2 or 8
  int16_t view_bottom = 379;  // last row of the 3-D view
  uint16_t view_bytes = 380 * kBytesPerRow;
  // Per column, the byte offset y x 80 + x / 8 of the highest pixel drawn so far in that column.
  std::array<uint16_t, kScreenWidth> horizon_a{}, horizon_b{};
  bool stereo_on = true;  // false: both images coincide and every line is black
};

int screen_rows(const DrawState& ds);  // 480 or 350
int panel_top(const DrawState& ds);    // 380 or 264: the first row of the instrument panel
int16_t view_bottom_for(bool vga, bool panel_shown);

// Sets the mode (12h VGA, 10h EGA) and loads the full palette: entry i gets the colour of
// i mod 4, so page 0 is shown.
void open_stereo_screen(pc::Video& video, DrawState& ds, bool vga);
void full_load(pc::Vga& vga);

// The other page becomes the one drawn: planes 12 and colours 4, 8, or planes 3 and 1, 2.
void swap_page(DrawState& ds);
// Sets view_bottom, fills both horizons with the first row below the view, and clears the view
// area of `planes` (the panel area is left alone).
void begin_page(pc::Vga& vga, DrawState& ds, uint8_t planes, bool panel_shown);
// Palette states: the shown colour depends only on the given page's two bits; see-through
// shows the page being drawn on top of the page on display.
void show_page(pc::Vga& vga, int page);
void see_through(pc::Vga& vga, int page_drawn);

// One mesh edge in one image, behind that image's horizon: line mode, and fill mode (each
// column filled from the horizon up to just below the edge). Colour 0 draws nothing but still
// raises the horizon (shadows).
void edge_line(pc::Vga& vga, DrawState& ds, Image image, ScreenXY p1, ScreenXY p2, uint8_t colour);
void edge_fill(pc::Vga& vga, DrawState& ds, Image image, ScreenXY p1, ScreenXY p2, uint8_t colour);

// Primitives without a horizon; a line with an end outside 0..639 x 0..479 is not drawn.
// solid_line writes all four planes (the pixel becomes the colour); plane_line and plane_pixel
// set the colour's bits and leave the other planes alone.
void solid_line(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t colour);
void plane_line(pc::Vga& vga, int x1, int y1, int x2, int y2, uint8_t colour);
void plane_pixel(pc::Vga& vga, int x, int y, uint8_t colour);
// The panel area (rows 380..479, or 264..349 on EGA) becomes 0 in all planes.
void clear_panel(pc::Vga& vga, const DrawState& ds);
// Following plane writes go to these planes (sequencer map mask).
void select_planes(pc::Vga& vga, uint8_t planes);

}  // namespace skyrun
