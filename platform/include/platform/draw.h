#pragma once
// The drawing library of the 16-colour graphics modes. It works on the planes directly
// (byte-wide spans, four planes at once), never through the register model. Coordinates
// are screen pixels and stay absolute when a viewing window is set; everything is clipped
// to the window, so huge or negative values are safe. A colour outside 0..15 or another
// argument the library refuses raises RuntimeError(kIllegalFunctionCall), as does drawing
// on the text screen.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pc {

class Machine;
class StrokeFont;
namespace detail {
struct Surface;
}

struct Point {
  int x = 0, y = 0;
};

// A captured rectangle: per row, planes 0..3 of bytes_per_row() packed bytes (bit 7 left).
struct Image {
  int width = 0, height = 0;  // of the part that lay on the screen
  int dx = 0, dy = 0;         // where that part sits inside the rectangle asked for
  std::vector<uint8_t> bits;
  int bytes_per_row() const { return (width + 7) / 8; }
  bool empty() const { return width <= 0 || height <= 0; }
};

enum class PutOp { kCopy, kXor, kOr, kAnd, kNot };
enum class TextFont { kBitmap8, kBitmap14, kBitmap16, kSmall, kSans, kTriplex, kGothic, kScript };
enum class HJustify { kLeft, kCentre, kRight };
enum class VJustify { kTop, kCentre, kBottom };

class Draw {
 public:
  explicit Draw(Machine& m);
  ~Draw();

  // Pages: two in 640x350 (the second at 8000h), two in 640x480 (the second a hidden
  // surface). Drawing goes to the active page; the visual page is shown.
  void set_active_page(int page);
  void set_visual_page(int page);
  int active_page() const;
  int width() const;   // 640
  int height() const;  // 350 or 480

  // Viewing window (inclusive corners, any order); must lie on the screen.
  void set_window(int x1, int y1, int x2, int y2);
  void reset_window();  // the whole screen
  // Circle aspect: vertical over horizontal size on the screen. Default 4/3 x height/width
  // (0.7292 in 640x350, 1 in 640x480), so that circles look round on a 4:3 monitor.
  void set_aspect(double aspect);
  double aspect() const;

  void clear(int colour = 0);  // the whole active page
  void clear_window(int colour = 0);
  void pixel(int x, int y, int colour);
  int get_pixel(int x, int y) const;                      // -1 off the screen
  void line(int x1, int y1, int x2, int y2, int colour);  // both end points drawn
  void rectangle(int x1, int y1, int x2, int y2, int colour);
  void bar(int x1, int y1, int x2, int y2, int colour);  // filled rectangle

  // Circles take a radius and an aspect: below 1 the radius is horizontal and the vertical
  // radius is radius x aspect; above 1 the radius is vertical and the horizontal radius is
  // radius / aspect. Arc angles are radians counter-clockwise from 3 o'clock, within
  // -2pi..2pi; a negative angle also draws the radius line to that end.
  void circle(int cx, int cy, int r, int colour);
  void circle(int cx, int cy, int r, int colour, double aspect);
  void arc(int cx, int cy, int r, double start, double end, int colour);
  void arc(int cx, int cy, int r, double start, double end, int colour, double aspect);
  void ellipse(int cx, int cy, int rx, int ry, int colour);
  void ellipse_arc(int cx, int cy, int rx, int ry, double start, double end, int colour);

  // Fills the 4-connected region around (x, y) up to pixels of `border` and the window
  // edge; a start on a border pixel or outside the window fills nothing.
  void flood_fill(int x, int y, int colour, int border);
  // Fills the polygon (even-odd rule) and draws its outline, both in `colour`.
  void fill_polygon(const std::vector<Point>& points, int colour);

  Image get_image(int x1, int y1, int x2, int y2) const;
  void put_image(int x, int y, const Image& image, PutOp op = PutOp::kCopy);

  // Text at a pixel position, only the character pixels drawn. Bitmap fonts scale by
  // `size` (1..10); stroked fonts from the Hershey data scale with it too. Every string is
  // also reported to the capture (text.log and the script's "until").
  void set_text_style(TextFont font, int size);
  void set_text_justify(HJustify h, VJustify v);
  void text(int x, int y, std::string_view cp437, int colour);
  int text_width(std::string_view cp437) const;
  int text_height() const;

 private:
  detail::Surface surface() const;
  void sync() const;
  void plot_ellipse(int cx, int cy, int rx, int ry, double start, double end, bool whole,
                    int colour);
  const StrokeFont* stroke_font() const;

  Machine& m_;
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pc
