#include "window_geometry.h"

#include <algorithm>
#include <cmath>

namespace pc::sdl {
namespace {

constexpr Size kWidestPicture{720, 540};  // 25-row VGA text

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

}  // namespace

Size display_size(Size frame) {
  return Size{frame.w, frame.w * 3 / 4};
}

Size window_size(Size frame, double scale) {
  Size d = display_size(frame);
  return Size{int(std::lround(d.w * scale)), int(std::lround(d.h * scale))};
}

double fit_scale(Size room) {
  for (double s = 4.0; s > 1.0; s -= 0.5) {
    Size w = window_size(kWidestPicture, s);
    if (w.w <= room.w && w.h <= room.h) return s;
  }
  return 1.0;
}

Rect picture_rect(Size window) {
  if (window.w <= 0 || window.h <= 0) return Rect{};
  // 4:3 by whole multiples of 4x3 pixels keeps the shape exact.
  int units = std::min(window.w / 4, window.h / 3);
  if (units == 0) return Rect{0, 0, window.w, window.h};
  int w = units * 4, h = units * 3;
  return Rect{(window.w - w) / 2, (window.h - h) / 2, w, h};
}

Size prescale(Size frame, Rect picture) {
  if (frame.w <= 0 || frame.h <= 0) return Size{1, 1};
  return Size{std::max(1, ceil_div(picture.w, frame.w)), std::max(1, ceil_div(picture.h, frame.h))};
}

Point pointer_position(Point p, Rect picture, Size frame) {
  if (picture.w <= 0 || picture.h <= 0) return Point{};
  int dx = std::clamp(p.x - picture.x, 0, picture.w - 1);
  int dy = std::clamp(p.y - picture.y, 0, picture.h - 1);
  return Point{dx * 640 / picture.w, dy * frame.h / picture.h};
}

Point window_point(Point p, Rect picture, Size frame) {
  if (frame.w <= 0 || frame.h <= 0) return Point{picture.x, picture.y};
  // The window pixels that map to driver position i of n across a length of `len` run from
  // ceil(i * len / n) to ceil((i + 1) * len / n) - 1: take the middle one.
  auto middle = [](int i, int n, int len) {
    int lo = ceil_div(i * len, n), hi = ceil_div((i + 1) * len, n) - 1;
    return hi < lo ? lo : (lo + hi) / 2;
  };
  return Point{picture.x + middle(std::clamp(p.x, 0, 639), 640, picture.w),
               picture.y + middle(std::clamp(p.y, 0, frame.h - 1), frame.h, picture.h)};
}

}  // namespace pc::sdl
