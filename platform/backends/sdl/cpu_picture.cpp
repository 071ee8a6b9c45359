#include "cpu_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc::sdl {
namespace {

// x + (y - x) * w / 256 for each of the three colour bytes at once.
inline uint32_t mix(uint32_t x, uint32_t y, uint32_t w) {
  const uint32_t v = 256 - w;
  uint32_t rb = ((x & 0xFF00FF) * v + (y & 0xFF00FF) * w) >> 8;
  uint32_t g = ((x & 0x00FF00) * v + (y & 0x00FF00) * w) >> 8;
  return (rb & 0xFF00FF) | (g & 0x00FF00);
}

}  // namespace

std::vector<CpuPicture::Tap> CpuPicture::taps(int frame_len, int picture_len, int whole) {
  std::vector<Tap> t(size_t(std::max(picture_len, 0)));
  const int big = frame_len * whole;
  for (int i = 0; i < picture_len; ++i) {
    // The centre of output pixel i in the enlarged frame, sampled between its two nearest
    // pixels; each of those is a frame pixel repeated `whole` times.
    double u = (i + 0.5) * big / picture_len - 0.5;
    u = std::clamp(u, 0.0, double(big - 1));
    int i0 = int(std::floor(u));
    int i1 = std::min(i0 + 1, big - 1);
    Tap& tap = t[size_t(i)];
    tap.a = i0 / whole;
    tap.b = i1 / whole;
    tap.w = tap.a == tap.b ? 0 : uint32_t(std::lround((u - i0) * 256));
  }
  return t;
}

void CpuPicture::layout(Size frame, Rect picture) {
  if (frame == frame_ && picture == picture_) return;
  frame_ = frame;
  picture_ = picture;
  cols_.clear();
  rows_.clear();
  if (frame.w <= 0 || frame.h <= 0 || picture.w <= 0 || picture.h <= 0) return;
  Size k = prescale(frame, picture);
  cols_ = taps(frame.w, picture.w, k.w);
  rows_ = taps(frame.h, picture.h, k.h);
}

void CpuPicture::reach(const std::vector<Tap>& taps, int lo, int hi, int& first, int& end) {
  // Taps grow with the output index, so those that reach the range are one run.
  first = end = 0;
  for (int i = 0; i < int(taps.size()); ++i) {
    const Tap& t = taps[size_t(i)];
    if (t.b < lo || t.a >= hi) continue;
    if (first == end) first = i;
    end = i + 1;
  }
}

Rect CpuPicture::scale(const uint32_t* frame, Rect changed, uint32_t* target, int pitch) const {
  if (cols_.empty() || rows_.empty() || changed.w <= 0 || changed.h <= 0) return Rect{};
  int x0, x1, y0, y1;
  reach(cols_, changed.x, changed.x + changed.w, x0, x1);
  reach(rows_, changed.y, changed.y + changed.h, y0, y1);
  if (x0 == x1 || y0 == y1) return Rect{};
  // Each frame row is mixed across once into a row of output columns; output rows then mix
  // two of those. Rows come in order, so the two last mixed are all that is kept.
  const int n = x1 - x0;
  std::vector<uint32_t> across_a(static_cast<size_t>(n)), across_b(static_cast<size_t>(n));
  int row_a = -1, row_b = -1;
  auto mix_across = [&](int r, std::vector<uint32_t>& out) {
    const uint32_t* src = frame + size_t(r) * size_t(frame_.w);
    for (int i = 0; i < n; ++i) {
      const Tap& c = cols_[size_t(x0 + i)];
      out[size_t(i)] = mix(src[c.a], src[c.b], c.w);
    }
  };
  for (int y = y0; y < y1; ++y) {
    const Tap& ry = rows_[size_t(y)];
    if (row_a != ry.a) {
      if (row_b == ry.a) {
        std::swap(across_a, across_b);
        std::swap(row_a, row_b);
      } else {
        mix_across(ry.a, across_a);
        row_a = ry.a;
      }
    }
    if (ry.b != row_a && ry.b != row_b) {
      mix_across(ry.b, across_b);
      row_b = ry.b;
    }
    const uint32_t* top = across_a.data();
    const uint32_t* bottom = ry.b == row_a ? across_a.data() : across_b.data();
    uint32_t* out = target + size_t(picture_.y + y) * size_t(pitch) + size_t(picture_.x + x0);
    for (int i = 0; i < n; ++i) out[i] = mix(top[i], bottom[i], ry.w);
  }
  return Rect{picture_.x + x0, picture_.y + y0, x1 - x0, y1 - y0};
}

Rect changed_rect(const uint32_t* before, const uint32_t* after, Size size) {
  int top = -1, bottom = -1, left = size.w, right = -1;
  for (int y = 0; y < size.h; ++y) {
    const uint32_t* a = before + size_t(y) * size_t(size.w);
    const uint32_t* b = after + size_t(y) * size_t(size.w);
    if (std::memcmp(a, b, size_t(size.w) * sizeof(uint32_t)) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int l = 0, r = size.w - 1;
    while (a[l] == b[l]) ++l;
    while (a[r] == b[r]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  if (top < 0) return Rect{};
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace pc::sdl
