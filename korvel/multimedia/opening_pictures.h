#pragma once
// The two opening pictures shown at start-up on the 640x480 screen, each until a key is
// pressed: rising circles, then a bouncing disc. A display without that screen, or any
// drawing error, ends a picture at once and silently.
#include <array>
#include <cstdint>
#include <functional>

namespace korvel {

struct Terminal;

// The platform's random numbers: 0 (included) to 1 (excluded), from a seed.
class PictureRandom {
 public:
  explicit PictureRandom(uint32_t seed) : state_(seed & 0xFFFFFF) {}
  double next();

 private:
  uint32_t state_;
};

// Where a picture takes its random numbers from: 0 (included) to 1 (excluded).
using RandomSource = std::function<double()>;

struct FrameCircle {
  int x, y, r, colour;
};

// Picture 1: rows of four circles rising up the screen.
struct RisingCircles {
  int16_t y = 400;       // row of the circles
  int16_t radius = 40;   // smoothed radius of the left circle
  bool restart = false;  // set by the frame in which y ran back to 400
};
std::array<FrameCircle, 4> rising_circles_frame(RisingCircles& p, const RandomSource& rnd);

// Picture 2: a 17 by 17 disc stamped along a random walk that bounces off the edges.
struct BouncingDisc {
  int16_t x = 310, y = 230;
  int16_t dx = 4, dy = 4;
};
void bouncing_disc_step(BouncingDisc& p, const RandomSource& rnd);

// Both pictures, one after the other; `screen_mode` is kOpeningScreen while they run.
void show_opening_pictures(Terminal& t);

}  // namespace korvel
