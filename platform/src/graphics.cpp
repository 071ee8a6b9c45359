/*
 * Puts pixels on the emulated EGA/VGA screen, reads them back and switches display modes, either
 * by direct call or through int10, which picks a function by AH and unpacks its arguments from the
 * register block. The screen state lives in the machine's Video and its Vga registers. The pixel
 * routines borrow some of those registers and restore them before returning, so a program that
 * programs the adapter itself finds its own settings intact.
 */
#include "platform/graphics.h"

#include "platform/machine.h"

namespace pc {

Graphics::Graphics(Machine& m) : m_(m), draw_(std::make_unique<Draw>(m)) {}
Graphics::~Graphics() = default;

Vga& Graphics::vga() {
  return m_.video().vga();
}

int Graphics::open(int mode) {
  Video& v = m_.video();
  if (v.adapter() == Adapter::kNone) return kNoAdapter;
  // Mode 0 lets the adapter decide: 0x12 on a VGA, 0x10 on the others.
  if (mode == 0) mode = v.adapter() == Adapter::kVga ? 0x12 : 0x10;
  if (mode != 0x10 && mode != 0x12) return kModeNotSupported;
  try {
    v.set_mode(mode, 25);
  } catch (const RuntimeError&) {
    return kModeNotSupported;
  }
  return 0;
}

const char* Graphics::error_text(int code) {
  switch (code) {
    case 0:
      return "No error";
    case kNoAdapter:
      return "No EGA or VGA display adapter found";
    case kModeNotSupported:
      return "Graphics mode not supported by this display adapter";
    default:
      return "Graphics error";
  }
}

void Graphics::close() {
  m_.video().set_mode(3, 25);
}

// The BIOS reaches a pixel the way a program would: set/reset colour on all planes, the
// pixel's bit in the bit mask, a read to load the latches and a write.
void Graphics::write_dot(int page, int x, int y, uint8_t colour) {
  Video& v = m_.video();
  if (!v.graphics() || x < 0 || y < 0 || x >= 640 || y >= v.height()) return;
  // Page 1 is accepted in mode 0x10 only; a dot on any other page is dropped silently.
  if (page < 0 || (page > 0 && v.mode() != 0x10) || page > 1) return;
  Vga& g = v.vga();
  // Eight pixels share a byte and a row takes 80 bytes: x = 10, y = 2 lies at 2 * 80 + 1 = 161
  // within the page, under mask 0x80 >> 2 = 0x20.
  uint16_t off = uint16_t(v.page_offset(page) + uint32_t(y) * 80 + uint32_t(x) / 8);
  uint8_t saved[] = {g.gc(0), g.gc(1), g.gc(3), g.gc(5), g.gc(8), g.seq(2)};
  g.set_gc(5, 0);
  g.set_gc(0, colour & 15);
  g.set_gc(1, 0x0F);
  // Bit 7 of the colour asks for XOR with the pixel already there; 0x18 selects that function in
  // the controller.
  g.set_gc(3, colour & 0x80 ? 0x18 : 0x00);
  g.set_gc(8, uint8_t(0x80u >> (x & 7)));
  g.set_seq(2, 0x0F);
  g.read(off);
  g.write(off, 0xFF);
  g.set_gc(0, saved[0]);
  g.set_gc(1, saved[1]);
  g.set_gc(3, saved[2]);
  g.set_gc(5, saved[3]);
  g.set_gc(8, saved[4]);
  g.set_seq(2, saved[5]);
}

uint8_t Graphics::read_dot(int page, int x, int y) {
  Video& v = m_.video();
  if (!v.graphics() || x < 0 || y < 0 || x >= 640 || y >= v.height()) return 0;
  if (page < 0 || (page > 0 && v.mode() != 0x10) || page > 1) return 0;
  Vga& g = v.vga();
  uint16_t off = uint16_t(v.page_offset(page) + uint32_t(y) * 80 + uint32_t(x) / 8);
  uint8_t saved[] = {g.gc(4), g.gc(5)};
  // Clearing bit 3 selects read mode 0, where a read returns the one plane chosen in register 4.
  g.set_gc(5, uint8_t(saved[1] & ~0x08));
  uint8_t colour = 0;
  for (int p = 0; p < 4; ++p) {
    g.set_gc(4, uint8_t(p));
    // Each plane gives one bit of the colour: a pixel set in planes 0 and 2 reads as 5.
    if (g.read(off) & (0x80u >> (x & 7))) colour |= uint8_t(1u << p);
  }
  g.set_gc(4, saved[0]);
  g.set_gc(5, saved[1]);
  return colour;
}

void Graphics::int10(VideoRegs& r) {
  Video& v = m_.video();
  const uint8_t ah = uint8_t(r.ax >> 8), al = uint8_t(r.ax);
  const uint8_t bh = uint8_t(r.bx >> 8), bl = uint8_t(r.bx);
  switch (ah) {
    case 0x00:
      try {
        v.set_mode(al & 0x7F, 25);
      } catch (const RuntimeError&) {
        // The BIOS ignores a mode it does not have.
      }
      break;
    case 0x0C:
      // The signed casts turn a coordinate such as 0xFFFF into -1, which write_dot rejects.
      write_dot(bh, int16_t(r.cx), int16_t(r.dx), al);
      break;
    case 0x0D:
      r.ax = uint16_t((r.ax & 0xFF00) | read_dot(bh, int16_t(r.cx), int16_t(r.dx)));
      break;
    case 0x0F:
      // AH carries the column count and AL the mode, so mode 0x10 gives 0x5010.
      r.ax = uint16_t((80 << 8) | v.mode());
      r.bx = uint16_t(r.bx & 0x00FF);  // page 0
      break;
    case 0x10:
      if (al == 0x00 && v.adapter() != Adapter::kNone) {
        v.vga().set_attr(bl & 15, bh);
        v.vga().set_attr(0x20, 0);  // display back on
      }
      break;
    case 0x12:
      if (bl == 0x10 && v.adapter() != Adapter::kNone) {
        r.bx = uint16_t(v.adapter() == Adapter::kEga64k ? 0x0000 : 0x0003);  // BH 0: colour
        r.cx = 0x0009;  // switches: enhanced colour display
      }
      break;
    case 0x1A:
      if (al == 0x00 && v.adapter() == Adapter::kVga) {
        r.ax = uint16_t((r.ax & 0xFF00) | 0x1A);
        r.bx = 0x0008;  // active: VGA with colour display; no inactive display
      }
      break;
    default:
      break;
  }
}

}  // namespace pc
