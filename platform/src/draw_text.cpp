// Text at pixel positions: the character generator's bitmap fonts scaled by whole pixels,
// and the Hershey stroked fonts scaled to the size, both justified around the position.
#include <algorithm>
#include <cmath>

#include "draw_state.h"
#include "platform/machine.h"

namespace pc {
namespace {

struct StrokeFile {
  const char* file;
  double unit;  // pixels per font unit at size 1
};

// Indexed by TextFont. The small font is for labels: capitals 5 pixels high at size 2; the
// others have capitals of about 5 pixels per size step (21 at size 4).
constexpr StrokeFile kStrokeFiles[] = {
    {nullptr, 0},
    {nullptr, 0},
    {nullptr, 0},
    {"futural.jhf", 0.12},
    {"futuram.jhf", 0.25},
    {"rowmant.jhf", 0.25},
    {"gothiceng.jhf", 0.25},
    {"scripts.jhf", 0.25},
};

bool is_bitmap(TextFont f) {
  return f == TextFont::kBitmap8 || f == TextFont::kBitmap14 || f == TextFont::kBitmap16;
}

// Any font other than the 8 and 14 row ones gives 16, so callers test is_bitmap first.
int bitmap_height(TextFont f) {
  return f == TextFont::kBitmap8 ? 8 : f == TextFont::kBitmap14 ? 14 : 16;
}

double stroke_scale(TextFont f, int size) {
  return kStrokeFiles[int(f)].unit * size;
}

}  // namespace

// The style stays in the shared state for later measuring and drawing. Nothing is loaded here, so
// a missing stroked font file shows only at the first use.
void Draw::set_text_style(TextFont font, int size) {
  s_->font = font;
  s_->size = std::clamp(size, 1, 10);
}

void Draw::set_text_justify(HJustify h, VJustify v) {
  s_->hjust = h;
  s_->vjust = v;
}

// Only for stroked fonts, since the bitmap entries of the table have no file name. The font is
// loaded into its slot once; after a failed load the slot stays empty, and the next call tries
// again.
const StrokeFont* Draw::stroke_font() const {
  auto& slot = s_->stroke_fonts[size_t(s_->font)];
  if (!slot) {
    const char* file = kStrokeFiles[int(s_->font)].file;
    slot = StrokeFont::load(file, m_.config().program_dir);
    if (!slot) throw RuntimeError(kFileNotFound, std::string("stroked font ") + file);
  }
  return slot.get();
}

// Must advance exactly as text() does, or justified text would be off its position. Stroked widths
// are summed unrounded and rounded once at the end, so errors don't add up over a long string.
int Draw::text_width(std::string_view text) const {
  if (is_bitmap(s_->font)) return int(text.size()) * 8 * s_->size;
  const StrokeFont* f = stroke_font();
  double k = stroke_scale(s_->font, s_->size), w = 0;
  const StrokeFont::Glyph* space = f->glyph(' ');
  for (unsigned char ch : text) {
    const StrokeFont::Glyph* g = f->glyph(ch);
    // A character the font lacks takes the width of a space.
    if (!g) g = space;
    if (g) w += (g->right - g->left) * k;
  }
  return int(std::lround(w));
}

// Stroked fonts are measured from the top of the capitals to the baseline. Bottom justification
// therefore puts the baseline at y, and descenders hang below it.
int Draw::text_height() const {
  if (is_bitmap(s_->font)) return bitmap_height(s_->font) * s_->size;
  const StrokeFont* f = stroke_font();
  return int(std::lround((f->baseline() - f->cap_top()) * stroke_scale(s_->font, s_->size)));
}

void Draw::text(int x, int y, std::string_view text, int colour) {
  detail::check_colour(colour);
  detail::Surface s = surface();
  m_.capture().text(x, y, colour, text);
  m_.video().touch();
  uint32_t c = detail::colour_cell(colour);
  // Measuring loads a stroked font, so a missing file throws before any pixel is drawn.
  int64_t w = text_width(text), h = text_height();
  int64_t x0 = x, y0 = y;
  // Integer halving: a width of 15 moves the text left by 7.
  if (s_->hjust == HJustify::kCentre) x0 -= w / 2;
  if (s_->hjust == HJustify::kRight) x0 -= w;
  if (s_->vjust == VJustify::kCentre) y0 -= h / 2;
  if (s_->vjust == VJustify::kBottom) y0 -= h;
  const int size = s_->size;

  if (is_bitmap(s_->font)) {
    const Font& font = m_.fonts().get(bitmap_height(s_->font));
    const int rows = bitmap_height(s_->font);
    for (unsigned char ch : text) {
      int64_t gx = x0;
      // Advances before the clipping test, so characters outside the window still take up their
      // width.
      x0 += 8 * size;
      if (gx > s.win.x2 || gx + 8 * size <= s.win.x1 || y0 > s.win.y2 || y0 + h <= s.win.y1)
        continue;
      for (int r = 0; r < rows; ++r) {
        uint8_t bits = font.rows[ch][size_t(r)];
        // Stops once no set bits remain. Each set bit becomes a block of size x size pixels: at
        // size 2, bit k = 3 covers columns gx + 6 and gx + 7.
        for (int k = 0; bits; ++k, bits = uint8_t(bits << 1)) {
          if (!(bits & 0x80)) continue;
          for (int dy = 0; dy < size; ++dy)
            s.span_clipped(gx + k * size, gx + k * size + size - 1, y0 + r * size + dy, c);
        }
      }
    }
    return;
  }

  const StrokeFont* f = stroke_font();
  const double k = stroke_scale(s_->font, size);
  const StrokeFont::Glyph* space = f->glyph(' ');
  // The pen stays fractional and only the vertices are rounded, which keeps the spacing even at
  // small scales.
  double pen = double(x0);
  for (unsigned char ch : text) {
    const StrokeFont::Glyph* g = f->glyph(ch);
    if (!g) {
      if (space) pen += (space->right - space->left) * k;
      continue;
    }
    auto px = [&](int vx) { return std::llround(pen + (vx - g->left) * k); };
    auto py = [&](int vy) { return std::llround(double(y0) + (vy - f->cap_top()) * k); };
    for (size_t i = 0; i < g->vertices.size(); ++i) {
      const auto& v = g->vertices[i];
      if (v.pen_up) {
        // A stroke of one point still shows as a dot.
        if (i + 1 == g->vertices.size() || g->vertices[i + 1].pen_up)
          s.plot_clipped(px(v.x), py(v.y), c);
        continue;
      }
      // A drawn vertex joins to the one before it, so the first vertex of a glyph has to be
      // pen_up.
      const auto& u = g->vertices[i - 1];
      detail::line(s, px(u.x), py(u.y), px(v.x), py(v.y), c);
    }
    pen += (g->right - g->left) * k;
  }
}

}  // namespace pc
