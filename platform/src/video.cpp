/*
 * Holds the picture of an emulated EGA or VGA display and turns it into pixels. Text lies in a
 * buffer of character and attribute pairs reached through row_slot_; graphics lies in vram_, where
 * one 32-bit word carries a byte of each of the four planes. Programs reach both through the bus
 * windows mapped in the constructor, other code through the cell methods. Changes to the picture
 * raise generation_, and render builds a frame from the current state, taking colours through
 * palette_ and then dac_.
 */
#include "platform/video.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/errors.h"
#include "platform/font.h"
#include "platform/machine.h"

namespace pc {
namespace {

constexpr uint8_t kDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr int kTextBytes = 0x8000;
// The renderer stores two pixels with one 64-bit write, lowest half first.
static_assert(std::endian::native == std::endian::little);

uint32_t rgb6(int r, int g, int b) {
  // Scales 0..63 to 0..255 with rounding: 21 gives 85, 42 gives 170 and 63 gives 255.
  auto c = [](int v) { return uint32_t((v * 255 + 31) / 63); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

}  // namespace

// Each colour has a two-thirds bit (2, 1, 0 for red, green, blue) and a one-third bit (5, 4, 3).
// Value 0x14 has bits 4 and 2 set: red 42, green 21, blue 0, which is brown.
uint32_t Video::ega_rgb(uint8_t v) {
  int r = ((v >> 2) & 1) * 42 + ((v >> 5) & 1) * 21;
  int g = ((v >> 1) & 1) * 42 + ((v >> 4) & 1) * 21;
  int b = (v & 1) * 42 + ((v >> 3) & 1) * 21;
  return rgb6(r, g, b);
}

Video::Video(Machine& m, Adapter adapter, const Fonts& fonts)
    : m_(m),
      adapter_(adapter),
      fonts_(fonts),
      text_(kTextBytes, 0),
      vram_(kPlaneBytes, 0),
      vga_(m, *this) {
  grid_.assign(80 * 60, ' ');
  load_default_dac();
  std::memcpy(palette_.data(), kDefaultPalette, 16);
  // Text memory at B800:0000.
  text_window_ = m_.bus().map_memory(
      0xB8000, 0xBFFFF, [this](uint32_t a) { return text_[text_offset(a - 0xB8000)]; },
      [this](uint32_t a, uint8_t v) {
        text_[text_offset(a - 0xB8000)] = v;
        ++generation_;
      });
  // The graphics window at A000:0000 goes through the register model.
  graphics_window_ = m_.bus().map_memory(
      0xA0000, 0xAFFFF, [this](uint32_t a) { return vga_.read(uint16_t(a - 0xA0000)); },
      [this](uint32_t a, uint8_t v) { vga_.write(uint16_t(a - 0xA0000), v); });
  vga_ports_ = m_.bus().map_ports(
      0x3C0, 0x3DF, [this](uint16_t p) { return vga_.in(p); },
      [this](uint16_t p, uint8_t v) { vga_.out(p, v); });
  set_mode(3, 25);
}

void Video::load_default_dac() {
  // The first 64 entries hold the EGA's colours, so palette values mean the same on both.
  for (int i = 0; i < 64; ++i) {
    uint32_t c = ega_rgb(uint8_t(i));
    // Back from 8 bits to the 6 the colour registers hold; the four levels survive exactly, as 170
    // * 63 / 255 is 42.
    dac_[i] = {uint8_t((c >> 16) * 63 / 255), uint8_t(((c >> 8) & 255) * 63 / 255),
               uint8_t((c & 255) * 63 / 255)};
  }
}

// All checks come before the first change, so a refused mode leaves the screen as it was. Mode
// 0x12 has 30 rows whichever valid row count is passed.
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
  // Blank cells, light grey on black: one cell, then copies of what is done so far.
  text_[0] = ' ';
  text_[1] = 0x07;
  // The filled part doubles with each copy: 2 bytes, 4, 8 and so on. Source and target never
  // overlap, as memcpy requires.
  for (size_t done = 2; done < text_.size(); done *= 2)
    std::memcpy(text_.data() + done, text_.data(), std::min(done, text_.size() - done));
  // Undoes earlier scrolling: row r lies in slot r again.
  for (size_t r = 0; r < row_slot_.size(); ++r) row_slot_[r] = uint8_t(r);
  std::memset(vram_.data(), 0, vram_.size() * sizeof(vram_[0]));
  std::fill(grid_.begin(), grid_.end(), uint8_t(' '));
  std::memcpy(palette_.data(), kDefaultPalette, 16);
  load_default_dac();  // the video BIOS reloads the colour registers with every mode set
  display_start_ = 0;
  display_base_ = 0;
  vga_.reset();
  ++mode_serial_;
  cur_row_ = cur_col_ = 0;
  cursor_on_ = mode == 3;
  screen_on_ = true;
  m_.bus().pokew(0x40, 0x49, uint16_t(mode));
  // The BIOS data area keeps the row count less one here, 24 for 25 rows.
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
  // Nine-pixel cells make VGA 25-row text 720 pixels wide.
  return mode_ == 3 && text_rows_ == 25 && adapter_ == Adapter::kVga ? 9 : 8;
}

int Video::cell_height() const {
  if (mode_ == 0x12) return 16;
  // Tested before the VGA case because 43 rows of 16 lines would not fit; 43 * 8 is 344 of the 350
  // lines.
  if (text_rows_ == 43) return 8;
  if (mode_ == 3 && adapter_ == Adapter::kVga) return 16;
  return 14;
}

void Video::set_cursor(int row, int col) {
  if (row == cur_row_ && col == cur_col_) return;
  cur_row_ = row;
  cur_col_ = col;
  ++generation_;
}

void Video::show_cursor(bool on) {
  if (on != cursor_on_) ++generation_;
  cursor_on_ = on;
}

void Video::set_blink(bool on) {
  if (on != blink_) ++generation_;
  blink_ = on;
}

void Video::set_screen_enabled(bool on) {
  if (on != screen_on_) ++generation_;
  screen_on_ = on;
}

uint8_t Video::plane_byte(int plane, uint32_t offset) const {
  // Plane 0 is the lowest byte of the word, plane 3 the highest.
  return uint8_t(vram_[offset % kPlaneBytes] >> (8 * (plane & 3)));
}

uint32_t Video::page_offset(int page) const {
  if (page <= 0 || !graphics()) return 0;
  // A page of 350 rows takes 350 * 80 = 28000 bytes a plane, so the second fits at 0x8000. With
  // 480 rows it takes 38400, so that page starts at kPlaneSize instead.
  return mode_ == 0x10 ? 0x8000 : kPlaneSize;
}

void Video::set_display_start(uint16_t offset) {
  if (offset != display_start_) ++generation_;
  display_start_ = offset;
}

void Video::set_display_page(int page) {
  uint32_t off = page_offset(page);
  // The display start is only 16 bits wide, so a page at kPlaneSize is reached through
  // display_base_ with a start of 0.
  uint32_t base = off >= uint32_t(kPlaneSize) ? off : 0;
  set_display_start(uint16_t(off - base));
  if (base != display_base_) ++generation_;
  display_base_ = base;
}

int Video::display_page() const {
  if (display_base_ != 0) return 1;
  return mode_ == 0x10 && display_start_ == 0x8000 ? 1 : 0;
}

uint32_t Video::row_offset(int y) const {
  // The mask wraps the offset before the base is added, so a picture running past the end of its
  // plane continues at the start of the same one.
  return display_base_ + ((display_start_ + uint32_t(y) * 80) & (kPlaneSize - 1));
}

void Video::set_palette(int index, uint8_t value) {
  value &= 0x3F;
  if (palette_[index & 15] == value) return;
  palette_[index & 15] = value;
  ++generation_;
}

void Video::set_dac(int index, uint8_t r, uint8_t g, uint8_t b) {
  dac_[index & 255] = {uint8_t(r & 63), uint8_t(g & 63), uint8_t(b & 63)};
  ++generation_;
}

uint32_t Video::colour_rgb(int index) const {
  // A pixel value picks a palette entry, and that entry picks the colour register.
  const auto& d = dac_[palette_[index & 15]];
  return rgb6(d[0], d[1], d[2]);
}

int Video::pixel_at(int x, int y) const {
  if (x < 0 || y < 0 || x >= 640 || y >= height()) return 0;
  uint32_t w = vram_[display_base_ +
                     ((display_start_ + uint32_t(y) * 80 + uint32_t(x) / 8) & (kPlaneSize - 1))];
  // Bit 7 is the leftmost pixel. For x = 10 the word is the row's second and the bit is 5; plane p
  // then gives bit p of the colour from word bit 8 * p + 5.
  int bit = 7 - (x & 7), c = 0;
  for (int p = 0; p < 4; ++p) c |= ((w >> (8 * p + bit)) & 1) << p;
  return c;
}

namespace {

// A colour's four plane bits spread over the four bytes of a plane word.
uint32_t plane_word(int colour) {
  // Colour 5 has bits 0 and 2 set and gives 0x00FF00FF.
  uint32_t w = 0;
  for (int p = 0; p < 4; ++p)
    if ((colour >> p) & 1) w |= 0xFFu << (8 * p);
  return w;
}

}  // namespace

void Video::draw_cell(int row, int col, uint8_t ch, int fg, int bg) {
  draw_cells(row, col, &ch, 1, fg, bg);
}

void Video::draw_cells(int row, int col, const uint8_t* chars, size_t n, int fg, int bg) {
  if (row < 0 || col < 0 || row >= text_rows_ || col >= 80) return;
  n = std::min(n, size_t(80 - col));
  if (n == 0) return;
  // Pixels cannot be turned back into characters, so grid_ keeps the codes that grid_char returns
  // on graphics screens.
  std::copy_n(chars, n, grid_.begin() + ptrdiff_t(size_t(row) * 80 + size_t(col)));
  const Font& f = fonts_.get(cell_height());
  const uint32_t fgw = plane_word(fg), bgw = plane_word(bg);
  // The pixel rows of the cells that lie on the screen, each a run of plane words.
  uint32_t* lines[16];
  int h = 0;
  // The limit of 16 guards the lines array; the height test drops pixel rows below the screen.
  for (int py = row * cell_height(); h < cell_height() && h < 16 && py < height(); ++h, ++py)
    lines[h] = vram_.data() + row_offset(py) + col;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* glyph = f.rows[chars[i]].data();
    for (int y = 0; y < h; ++y) {
      // The multiplication copies the glyph row into all four planes. With glyph 0xF0, foreground
      // 4 and background 1, plane 2 gets 0xF0 and plane 0 gets 0x0F: the word is 0x00F0000F.
      uint32_t bits = glyph[y] * 0x01010101u;
      lines[y][i] = (bits & fgw) | (~bits & bgw);
    }
  }
  ++generation_;
}

void Video::clear_cells(int top, int bottom) {
  top = std::max(top, 0);
  bottom = std::min(bottom, text_rows_ - 1);
  if (top > bottom) return;
  std::fill(grid_.begin() + top * 80, grid_.begin() + (bottom + 1) * 80, uint8_t(' '));
  const int h = cell_height();
  for (int py = top * h; py < (bottom + 1) * h && py < height(); ++py)
    std::fill_n(&vram_[row_offset(py)], 80, 0u);
  ++generation_;
}

void Video::scroll_cells(int top, int bottom, int lines, int bg) {
  if (top < 0) top = 0;
  if (bottom >= text_rows_) bottom = text_rows_ - 1;
  if (top > bottom || lines <= 0) return;
  int h = cell_height();
  int rows = bottom - top + 1;
  if (lines > rows) lines = rows;
  uint32_t bgw = 0;
  for (int p = 0; p < 4; ++p)
    if ((bg >> p) & 1) bgw |= 0xFFu << (8 * p);
  // Goes from the top down because each source row lies below its target and must be read before
  // it is overwritten. Scrolling rows 0..24 by 2 moves 2..24 to 0..22 and blanks 23 and 24.
  for (int r = top; r <= bottom; ++r) {
    int src = r + lines;
    for (int y = 0; y < h; ++y) {
      int dy = r * h + y;
      if (dy >= height()) continue;
      uint32_t* dst = &vram_[row_offset(dy)];
      if (src <= bottom && src * h + y < height()) {
        std::memmove(dst, &vram_[row_offset(src * h + y)], 80 * sizeof(uint32_t));
      } else {
        std::fill_n(dst, 80, bgw);
      }
    }
    for (int c = 0; c < 80; ++c)
      grid_[size_t(r) * 80 + c] = src <= bottom ? grid_[size_t(src) * 80 + c] : ' ';
  }
  ++generation_;
}

// Turns the offset a program uses into the place in text_. Scrolling only reorders row_slot_, so
// without this step a program reading text memory would see the rows out of order.
size_t Video::text_offset(uint32_t offset) const {
  offset &= kTextBytes - 1;
  size_t row = offset / kRowBytes;
  if (row >= size_t(text_rows_)) return offset;  // past the rows shown: as it lies
  return size_t(row_slot_[row]) * kRowBytes + offset % kRowBytes;
}

// Scrolling four rows in slots 0, 1, 2, 3 up by one gives 1, 2, 3, 0; the last row, now in slot 0,
// is then blanked. Slots outside top..bottom stay put.
void Video::scroll_text(int top, int bottom, int lines, uint8_t attr) {
  top = std::max(top, 0);
  bottom = std::min(bottom, text_rows_ - 1);
  if (top > bottom || lines <= 0) return;
  lines = std::min(lines, bottom - top + 1);
  // The rows' slots turn round; the slots of the rows that left take the blanks.
  std::rotate(row_slot_.begin() + top, row_slot_.begin() + top + lines,
              row_slot_.begin() + bottom + 1);
  for (int r = bottom - lines + 1; r <= bottom; ++r) {
    uint8_t* row = text_row(r);
    for (size_t c = 0; c < kRowBytes; c += 2) {
      row[c] = ' ';
      row[c + 1] = attr;
    }
  }
  ++generation_;
}

uint8_t Video::grid_char(int row, int col) const {
  if (row < 0 || col < 0 || row >= text_rows_ || col >= 80) return ' ';
  if (mode_ == 3) return text_row(row)[size_t(col) * 2];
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
  // A disabled screen still yields a frame of the right size, all black.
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
    const uint8_t* cells = text_row(row);
    for (int col = 0; col < 80; ++col) {
      uint8_t c = cells[col * 2], a = cells[col * 2 + 1];
      // With blinking on, attribute bit 7 makes the character blink and leaves 8 background
      // colours; otherwise it belongs to the background. 0x9E is colour 14 on 1, blinking, or 14
      // on 9, steady.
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
  // Spread table: for a plane byte, the 8 pixels' bit for that plane, one per output nibble
  // (pixel 0, the byte's bit 7, in the lowest nibble).
  static const auto kSpread = [] {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      for (int x = 0; x < 8; ++x)
        if (b & (0x80 >> x)) t[b] |= 1u << (x * 4);
    return t;
  }();
  // Colours of two neighbouring pixels at once, indexed by their two nibbles.
  std::array<uint64_t, 256> pair;
  // The left pixel goes in the low half, which a little-endian write puts at the lower address.
  for (int i = 0; i < 256; ++i) pair[i] = rgb[i & 15] | (uint64_t(rgb[i >> 4]) << 32);
  for (int y = 0; y < out.height; ++y) {
    uint32_t* dst = &out.pixels[size_t(y) * out.width];
    uint32_t row = display_base_ + ((display_start_ + uint32_t(y) * 80) & (kPlaneSize - 1));
    for (int xb = 0; xb < 80; ++xb) {
      // The base is taken off before masking and added again, so even a row that crosses the
      // plane's end wraps within it.
      uint32_t w = vram_[display_base_ + ((row - display_base_ + uint32_t(xb)) & (kPlaneSize - 1))];
      // Shifting each plane's spread bits by the plane number makes every nibble a whole colour:
      // 0x80 in planes 0 and 1 gives pixel 0 colour 3.
      uint32_t nib = kSpread[w & 0xFF] | (kSpread[(w >> 8) & 0xFF] << 1) |
                     (kSpread[(w >> 16) & 0xFF] << 2) | (kSpread[w >> 24] << 3);
      for (int x = 0; x < 4; ++x) {
        // One byte of nib holds two neighbouring pixels, so four steps write all eight.
        uint64_t two = pair[(nib >> (x * 8)) & 0xFF];
        std::memcpy(dst + xb * 8 + x * 2, &two, sizeof two);
      }
    }
  }
}

}  // namespace pc
