// Screen set-up, the two pages and their palette states, and the plane selection.
#include "platform/video.h"
#include "skyrun/render/raster.h"

namespace skyrun {
namespace {

constexpr uint8_t kSchemeColours[4] = {kWhite, kRed, kCyan, kBlack};

struct Entry {
  uint8_t index, value;
};

// Attribute controller: reading the input status register resets the flip-flop to "index";
// then index and value pairs; 20h turns the display back on.
template <size_t N>
void load_palette(pc::Vga& vga, const Entry (&entries)[N]) {
  vga.in(0x3DA);
  for (const Entry& e : entries) {
    vga.out(0x3C0, e.index);
    vga.out(0x3C0, e.value);
  }
  vga.out(0x3C0, 0x20);
}

// The entries whose colour differs between showing page 0 and page 1 (0, 5, 10 and 15 are the
// same in both).
constexpr uint8_t kFlipEntries[12] = {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14};

}  // namespace

int screen_rows(const DrawState& ds) {
  return ds.vga ? 480 : 350;
}

int panel_top(const DrawState& ds) {
  return ds.vga ? 380 : 264;
}

int16_t view_bottom_for(bool vga, bool panel_shown) {
  if (panel_shown) return vga ? 379 : 263;
  return vga ? 479 : 349;
}

void full_load(pc::Vga& vga) {
  Entry e[16];
  for (int i = 0; i < 16; ++i) e[i] = {uint8_t(i), kSchemeColours[i % 4]};
  load_palette(vga, e);
}

void open_stereo_screen(pc::Video& video, DrawState& ds, bool vga) {
  video.set_mode(vga ? 0x12 : 0x10);
  ds.vga = vga;
  ds.view_bottom = view_bottom_for(vga, true);
  ds.view_bytes = static_cast<uint16_t>((ds.view_bottom + 1) * kBytesPerRow);
  full_load(video.vga());
}

void swap_page(DrawState& ds) {
  ds.page = 1 - ds.page;
  ds.draw_planes = ds.page ? 12 : 3;
  ds.colour_a = ds.page ? 4 : 1;
  ds.colour_b = ds.page ? 8 : 2;
}

void begin_page(pc::Vga& vga, DrawState& ds, uint8_t planes, bool panel_shown) {
  ds.view_bottom = view_bottom_for(ds.vga, panel_shown);
  ds.view_bytes = static_cast<uint16_t>((ds.view_bottom + 1) * kBytesPerRow);
  for (int x = 0; x < kScreenWidth; ++x) {
    ds.horizon_a[x] = ds.horizon_b[x] = static_cast<uint16_t>(ds.view_bytes + x / 8);
  }
  // Set/reset 0 in every plane, the whole byte from the ALU: a write clears the selected planes.
  vga.set_seq(2, planes & 0x0F);
  vga.set_gc(0, 0x00);
  vga.set_gc(1, 0x0F);
  vga.set_gc(8, 0xFF);
  for (uint16_t off = 0; off < ds.view_bytes; ++off) vga.write(off, 0);
  vga.set_gc(1, 0x00);
}

void show_page(pc::Vga& vga, int page) {
  Entry e[12];
  for (int i = 0; i < 12; ++i) {
    uint8_t index = kFlipEntries[i];
    e[i] = {index, kSchemeColours[page ? (index >> 2) & 3 : index & 3]};
  }
  load_palette(vga, e);
}

void see_through(pc::Vga& vga, int page_drawn) {
  if (page_drawn == 0) {
    load_palette(vga, {{1, kRed}, {2, kCyan}, {3, kBlack}});
  } else {
    load_palette(vga, {{4, kRed}, {8, kCyan}, {12, kBlack}});
  }
}

void clear_panel(pc::Vga& vga, const DrawState& ds) {
  vga.set_seq(2, 0x0F);
  vga.set_gc(0, 0x00);
  vga.set_gc(1, 0x0F);
  vga.set_gc(8, 0xFF);
  uint16_t end = static_cast<uint16_t>(screen_rows(ds) * kBytesPerRow);
  for (uint16_t off = static_cast<uint16_t>(panel_top(ds) * kBytesPerRow); off < end; ++off) {
    vga.write(off, 0);
  }
  vga.set_gc(1, 0x00);
}

void select_planes(pc::Vga& vga, uint8_t planes) {
  vga.set_seq(2, planes & 0x0F);
}

}  // namespace skyrun
