#pragma once
// The window's picture drawn on the CPU, for displays whose GL would draw on the CPU too:
// the same look as the GL path (each axis enlarged by a whole number without smoothing,
// then scaled smoothly to the picture), and only the part of the picture that a change of
// the frame touches is scaled again.
#include <cstdint>
#include <vector>

#include "window_geometry.h"

namespace pc::sdl {

class CpuPicture {
 public:
  // The frame's size and where its picture goes in the target.
  void layout(Size frame, Rect picture);
  Size frame() const { return frame_; }
  Rect picture() const { return picture_; }
  // Scales what the frame pixels in `changed` (frame coordinates) affect into `target`
  // (0x00RRGGBB pixels, `pitch` pixels a row, the picture's rectangle inside it); returns
  // the target rectangle written, empty when `changed` is.
  Rect scale(const uint32_t* frame, Rect changed, uint32_t* target, int pitch) const;

 private:
  // One output column or row: it mixes frame pixels `a` and `b`, `b` weighing w/256.
  struct Tap {
    int a = 0, b = 0;
    uint32_t w = 0;
  };
  static std::vector<Tap> taps(int frame_len, int picture_len, int whole);
  // The first and one past the last output index whose taps reach [lo, hi).
  static void reach(const std::vector<Tap>& taps, int lo, int hi, int& first, int& end);

  Size frame_;
  Rect picture_;
  std::vector<Tap> cols_, rows_;
};

// The smallest rectangle holding every pixel that differs between two frames of `size`.
Rect changed_rect(const uint32_t* before, const uint32_t* after, Size size);

}  // namespace pc::sdl
