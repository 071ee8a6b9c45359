#pragma once
// What skyrun's end-to-end tests share: the way through the start-up screens to the free
// flight, and the colours of its stereo screen.
#include <cstdint>
#include <string>

#include "e2e_support.h"

namespace e2e {

// From the start to the first frame of the free flight: the title screen for its ten seconds,
// seven introduction pages skipped with a key, and "2".
inline constexpr const char* kIntoFreeFlight = R"S(until "D E M O   V E R S I O N   1 . 0"
wait 10.5
key Space
key Space
key Space
key Space
key Space
key Space
key Space
until "Enter 2 to fly yourself."
type "2"
until "View Direction"
)S";

// Pixels of a colour in a rectangle of a snapshot.
inline int count_colour(const Image& img, uint32_t rgb, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1 && y < img.height; ++y)
    for (int x = x0; x <= x1 && x < img.width; ++x) n += img.at(x, y) == rgb;
  return n;
}

inline constexpr uint32_t kRed = 0xFF0000, kCyan = 0x00FFFF, kBlack = 0x000000;

}  // namespace e2e
