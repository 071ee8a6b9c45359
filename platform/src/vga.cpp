/*
 * Models the display adapter's registers between the bus and Video: graphics memory accesses
 * arrive in read and write, port accesses in in and out. Pixels, palette, colour table and display
 * start are kept in Video; register values, indices and the latch are kept here. A memory read
 * loads the latch with all four planes, one per byte, and a later write can merge it with new
 * data, so the order of reads and writes matters. An index port chooses the register that the
 * matching data port then reaches.
 */
#include "platform/vga.h"

#include <cmath>

#include "platform/machine.h"

namespace pc {
namespace {

// Four planes side by side: byte p of the result is FFh when bit p of `bits` is set.
uint32_t expand_planes(uint8_t bits) {
  // Example: bits = 5 selects planes 0 and 2 and gives 0x00FF00FF.
  uint32_t r = 0;
  for (int p = 0; p < 4; ++p)
    if (bits & (1u << p)) r |= 0xFFu << (8 * p);
  return r;
}

uint8_t rotate_right(uint8_t v, int n) {
  // Just the low three bits count, so write can pass the whole of gc_[3], whose bits 3 and 4
  // choose the operation in alu.
  n &= 7;
  return n ? uint8_t((v >> n) | (v << (8 - n))) : v;
}

constexpr double kFrameSeconds = 1.0 / 70.0;
constexpr double kRetraceSeconds = 0.001;

}  // namespace

Vga::Vga(Machine& m, Video& v) : m_(m), video_(v) {
  reset();
}

// Runs from the constructor while Video is itself still being built, so it makes no call on
// video_; the registers it sets through set_gc and set_seq do not reach it.
void Vga::reset() {
  seq_ = {0x03, 0x01, 0x0F, 0x00, 0x06, 0, 0, 0};
  gc_ = {};
  gc_[6] = 0x05;  // graphics, A000 for 64 KiB
  gc_[7] = 0x0F;
  gc_[8] = 0xFF;
  attr_ = {};
  attr_[0x10] = 0x01;
  attr_[0x12] = 0x0F;
  crtc_ = {};
  seq_index_ = gc_index_ = crtc_index_ = attr_index_ = 0;
  attr_data_next_ = false;
  palette_locked_ = true;
  dac_step_ = 0;
  latch_ = 0;
  // Going through the setters rebuilds the widened copies (set_reset_, enable_set_reset_,
  // bit_mask_, plane_mask_), which assigning to the arrays alone would leave stale.
  for (int i = 0; i < 9; ++i) set_gc(i, gc_[i]);
  set_seq(2, seq_[2]);
}

uint32_t Vga::alu(uint32_t data) const {
  switch ((gc_[3] >> 3) & 3) {
    case 1:
      return data & latch_;
    case 2:
      return data | latch_;
    case 3:
      return data ^ latch_;
    default:
      return data;
  }
}

uint8_t Vga::read(uint16_t offset) {
  // The latch is loaded in both read modes, even when the program ignores the returned byte; a
  // masked write then keeps the pixels it must not change.
  latch_ = video_.vram()[offset];
  if (!(gc_[5] & 0x08)) return uint8_t(latch_ >> (8 * (gc_[4] & 3)));
  // Read mode 1: a bit is set where every plane that counts matches the compare colour.
  uint8_t result = 0xFF;
  // With gc_[2] = 5 and all planes counting, a bit is set where planes 0 and 2 hold 1 and planes 1
  // and 3 hold 0. When gc_[7] selects no plane, the result stays FFh.
  for (int p = 0; p < 4; ++p) {
    if (!(gc_[7] & (1u << p))) continue;
    uint8_t plane = uint8_t(latch_ >> (8 * p));
    result &= (gc_[2] >> p) & 1 ? plane : uint8_t(~plane);
  }
  return result;
}

void Vga::write(uint16_t offset, uint8_t value) {
  uint32_t data;
  switch (gc_[5] & 3) {
    case 0: {
      // The multiplication copies the byte into all four planes. Example with plain replacement:
      // set/reset colour 4 enabled on all planes and bit mask 0x80 give colour 4 to the leftmost
      // pixel, and the other seven come from the latch.
      uint32_t cpu = rotate_right(value, gc_[3]) * 0x01010101u;
      data = alu((cpu & ~enable_set_reset_) | (set_reset_ & enable_set_reset_));
      data = (data & bit_mask_) | (latch_ & ~bit_mask_);
      break;
    }
    case 1:
      // The CPU's value is ignored here, so a read followed by a write copies eight pixels in all
      // planes at once.
      data = latch_;
      break;
    case 2:
      data = alu(expand_planes(value & 15));
      data = (data & bit_mask_) | (latch_ & ~bit_mask_);
      break;
    default: {
      // Here the CPU's byte narrows the bit mask and the colour comes from set/reset, whatever its
      // enable bits say.
      uint32_t mask = uint8_t(rotate_right(value, gc_[3]) & gc_[8]) * 0x01010101u;
      data = alu(set_reset_);
      data = (data & mask) | (latch_ & ~mask);
      break;
    }
  }
  uint32_t& cell = video_.vram()[offset];
  // The plane mask applies last, in every write mode: planes it leaves out keep what memory holds,
  // not what the latch holds.
  cell = (cell & ~plane_mask_) | (data & plane_mask_);
  video_.touch();
}

void Vga::set_seq(int index, uint8_t value) {
  index &= 7;
  seq_[index] = value;
  if (index == 2) plane_mask_ = expand_planes(value & 15);
  if (index == 1) video_.set_screen_enabled(!(value & 0x20));
}

void Vga::set_gc(int index, uint8_t value) {
  index &= 15;
  gc_[index] = value;
  if (index == 0) set_reset_ = expand_planes(value & 15);
  if (index == 1) enable_set_reset_ = expand_planes(value & 15);
  if (index == 8) bit_mask_ = value * 0x01010101u;
}

void Vga::set_attr(int index, uint8_t value) {
  attr_index_ = uint8_t(index & 0x1F);
  // Bit 5 of the index means the same as in a write to port 3C0h: set_attr(1, v) changes palette
  // entry 1, set_attr(0x21, v) leaves it alone.
  palette_locked_ = index & 0x20;
  write_attr(attr_index_, value);
}

void Vga::write_attr(int index, uint8_t value) {
  if (index < 16) {
    // While the display reads the palette, the CPU cannot change it.
    if (!palette_locked_) video_.set_palette(index, value & 0x3F);
    return;
  }
  if (index < int(attr_.size())) attr_[index] = value;
}

uint8_t Vga::attr(int index) const {
  index &= 0x1F;
  if (index < 16) return video_.palette(index);
  return index < int(attr_.size()) ? attr_[index] : 0;
}

void Vga::set_crtc(int index, uint8_t value) {
  if (index < 0 || index >= int(crtc_.size())) return;
  crtc_[index] = value;
  uint16_t start = video_.display_start();
  if (index == 0x0C) video_.set_display_start(uint16_t((start & 0x00FF) | (value << 8)));
  if (index == 0x0D) video_.set_display_start(uint16_t((start & 0xFF00) | value));
}

uint8_t Vga::crtc(int index) const {
  // Read back from Video, because set_display_page can move the start without passing through
  // these registers.
  if (index == 0x0C) return uint8_t(video_.display_start() >> 8);
  if (index == 0x0D) return uint8_t(video_.display_start());
  return index >= 0 && index < int(crtc_.size()) ? crtc_[index] : 0;
}

uint8_t Vga::status() {
  // Bit 3: vertical retrace, at the start of each 1/70 s frame. Bit 0: display disabled,
  // which alternates from one read to the next like the horizontal blanking it reports.
  double now = m_.clock().now();
  double phase = std::fmod(now, kFrameSeconds);
  uint8_t s = uint8_t((phase < kRetraceSeconds ? 0x08 : 0x00) | (~last_status_ & 0x01));
  // A loop that waits for the retrace is polling: let (virtual) time pass, resting no
  // longer than until the retrace bit changes.
  if ((s & 0x08) == (last_status_ & 0x08)) {
    // At 5 ms into a frame the deadline is the next frame, about 9.3 ms away; at 0.4 ms it is the
    // end of the retrace, 0.6 ms away.
    m_.due_at(now - phase + (phase < kRetraceSeconds ? kRetraceSeconds : kFrameSeconds));
    m_.poll_idle();
  }
  last_status_ = s;
  return s;
}

uint8_t Vga::in(uint16_t port) {
  // Without a VGA the colour table ports 3C6h to 3C9h read FFh.
  bool vga = video_.adapter() == Adapter::kVga;
  switch (port) {
    case 0x3C0:
      return uint8_t(attr_index_ | (palette_locked_ ? 0x20 : 0));
    case 0x3C1:
      return attr(attr_index_);
    case 0x3C4:
      return seq_index_;
    case 0x3C5:
      return seq(seq_index_);
    case 0x3C6:
      return vga ? dac_mask_ : 0xFF;
    case 0x3C7:
      return vga ? uint8_t(dac_step_ == 0 ? 0 : 3) : 0xFF;
    case 0x3C8:
      return vga ? dac_write_ : 0xFF;
    case 0x3C9: {
      if (!vga) return 0xFF;
      uint8_t v = video_.dac(dac_read_)[dac_step_];
      // Red, green and blue come from three reads in a row, then the index moves on. Reads and
      // writes share dac_step_, and setting either index starts a new triple.
      if (++dac_step_ == 3) {
        dac_step_ = 0;
        ++dac_read_;
      }
      return v;
    }
    case 0x3CC:
      return misc_;
    case 0x3CE:
      return gc_index_;
    case 0x3CF:
      return gc(gc_index_);
    case 0x3D4:
      return crtc_index_;
    case 0x3D5:
      return crtc(crtc_index_);
    case 0x3DA:
      // Reading this port makes the next write to 3C0h an index again, which is how a program gets
      // that port into a known state.
      attr_data_next_ = false;
      return status();
    default:
      return 0xFF;
  }
}

void Vga::out(uint16_t port, uint8_t value) {
  bool vga = video_.adapter() == Adapter::kVga;
  switch (port) {
    case 0x3C0:
      // One port takes index and data in turn, and attr_data_next_ tells which is due.
      if (attr_data_next_) {
        write_attr(attr_index_, value);
      } else {
        attr_index_ = value & 0x1F;
        palette_locked_ = value & 0x20;
      }
      attr_data_next_ = !attr_data_next_;
      break;
    case 0x3C2:
      misc_ = value;
      break;
    case 0x3C4:
      seq_index_ = value & 7;
      break;
    case 0x3C5:
      set_seq(seq_index_, value);
      break;
    case 0x3C6:
      if (vga) dac_mask_ = value;
      break;
    case 0x3C7:
      if (vga) dac_read_ = value, dac_step_ = 0;
      break;
    case 0x3C8:
      if (vga) dac_write_ = value, dac_step_ = 0;
      break;
    case 0x3C9:
      if (!vga) break;
      dac_rgb_[dac_step_] = value & 63;
      // The parts wait in dac_rgb_ until the third arrives, so Video never shows a half-changed
      // colour.
      if (++dac_step_ == 3) {
        video_.set_dac(dac_write_, dac_rgb_[0], dac_rgb_[1], dac_rgb_[2]);
        dac_step_ = 0;
        ++dac_write_;
      }
      break;
    case 0x3CE:
      gc_index_ = value & 15;
      break;
    case 0x3CF:
      set_gc(gc_index_, value);
      break;
    case 0x3D4:
      crtc_index_ = value;
      break;
    case 0x3D5:
      set_crtc(crtc_index_, value);
      break;
    default:
      break;
  }
}

}  // namespace pc
