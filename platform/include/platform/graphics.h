#pragma once
// The graphics services: the video BIOS (INT 10h on a register set), the start and end of
// the drawing library's graphics mode, the drawing library itself (draw.h) and the EGA/VGA
// registers (vga.h) for programs that write display memory themselves.
#include <cstdint>
#include <memory>

#include "platform/draw.h"

namespace pc {

class Machine;
class Vga;

struct VideoRegs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

class Graphics {
 public:
  explicit Graphics(Machine& m);
  ~Graphics();

  Draw& draw() { return *draw_; }
  Vga& vga();

  // INT 10h, answering as the adapter (PC_ADAPTER) would:
  //   AH=00h set mode AL (3, 10h, 12h; others are ignored), AH=0Fh current mode,
  //   AH=0Ch write pixel (AL colour, bit 7 XOR; BH page; CX x; DX y), AH=0Dh read pixel,
  //   AX=1000h palette register BL := BH,
  //   AX=1A00h display combination (VGA only: AL=1Ah, BL=08h),
  //   AH=12h BL=10h EGA information (BH 0 colour, BL 0..3 = 64..256 KB, CX switches).
  // Functions the adapter lacks leave the registers as they were.
  void int10(VideoRegs& r);

  // Starts the drawing library's screen: `mode` 0 picks the adapter's best (12h on VGA,
  // 10h on EGA). Returns 0, or a negative code that error_text() describes.
  int open(int mode = 0);
  static const char* error_text(int code);
  // Back to the 80x25 text screen.
  void close();

  static constexpr int kNoAdapter = -2;
  static constexpr int kModeNotSupported = -10;

 private:
  void write_dot(int page, int x, int y, uint8_t colour);
  uint8_t read_dot(int page, int x, int y);

  Machine& m_;
  std::unique_ptr<Draw> draw_;
};

}  // namespace pc
