#pragma once
// The main screen of the editor: separator, tool bar with its icons, message band, colour
// squares and palette; the two pointer shapes; the hidden scratch page.
#include "pxldraw/editor/editor.h"

namespace pxldraw {

// Hides the pointer while it lives (when it was shown) and shows it again at the end.
class PointerHidden {
 public:
  explicit PointerHidden(Editor& e);
  ~PointerHidden();
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;

 private:
  Editor& e_;
  bool was_visible_;
};

void show_pointer(Editor& e);
void hide_pointer(Editor& e);

// The ring with a cross over the drawing area (hot spot 7,7), the arrow over the menus (1,1).
PointerShape drawing_pointer();
PointerShape menu_pointer();
void set_pointer_shape(Editor& e, bool menu);
// The drawing shape above row 350, the menu shape below it; on row 350 the shape stays.
void follow_pointer_shape(Editor& e, int y);

inline constexpr int kCells = 20;
int cell_left(int cell);  // x0 of a tool-bar cell
// Tool-bar cell under x (76+25k..99+25k), or -1 on an outline column or outside.
int tool_cell_at(int x);
// Palette cell under x (176+25k..199+25k), or -1.
int palette_cell_at(int x);
int cell_of_tool(Tool t);

// The icon of one tool-bar cell, drawn whole inside the cell's interior (x0+1..x0+24, rows
// 351..374).
void draw_icon(pc::Draw& d, int cell);
void draw_tool_bar(Editor& e);  // cell outlines and every icon, none inverted
void invert_icon(Editor& e, int cell);
void draw_colour_squares(Editor& e);
void draw_palette(Editor& e);
void clear_message_band(Editor& e);
void clear_scratch_page(Editor& e);

// Clears the screen and builds it anew: separator, drawing pointer at (319, 239), tool
// bar, colour squares, palette and the picture.
void build_main_screen(Editor& e);

}  // namespace pxldraw
