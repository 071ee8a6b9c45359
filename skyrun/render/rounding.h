#pragma once
// Where a real value or a quotient becomes an integer it is rounded to the nearest integer,
// halves to the even neighbour.
#include <cmath>
#include <cstdint>

namespace skyrun {

inline int32_t round_even(double v) {
  double r = std::floor(v);
  double diff = v - r;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  return static_cast<int32_t>(r);
}

// n / d for d > 0, rounded, halves to the even neighbour.
constexpr int32_t div_round_even(int32_t n, int32_t d) {
  int32_t q = n / d;
  int32_t r = n % d;
  if (r < 0) {
    q -= 1;
    r += d;
  }
  if (2 * r > d || (2 * r == d && (q & 1))) q += 1;
  return q;
}

}  // namespace skyrun
