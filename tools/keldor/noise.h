#pragma once
// Seeded 2-D gradient noise and the fractal sums built from it.
#include <array>
#include <cstdint>

namespace keldor {

class Noise {
 public:
  explicit Noise(uint64_t seed);
  // Gradient noise at (x, y), roughly in -1..1, smooth, 0 at integer points.
  float at(float x, float y) const;
  // Sum of `octaves` layers, each at twice the frequency and half the weight; about -1..1.
  float fbm(float x, float y, int octaves) const;
  // Ridged sum: sharp crests where the noise crosses zero; 0..1.
  float ridged(float x, float y, int octaves) const;

 private:
  std::array<uint8_t, 512> perm_;
};

}  // namespace keldor
