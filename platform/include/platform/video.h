#pragma once
// The display adapter: video modes, text video memory, the four bit planes of the 16-colour
// graphics modes, the palette, and the image the monitor shows.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/bus.h"
#include "platform/config.h"
#include "platform/vga.h"

namespace pc {

class Machine;
class Fonts;

struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};

class Video {
 public:
  static constexpr int kPlaneSize = 0x10000;  // bytes of each plane the CPU window reaches
  // Each plane holds the CPU window and, behind it, the hidden page of the 640x480 mode.
  static constexpr uint32_t kPlaneBytes = 0x20000;

  Video(Machine& m, Adapter adapter, const Fonts& fonts);

  // BIOS mode set (INT 10h AH=00h): 3 (80-column colour text), 0x10 (640x350, 16 colours,
  // two pages), 0x12 (640x480, 16 colours). text_rows picks 25 or 43 rows for modes 3 and
  // 0x10 (43 rows use the 8x8 font). Clears the screen, resets palette and registers.
  // An unsupported mode for the adapter raises error 5.
  void set_mode(int mode, int text_rows = 25);
  int mode() const { return mode_; }
  bool graphics() const { return mode_ != 3; }
  Adapter adapter() const { return adapter_; }
  // Counts mode sets, so that users of the planes notice a new mode.
  uint32_t mode_serial() const { return mode_serial_; }
  int width() const;  // pixels of the displayed image
  int height() const;
  int text_rows() const { return text_rows_; }
  int cell_width() const;  // 9 for VGA 25-row text, else 8
  int cell_height() const;

  // --- Text mode: 80 x rows cells of (character, attribute) at B800:0000 (B000 mono).
  // Row `row` (0-based): its 80 cells, 160 bytes. The rows are kept as a ring, so that a
  // scroll moves no cells; programs reading or writing B800:0000 see them in screen order.
  uint8_t* text_row(int row) { return text_.data() + size_t(row_slot_[size_t(row)]) * kRowBytes; }
  const uint8_t* text_row(int row) const {
    return text_.data() + size_t(row_slot_[size_t(row)]) * kRowBytes;
  }
  // Text rows top..bottom (0-based) up by `lines`; the rows that come in at the bottom are
  // blanks in attribute `attr`.
  void scroll_text(int top, int bottom, int lines, uint8_t attr);
  void set_cursor(int row, int col);  // 0-based
  int cursor_row() const { return cur_row_; }
  int cursor_col() const { return cur_col_; }
  void show_cursor(bool on);
  bool cursor_shown() const { return cursor_on_; }
  void set_blink(bool on);  // attribute bit 7: blink (on) or bright background

  // --- Graphics memory: byte p of vram()[offset] is plane p's byte at that offset
  // (kPlaneBytes entries). The register model reaches offsets 0..FFFFh.
  uint32_t* vram() { return vram_.data(); }
  const uint32_t* vram() const { return vram_.data(); }
  uint8_t plane_byte(int plane, uint32_t offset) const;
  Vga& vga() { return vga_; }
  // Pages of the mode: page 1 is at 8000h in 640x350 and the hidden page in 640x480.
  int pages() const { return graphics() ? 2 : 1; }
  uint32_t page_offset(int page) const;
  // Displayed page start (CRT start address, bytes into each plane).
  void set_display_start(uint16_t offset);
  uint16_t display_start() const { return display_start_; }
  void set_display_page(int page);
  int display_page() const;
  uint32_t display_offset() const { return display_base_ + display_start_; }
  // Attribute controller palette register (index 0..15) and the VGA DAC (index 0..255,
  // 6 bits per channel). In the EGA the palette value is the 6-bit colour itself.
  void set_palette(int index, uint8_t value);
  uint8_t palette(int index) const { return palette_[index & 15]; }
  void set_dac(int index, uint8_t r, uint8_t g, uint8_t b);
  std::array<uint8_t, 3> dac(int index) const { return dac_[index & 255]; }
  void set_screen_enabled(bool on);
  // Colour of a pixel (0..15) read straight from the planes of the displayed page.
  int pixel_at(int x, int y) const;
  // What a colour number (0..15) shows as now, through the palette (and the DAC), 0x00RRGGBB.
  uint32_t colour_rgb(int index) const;

  // --- The graphics text grid: characters written in cells on a graphics screen, kept
  // for snapshots and "until" (the pixels themselves are in the planes).
  void draw_cell(int row, int col, uint8_t ch, int fg, int bg);  // 0-based, page shown
  // `n` cells of one row from `col` on, as draw_cell draws each (cells past the row's end
  // are left out).
  void draw_cells(int row, int col, const uint8_t* chars, size_t n, int fg, int bg);
  // Rows top..bottom blank and black, as draw_cell of a space in colour 0 on 0 leaves them.
  void clear_cells(int top, int bottom);
  void scroll_cells(int top, int bottom, int lines, int bg);  // rows top..bottom up
  uint8_t grid_char(int row, int col) const;
  void clear_grid();

  // The image the monitor shows now; blink_visible picks the phase of blinking text.
  void render(Frame& out, bool blink_visible) const;
  // Monotonic count of changes, so backends present only when something changed.
  uint64_t generation() const { return generation_; }
  void touch() { ++generation_; }

  // The 16 standard colours and an EGA 6-bit colour as 0x00RRGGBB.
  static uint32_t ega_rgb(uint8_t v);

 private:
  static constexpr size_t kRowBytes = 160;
  static constexpr int kMaxTextRows = 60;
  // Where byte `offset` of the text window lies in text_.
  size_t text_offset(uint32_t offset) const;
  void render_text(Frame& out, bool blink_visible) const;
  void render_planar(Frame& out) const;
  void load_default_dac();
  uint32_t row_offset(int y) const;  // plane offset of row y of the displayed page

  Machine& m_;
  Adapter adapter_;
  const Fonts& fonts_;
  int mode_ = 3;
  int text_rows_ = 25;
  uint32_t mode_serial_ = 0;
  std::vector<uint8_t> text_;
  std::array<uint8_t, kMaxTextRows> row_slot_{};  // the slot in text_ of each text row
  std::vector<uint32_t> vram_;
  Vga vga_;
  std::vector<uint8_t> grid_;  // graphics text grid characters, 80 x rows
  int cur_row_ = 0, cur_col_ = 0;
  bool cursor_on_ = true;
  bool blink_ = true;
  bool screen_on_ = true;
  uint16_t display_start_ = 0;
  uint32_t display_base_ = 0;  // 0, or the hidden page of 640x480 when it is shown
  std::array<uint8_t, 16> palette_{};
  std::array<std::array<uint8_t, 3>, 256> dac_{};
  uint64_t generation_ = 0;
  // The text and graphics windows and the VGA registers on the bus; last, so that they are
  // given back before what they reach goes.
  Bus::Mapping text_window_, graphics_window_, vga_ports_;
};

}  // namespace pc
