/*
 * Draws the fixed parts of the main screen, maps x positions to cells, and keeps the mouse
 * pointer's visibility and shape in step with the editor's state. Drawing and cell lookup share
 * one grid of 25-pixel steps, so a change to one side must be made in the other. Functions that
 * paint visible parts hold a PointerHidden, because the pointer's image lies in the same pixels.
 * build_main_screen runs them all, and redraws the picture from the command buffer, so it can
 * restore the screen after a mode change.
 */
#include "pxldraw/editor/screen.h"

#include <cmath>
#include <string>

#include "platform/machine.h"
#include "pxldraw/editor/picture.h"

namespace pxldraw {

namespace {

constexpr int kWhite = 15;
constexpr int kBarTop = 350, kBarBottom = 375;
constexpr int kPaletteTop = 450, kPaletteBottom = 475;
constexpr double kPi = 3.14159265358979;

// The labels run down a diagonal of the cell. Every letter of the small font at size 2 takes
// 6 by 6 pixels from its place, so the last one, at x0+18 and row 367, ends a pixel short of
// the cell's outline on both sides (the interior is x0+1..x0+24, rows 351..374).
void label(pc::Draw& d, int x0, const char* text) {
  static constexpr int kDx[] = {3, 8, 13, 18}, kDy[] = {352, 357, 362, 367};
  d.set_text_style(pc::TextFont::kSmall, 2);
  d.set_text_justify(pc::HJustify::kLeft, pc::VJustify::kTop);
  for (int i = 0; text[i] && i < 4; ++i)
    d.text(x0 + kDx[i], kDy[i], std::string(1, text[i]), kWhite);
}

}  // namespace

// Works in coordinates relative to the cell's left outline and leaves cells without a case blank.
// The text cases change the font and justification and do not restore them; draw_tool_bar sets the
// justification back after its loop.
void draw_icon(pc::Draw& d, int cell) {
  const int x0 = cell_left(cell);
  switch (cell) {
    case 0:
      d.pixel(x0 + 13, 363, kWhite);
      break;
    case 1:
      d.set_text_style(pc::TextFont::kBitmap8, 2);
      d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
      d.text(x0 + 13, 363, "A", kWhite);
      break;
    case 2:
      d.line(x0 + 5, 370, x0 + 20, 355, kWhite);
      break;
    case 3:
      // The centre is the cell's bottom left corner. Running from 10 to 80 degrees instead of a
      // full quarter keeps the ends off the outlines: with radius 22 the arc spans about x0+4 to
      // x0+22 and rows 353 to 371.
      d.arc(x0, 375, 22, 10 * kPi / 180, 80 * kPi / 180, kWhite, 1.0);
      break;
    case 4:
      d.fill_polygon({{x0 + 10, 357}, {x0 + 5, 362}, {x0 + 10, 367}, {x0 + 15, 362}}, kWhite);
      d.line(x0 + 14, 367, x0 + 18, 367, kWhite);
      d.line(x0 + 15, 369, x0 + 17, 369, kWhite);
      d.pixel(x0 + 16, 371, kWhite);
      break;
    case 5:
      d.ellipse(x0 + 12, 362, 10, 4, kWhite);
      break;
    case 6:
      d.circle(x0 + 12, 362, 8, kWhite, 1.0);
      break;
    case 7:
      d.line(x0 + 12, 354, x0 + 20, 370, kWhite);
      d.line(x0 + 20, 370, x0 + 4, 370, kWhite);
      d.line(x0 + 4, 370, x0 + 12, 354, kWhite);
      break;
    case 8:
      d.rectangle(x0 + 5, 354, x0 + 19, 370, kWhite);
      break;
    case 11:
      d.line(x0 + 17, 354, x0 + 17, 368, kWhite);
      d.ellipse(x0 + 12, 368, 5, 2, kWhite);
      break;
    case 12:
      // Colour 4 is neither black nor white, so invert_icon leaves this octagon as it is and
      // changes just the ground around it.
      d.fill_polygon({{x0 + 8, 354},
                      {x0 + 16, 354},
                      {x0 + 21, 359},
                      {x0 + 21, 365},
                      {x0 + 16, 370},
                      {x0 + 8, 370},
                      {x0 + 3, 365},
                      {x0 + 3, 359}},
                     4);
      break;
    case 13:
      label(d, x0, "VIEW");
      break;
    case 14:
      label(d, x0, "MOVE");
      break;
    case 15:
      label(d, x0, "UNDO");
      break;
    case 16:
      label(d, x0, "LOAD");
      break;
    case 17:
      label(d, x0, "SAVE");
      break;
    case 18: {
      // NEW in larger letters: size 3 (up to 9 by 9 pixels a letter) is the largest at which
      // the three fit down the diagonal; the W of size 4 would end past the cell.
      static constexpr int kDx[] = {2, 9, 15}, kDy[] = {352, 358, 365};
      d.set_text_style(pc::TextFont::kSmall, 3);
      d.set_text_justify(pc::HJustify::kLeft, pc::VJustify::kTop);
      for (int i = 0; i < 3; ++i) d.text(x0 + kDx[i], kDy[i], std::string(1, "NEW"[i]), kWhite);
      break;
    }
    case 19:
      label(d, x0, "EXIT");
      break;
    default:
      break;
  }
}

namespace {

// Builds a 16x16 shape from rows of characters: 'X' pointer pixels inverted, '#' black,
// '.' untouched.
PointerShape shape_from(const char* const rows[16], int hot_x, int hot_y) {
  PointerShape s;
  for (int r = 0; r < 16; ++r) {
    // The screen mask is ANDed with the picture and the pointer mask then XORed, so 1 and 0 leave
    // a pixel alone, 1 and 1 invert it, and 0 and 0 make it black.
    uint16_t screen = 0xFFFF, pointer = 0;
    for (int c = 0; c < 16 && rows[r][c]; ++c) {
      // The leftmost column is the highest bit: an X in column 1 sets 0x4000.
      uint16_t bit = uint16_t(0x8000 >> c);
      if (rows[r][c] == 'X') pointer |= bit;
      if (rows[r][c] == '#') screen &= uint16_t(~bit);
    }
    s.screen_mask[size_t(r)] = screen;
    s.pointer_mask[size_t(r)] = pointer;
  }
  s.hot_x = int16_t(hot_x);
  s.hot_y = int16_t(hot_y);
  return s;
}

}  // namespace

// Remembers the state found, so these objects can be nested: an inner one finds the pointer hidden
// and leaves showing it to the outer one.
PointerHidden::PointerHidden(Editor& e) : e_(e), was_visible_(e.mouse_state.visible != 0) {
  if (was_visible_) hide_pointer(e_);
}

PointerHidden::~PointerHidden() {
  if (was_visible_) show_pointer(e_);
}

// The check on both calls matters because mouse drivers count hides: two hides in a row would need
// two shows before the pointer came back.
void show_pointer(Editor& e) {
  if (!e.mouse_state.visible) e.mouse.show_pointer(e.mouse_state);
}

void hide_pointer(Editor& e) {
  if (e.mouse_state.visible) e.mouse.hide_pointer(e.mouse_state);
}

// Row 7 and column 7 form the cross, so the hot spot is its crossing point. Made of inverting
// pixels alone, the shape has no colour of its own.
PointerShape drawing_pointer() {
  static const char* const kRows[16] = {
      ".....XXXXX......", "...XX..X..XX....", "..X....X....X...", ".X.....X.....X..",
      ".X.....X.....X..", "X......X......X.", "X......X......X.", "XXXXXXXXXXXXXXX.",
      "X......X......X.", "X......X......X.", ".X.....X.....X..", ".X.....X.....X..",
      "..X....X....X...", "...XX..X..XX....", ".....XXXXX......", "................"};
  return shape_from(kRows, 7, 7);
}

PointerShape menu_pointer() {
  static const char* const kRows[16] = {
      "................", ".X..............", ".XX.............", ".XXX............",
      ".XXXX...........", ".XXXXX..........", ".XXXXXX.........", ".XXXXXXX........",
      ".XXXXXXXX.......", ".XXXXXXXXX......", ".XXXXXX.........", ".XX.XXX.........",
      ".X...XXX........", ".....XXX........", "......XXX.......", "......XXX......."};
  return shape_from(kRows, 1, 1);
}

void set_pointer_shape(Editor& e, bool menu) {
  e.mouse.set_graphics_pointer(e.mouse_state, menu ? menu_pointer() : drawing_pointer());
  e.menu_pointer = menu;
}

// Compares with the flag kept by set_pointer_shape, so the driver is called on a change of zone
// and not for every mouse movement.
void follow_pointer_shape(Editor& e, int y) {
  if (y < kMenuTop && e.menu_pointer) set_pointer_shape(e, false);
  if (y > kMenuTop && !e.menu_pointer) set_pointer_shape(e, true);
}

// Cell 0 starts at 75 and cell 19 at 550. Neighbours share an outline column, as x0 + 25 is the
// next cell's x0.
int cell_left(int cell) {
  return 75 + 25 * cell;
}

int tool_cell_at(int x) {
  // Needed before the division, which rounds towards zero: x = 75 would give -1 / 25 = 0 and pass
  // as cell 0.
  if (x < 76) return -1;
  int k = (x - 76) / 25;
  // x = 100 gives k = 0 but lies past 99, so the outline column yields -1; x = 101 is the first
  // column of cell 1.
  if (k >= kCells || x > 99 + 25 * k) return -1;
  return k;
}

int palette_cell_at(int x) {
  if (x < 176) return -1;
  int k = (x - 176) / 25;
  // The last square ends at 199 + 25 * 15 = 574, so its right outline at 575 is refused.
  if (k >= 16 || x > 199 + 25 * k) return -1;
  return k;
}

int cell_of_tool(Tool t) {
  switch (t) {
    case Tool::kPixel:
      return 0;
    case Tool::kText:
      return 1;
    case Tool::kLine:
    case Tool::kThickLine:
      return 2;
    case Tool::kFill:
      return 4;
    case Tool::kEllipse:
      return 5;
    case Tool::kCircle:
      return 6;
    case Tool::kTriangle:
      return 7;
    case Tool::kRectangle:
      return 8;
  }
  return 0;
}

void draw_tool_bar(Editor& e) {
  PointerHidden hidden(e);
  pc::Draw& d = e.draw();
  for (int k = 0; k < kCells; ++k) {
    const int x0 = cell_left(k);
    d.bar(x0 + 1, kBarTop + 1, x0 + 24, kBarBottom - 1, 0);
    d.rectangle(x0, kBarTop, x0 + 25, kBarBottom, kWhite);
    // Icons stay inside their cell, so the outlines stay whole whatever the font's size.
    d.set_window(x0 + 1, kBarTop + 1, x0 + 24, kBarBottom - 1);
    draw_icon(d, k);
    d.reset_window();
  }
  // Label icons leave the text justified left and top; later text gets the centred setting back.
  d.set_text_justify(pc::HJustify::kCentre, pc::VJustify::kCentre);
}

// Swaps black and white inside the outline, so a second call restores the icon. The pixel is read
// once into c, which keeps the second test from undoing the first.
void invert_icon(Editor& e, int cell) {
  PointerHidden hidden(e);
  pc::Draw& d = e.draw();
  const int x0 = cell_left(cell);
  for (int y = kBarTop + 1; y <= kBarTop + 24; ++y)
    for (int x = x0 + 1; x <= x0 + 24; ++x) {
      int c = d.get_pixel(x, y);
      if (c == kWhite) d.pixel(x, y, 0);
      if (c == 0) d.pixel(x, y, kWhite);
    }
}

void draw_colour_squares(Editor& e) {
  PointerHidden hidden(e);
  pc::Draw& d = e.draw();
  d.bar(75, 425, 125, 475, e.left_colour);
  d.rectangle(75, 425, 125, 475, kWhite);
  // Column 125 belongs to both squares.
  d.bar(125, 425, 175, 475, e.right_colour);
  d.rectangle(125, 425, 175, 475, kWhite);
}

void draw_palette(Editor& e) {
  PointerHidden hidden(e);
  pc::Draw& d = e.draw();
  for (int k = 0; k < 16; ++k) {
    d.bar(175 + 25 * k, kPaletteTop, 200 + 25 * k, kPaletteBottom, k);
    d.rectangle(175 + 25 * k, kPaletteTop, 200 + 25 * k, kPaletteBottom, kWhite);
  }
}

void clear_message_band(Editor& e) {
  PointerHidden hidden(e);
  e.draw().bar(0, 385, 639, 415, 0);
}

void clear_scratch_page(Editor& e) {
  pc::Draw& d = e.draw();
  d.set_active_page(kScratchPage);
  d.clear(0);
  // Without this, later drawing would land on the hidden page.
  d.set_active_page(kPage);
}

void build_main_screen(Editor& e) {
  pc::Draw& d = e.draw();
  hide_pointer(e);
  d.set_active_page(kPage);
  d.set_visual_page(kPage);
  // A window left set by earlier drawing could confine what follows, so it goes before the clear.
  d.reset_window();
  d.clear(0);
  d.line(0, 350, 639, 350, kWhite);
  // The drawing shape fits the position set next, which lies above the menus.
  set_pointer_shape(e, false);
  e.mouse.set_position(e.mouse_state, 319, 239);
  draw_tool_bar(e);
  draw_colour_squares(e);
  draw_palette(e);
  redraw_picture(e);
  clear_scratch_page(e);
  show_pointer(e);
}

}  // namespace pxldraw
