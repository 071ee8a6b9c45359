#include "platform/video.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/font.h"
#include "platform/machine.h"

namespace pc {
namespace {

constexpr uint8_t kDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr int kTextBytes = 0x8000;

uint32_t rgb6(int r, int g, int b) {
  auto c = [](int v) { return uint32_t((v * 255 + 31) / 63); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace

uint32_t Video::ega_rgb(uint8_t v) {
  int r = ((v >> 2) & 1) * 42 + ((v >> 5) & 1) * 21;
  int g = ((v >> 1) & 1) * 42 + ((v >> 4) & 1) * 21;
  int b = (v & 1) * 42 + ((v >> 3) & 1) * 21;
  return rgb6(r, g, b);
}

Video::Video(Machine& m, Adapter adapter, const Fonts& fonts)
    : m_(m), adapter_(adapter), fonts_(fonts), text_(kTextBytes, 0) {
  for (auto& p : planes_) p.assign(kPlaneSize, 0);
  grid_.assign(80 * 60, ' ');
  for (int i = 0; i < 64; ++i) {
    uint32_t c = ega_rgb(uint8_t(i));
    dac_[i] = {uint8_t((c >> 16) * 63 / 255), uint8_t(((c >> 8) & 255) * 63 / 255),
               uint8_t((c & 255) * 63 / 255)};
  }
  std::memcpy(palette_.data(), kDefaultPalette, 16);
  // Text memory at B800:0000.
  m_.bus().map_memory(
      0xB8000, 0xBFFFF, [this](uint32_t a) { return text_[(a - 0xB8000) & (kTextBytes - 1)]; },
      [this](uint32_t a, uint8_t v) {
        text_[(a - 0xB8000) & (kTextBytes - 1)] = v;
        ++generation_;
      });
  set_mode(3, 25);
}

void Video::set_mode(int mode, int text_rows) {
  if (mode != 3 && mode != 0x10 && mode != 0x12)
    throw RuntimeError(kIllegalFunctionCall, "video mode");
  if (mode == 0x12 && adapter_ != Adapter::kVga)
    throw RuntimeError(kIllegalFunctionCall, "no 640x480 mode");
  if (mode != 3 && adapter_ == Adapter::kNone)
    throw RuntimeError(kIllegalFunctionCall, "no graphics adapter");
  if (text_rows != 25 && text_rows != 43) throw RuntimeError(kIllegalFunctionCall, "text rows");
  mode_ = mode;
  text_rows_ = mode == 0x12 ? 30 : text_rows;
  for (size_t i = 0; i < text_.size(); i += 2) {
    text_[i] = ' ';
    text_[i + 1] = 0x07;
  }
  for (auto& p : planes_) std::fill(p.begin(), p.end(), uint8_t(0));
  std::fill(grid_.begin(), grid_.end(), uint8_t(' '));
  std::memcpy(palette_.data(), kDefaultPalette, 16);
  display_start_ = 0;
  cur_row_ = cur_col_ = 0;
  cursor_on_ = mode == 3;
  screen_on_ = true;
  m_.bus().pokew(0x40, 0x49, uint16_t(mode));
  m_.bus().poke(0x40, 0x84, uint8_t(text_rows_ - 1));
  ++generation_;
}

int Video::width() const {
  if (mode_ == 3) return 80 * cell_width();
  return 640;
}

int Video::height() const {
  if (mode_ == 0x12) return 480;
  if (mode_ == 3 && cell_width() == 9) return 400;
  return 350;
}

int Video::cell_width() const {
  return mode_ == 3 && text_rows_ == 25 && adapter_ == Adapter::kVga ? 9 : 8;
}

int Video::cell_height() const {
  if (mode_ == 0x12) return 16;
  if (text_rows_ == 43) return 8;
  if (mode_ == 3 && adapter_ == Adapter::kVga) return 16;
  return 14;
}

void Video::set_dac(int index, uint8_t r, uint8_t g, uint8_t b) {
  dac_[index & 255] = {uint8_t(r & 63), uint8_t(g & 63), uint8_t(b & 63)};
  ++generation_;
}

uint32_t Video::colour_rgb(int index) const {
  const auto& d = dac_[palette_[index & 15]];
  return rgb6(d[0], d[1], d[2]);
}

int Video::pixel_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= 640 || y >= height()) return 0;
  size_t off = (display_start_ + size_t(y) * 80 + size_t(x) / 8) & (kPlaneSize - 1);
  int bit = 7 - (x & 7), c = 0;
  for (int p = 0; p < 4; ++p) c |= ((planes_[p][off] >> bit) & 1) << p;
  return c;
}

void Video::draw_cell(int row, int col, uint8_t ch, int fg, int bg) {
  if (row < 0 || col < 0 || row >= text_rows_ || col >= 80) return;
  grid_[size_t(row) * 80 + size_t(col)] = ch;
  const Font& f = fonts_.get(cell_height());
  int h = cell_height();
  for (int y = 0; y < h; ++y) {
    int py = row * h + y;
    if (py >= height()) break;
    size_t off = (display_start_ + size_t(py) * 80 + size_t(col)) & (kPlaneSize - 1);
    uint8_t bits = f.rows[ch][y];
    for (int p = 0; p < 4; ++p) {
      uint8_t fgp = (fg >> p) & 1 ? 0xFF : 0x00;
      uint8_t bgp = (bg >> p) & 1 ? 0xFF : 0x00;
      planes_[p][off] = uint8_t((bits & fgp) | (~bits & bgp));
    }
  }
  ++generation_;
}

void Video::scroll_cells(int top, int bottom, int lines, int bg) {
  if (top < 0) top = 0;
  if (bottom >= text_rows_) bottom = text_rows_ - 1;
  if (top > bottom || lines <= 0) return;
  int h = cell_height();
  int rows = bottom - top + 1;
  if (lines > rows) lines = rows;
  for (int r = top; r <= bottom; ++r) {
    int src = r + lines;
    for (int y = 0; y < h; ++y) {
      int dy = r * h + y;
      if (dy >= height()) continue;
      size_t doff = (display_start_ + size_t(dy) * 80) & (kPlaneSize - 1);
      for (int p = 0; p < 4; ++p) {
        if (src <= bottom && src * h + y < height()) {
          size_t soff = (display_start_ + size_t(src * h + y) * 80) & (kPlaneSize - 1);
          std::memmove(&planes_[p][doff], &planes_[p][soff], 80);
        } else {
          std::memset(&planes_[p][doff], (bg >> p) & 1 ? 0xFF : 0x00, 80);
        }
      }
    }
    for (int c = 0; c < 80; ++c)
      grid_[size_t(r) * 80 + c] = src <= bottom ? grid_[size_t(src) * 80 + c] : ' ';
  }
  ++generation_;
}

uint8_t Video::grid_char(int row, int col) const {
  if (row < 0 || col < 0 || row >= text_rows_ || col >= 80) return ' ';
  if (mode_ == 3) return text_[(size_t(row) * 80 + size_t(col)) * 2];
  return grid_[size_t(row) * 80 + size_t(col)];
}

void Video::clear_grid() {
  std::fill(grid_.begin(), grid_.end(), uint8_t(' '));
  ++generation_;
}

void Video::render(Frame& out, bool blink_visible) const {
  out.width = width();
  out.height = height();
  out.pixels.assign(size_t(out.width) * out.height, 0);
  if (!screen_on_) return;
  if (mode_ == 3)
    render_text(out, blink_visible);
  else
    render_planar(out);
}

void Video::render_text(Frame& out, bool blink_visible) const {
  const int cw = cell_width(), ch = cell_height();
  const Font& f = fonts_.get(ch);
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = colour_rgb(i);
  for (int row = 0; row < text_rows_; ++row) {
    for (int col = 0; col < 80; ++col) {
      size_t cell = (size_t(row) * 80 + size_t(col)) * 2;
      uint8_t c = text_[cell], a = text_[cell + 1];
      int fg = a & 15, bg = blink_ ? (a >> 4) & 7 : a >> 4;
      bool hidden = blink_ && (a & 0x80) && !blink_visible;
      bool cursor = cursor_on_ && blink_visible && row == cur_row_ && col == cur_col_;
      for (int y = 0; y < ch; ++y) {
        int py = row * ch + y;
        if (py >= out.height) break;
        uint32_t bits = hidden ? 0 : f.rows[c][y];
        // The ninth column repeats the eighth for the line-drawing characters.
        if (cw == 9) bits = (bits << 1) | ((c >= 0xC0 && c <= 0xDF) ? (bits & 1) : 0);
        if (cursor && (y == ch - 3 || y == ch - 2)) bits = (1u << cw) - 1;
        uint32_t* dst = &out.pixels[size_t(py) * out.width + size_t(col) * cw];
        for (int x = 0; x < cw; ++x) dst[x] = (bits >> (cw - 1 - x)) & 1 ? rgb[fg] : rgb[bg];
      }
    }
  }
}

void Video::render_planar(Frame& out) const {
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) rgb[i] = colour_rgb(i);
  // Spread table: for a plane byte, the 8 pixels' bit for that plane, one per output nibble.
  static const auto kSpread = [] {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      for (int x = 0; x < 8; ++x)
        if (b & (0x80 >> x)) t[b] |= 1u << (x * 4);
    return t;
  }();
  for (int y = 0; y < out.height; ++y) {
    uint32_t* dst = &out.pixels[size_t(y) * out.width];
    size_t row = display_start_ + size_t(y) * 80;
    for (int xb = 0; xb < 80; ++xb) {
      size_t off = (row + size_t(xb)) & (kPlaneSize - 1);
      uint32_t nib = kSpread[planes_[0][off]] | (kSpread[planes_[1][off]] << 1) |
                     (kSpread[planes_[2][off]] << 2) | (kSpread[planes_[3][off]] << 3);
      for (int x = 0; x < 8; ++x) dst[xb * 8 + x] = rgb[(nib >> (x * 4)) & 15];
    }
  }
}

}  // namespace pc
