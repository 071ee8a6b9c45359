/*
 * Hashes lattice corners through a table shuffled from the seed, blends the gradients of the four
 * corners round a point, and sums such layers into fractal noise. The table is only read after
 * construction, so threads can share one Noise.
 */
#include "tools/keldor/noise.h"

#include <cmath>
#include <numeric>
#include <random>

namespace keldor {
namespace {

float fade(float t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

// One of eight unit-ish gradient directions, dotted with (x, y).
float grad(uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return x - y;
    case 2:
      return -x + y;
    case 3:
      return -x - y;
    case 4:
      return 1.4142f * x;
    case 5:
      return -1.4142f * x;
    case 6:
      return 1.4142f * y;
    default:
      return -1.4142f * y;
  }
}

}  // namespace

Noise::Noise(uint64_t seed) {
  std::array<uint8_t, 256> p;
  std::iota(p.begin(), p.end(), 0);
  std::mt19937_64 rng(seed);
  for (int i = 255; i > 0; --i) std::swap(p[i], p[rng() % (i + 1)]);
  // The table is stored twice so that lookups need no wrapping: the largest index in at is 255 +
  // 255 + 1 = 511.
  for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
}

float Noise::at(float x, float y) const {
  float fx = std::floor(x), fy = std::floor(y);
  // The mask also wraps negative cells, -1 to 255, so the pattern repeats every 256 units.
  int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
  x -= fx;
  y -= fy;
  float u = fade(x), v = fade(y);
  uint8_t aa = perm_[perm_[xi] + yi], ab = perm_[perm_[xi] + yi + 1];
  uint8_t ba = perm_[perm_[xi + 1] + yi], bb = perm_[perm_[xi + 1] + yi + 1];
  float x1 = grad(aa, x, y) + u * (grad(ba, x - 1, y) - grad(aa, x, y));
  float x2 = grad(ab, x, y - 1) + u * (grad(bb, x - 1, y - 1) - grad(ab, x, y - 1));
  return 0.7071f * (x1 + v * (x2 - x1));
}

float Noise::fbm(float x, float y, int octaves) const {
  float sum = 0, weight = 0.5f;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * at(x, y);
    // Rotate a little between octaves so the lattice does not line up.
    float nx = 1.6f * x - 1.2f * y, ny = 1.2f * x + 1.6f * y;
    // The rotation also scales by sqrt(1.6² + 1.2²) = 2, doubling the frequency; the offset
    // separates the octaves' zeros at the origin.
    x = nx + 17.3f;
    y = ny + 5.9f;
    weight *= 0.5f;
  }
  return 2 * sum;
}

float Noise::ridged(float x, float y, int octaves) const {
  float sum = 0, weight = 0.5f, total = 0, prev = 1;
  for (int i = 0; i < octaves; ++i) {
    float r = 1 - std::fabs(at(x, y) * 1.6f);
    // Noise 0 gives a crest of 1, and 0.625 or more either way gives 0.
    r = r < 0 ? 0 : r * r;
    sum += weight * r * prev;  // crests of coarse octaves carry the finer detail
    total += weight;
    prev = r;
    float nx = 1.6f * x - 1.2f * y, ny = 1.2f * x + 1.6f * y;
    x = nx + 31.7f;
    y = ny + 11.1f;
    weight *= 0.5f;
  }
  return sum / total;
}

}  // namespace keldor
