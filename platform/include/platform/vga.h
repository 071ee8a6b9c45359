#pragma once
// The EGA/VGA registers as programs reach them through ports 3C0h-3DFh and the A000 window:
// sequencer (map mask), graphics controller (set/reset, enable set/reset, colour compare,
// data rotate and function, read map, write and read mode, colour don't care, bit mask),
// the four latches, the attribute controller (palette, with its index/data flip-flop), the
// CRT controller's start address, the input status register and the VGA DAC.
#include <array>
#include <cstdint>

namespace pc {

class Machine;
class Video;

class Vga {
 public:
  Vga(Machine& m, Video& v);
  // The registers as a BIOS mode set leaves them (write mode 0, all planes, bit mask FFh).
  void reset();

  // CPU access to the planes through the window at A000:0000 (offset 0..FFFFh). Every
  // read loads the four latches.
  uint8_t read(uint16_t offset);
  void write(uint16_t offset, uint8_t value);

  // Port access: 3C0h attribute index/data, 3C1h attribute read, 3C4h/3C5h sequencer,
  // 3C7h-3C9h DAC (VGA only), 3CEh/3CFh graphics controller, 3D4h/3D5h CRT controller,
  // 3DAh input status (reading it resets the attribute flip-flop to "index").
  uint8_t in(uint16_t port);
  void out(uint16_t port, uint8_t value);

  // The same as an index/data pair on the ports, without the port traffic. For the
  // attribute controller, bit 5 of the index is the display-on bit: palette registers
  // change only while it is clear, as on the hardware.
  void set_seq(int index, uint8_t value);
  void set_gc(int index, uint8_t value);
  void set_attr(int index, uint8_t value);
  void set_crtc(int index, uint8_t value);
  uint8_t seq(int index) const { return seq_[index & 7]; }
  uint8_t gc(int index) const { return gc_[index & 15]; }
  uint8_t attr(int index) const;
  uint8_t crtc(int index) const;
  uint32_t latches() const { return latch_; }  // byte p is plane p's latch

 private:
  uint32_t alu(uint32_t data) const;
  void write_attr(int index, uint8_t value);
  uint8_t status();

  Machine& m_;
  Video& video_;
  std::array<uint8_t, 8> seq_{};
  std::array<uint8_t, 16> gc_{};
  std::array<uint8_t, 0x15> attr_{};
  std::array<uint8_t, 0x19> crtc_{};
  uint8_t seq_index_ = 0, gc_index_ = 0, crtc_index_ = 0;
  uint8_t attr_index_ = 0;
  bool attr_data_next_ = false;  // the flip-flop: the next write to 3C0h is data
  bool palette_locked_ = true;   // index bit 5: display on, palette closed to the CPU
  uint8_t misc_ = 0x63;
  uint8_t dac_mask_ = 0xFF, dac_write_ = 0, dac_read_ = 0, dac_step_ = 0;
  std::array<uint8_t, 3> dac_rgb_{};
  uint8_t last_status_ = 0;
  uint32_t latch_ = 0;
  // Derived from the registers when they are written, so that a CPU write is a short switch.
  uint32_t set_reset_ = 0, enable_set_reset_ = 0, bit_mask_ = 0xFFFFFFFF, plane_mask_ = ~0u;
};

}  // namespace pc
