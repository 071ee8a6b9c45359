/*
 * Turns flight values into text, numbers and line coordinates without drawing anything or keeping
 * state. format_using walks its pattern once, copying literals and filling each number field from
 * the value list. horizon_bars places two bars on one tilted line, then clip_outer trims their
 * outer ends to the box rows.
 */
#include "skyrun/flight/readings.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "skyrun/render/rounding.h"

namespace skyrun {

std::string format_using(std::string_view pattern, double value, std::string_view text) {
  // The braces select the initializer_list overload, so this forwards instead of calling itself.
  return format_using(pattern, {value}, text);
}

std::string format_using(std::string_view pattern, std::initializer_list<double> values,
                         std::string_view text) {
  std::string out;
  auto next_value = values.begin();
  size_t i = 0;
  while (i < pattern.size()) {
    char ch = pattern[i];
    if (ch == '&') {
      out += text;
      ++i;
      continue;
    }
    // A point belongs to a number field only when a # follows it; otherwise it is copied as text.
    if (ch != '#' && !(ch == '.' && i + 1 < pattern.size() && pattern[i + 1] == '#')) {
      out += ch;
      ++i;
      continue;
    }
    // One number field: #s, optionally a point and more #s.
    size_t whole = 0, places = 0;
    while (i < pattern.size() && pattern[i] == '#') ++whole, ++i;
    bool point =
        i < pattern.size() && pattern[i] == '.' && i + 1 < pattern.size() && pattern[i + 1] == '#';
    if (point) {
      ++i;
      while (i < pattern.size() && pattern[i] == '#') ++places, ++i;
    }
    double value = 0;
    // Once the values run out, the remaining fields print 0.
    if (next_value != values.end()) value = *next_value++;
    char buf[64];
    if (point) {
      double scale = std::pow(10.0, static_cast<double>(places));
      // Rounding happens before printing so that halves go to even: 7.25 in "##.#" becomes 72.5,
      // then 72, and prints as " 7.2".
      double r = round_even(value * scale) / scale;
      std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(places), r);
      std::string s = buf;
      // "#.##" prints 0.5 as "0.50"; a field without whole positions drops the zero.
      if (whole == 0 && s.rfind("0.", 0) == 0) s.erase(0, 1);
      size_t width = whole + 1 + places;
      if (s.size() < width) s.insert(0, width - s.size(), ' ');
      out += s;
    } else {
      std::snprintf(buf, sizeof buf, "%d", round_even(value));
      std::string s = buf;
      if (s.size() < whole) s.insert(0, whole - s.size(), ' ');
      out += s;
    }
  }
  return out;
}

int compass_reading(int16_t heading) {
  // Headings count quarter degrees from east, so 360 (north) gives 450 - 90 = 360, which the
  // remainder turns into 0.
  int c = round_even(450.0 - heading / 4.0);
  c %= 360;
  if (c < 0) c += 360;
  return c;
}

int32_t altitude_feet(int32_t alt) {
  return round_even(alt * 25.0 / 4.0 + 2000.0);
}

namespace {

// Moves the outer end (x1, y1) along the bar towards the inner end until it lies within rows
// top..bottom.
void clip_outer(HorizonBar& b, int top, int bottom) {
  auto cut = [&](int row) {
    // The caller has checked that y2 lies inside the rows, so a y1 outside them differs from y2
    // and the divisor is not zero.
    double t = double(row - b.y2) / double(b.y1 - b.y2);
    b.x1 = b.x2 + round_even((b.x1 - b.x2) * t);
    b.y1 = row;
  };
  if (b.y1 < top) cut(top);
  if (b.y1 > bottom) cut(bottom);
}

}  // namespace

HorizonBars horizon_bars(int16_t pitch, int16_t bank, bool vga) {
  // Pitch runs round a circle of 1440 quarter degrees; 1320 becomes -120, which puts the middle 30
  // rows lower.
  int c = pitch > 180 ? pitch - 1440 : pitch;
  int centre = vga ? 439 : 314;
  int top = vga ? 382 : 266, bottom = vga ? 479 : 349;
  int m = centre - round_even(c / 4.0);
  double k = -std::sin(bank * std::numbers::pi / 720.0) * (vga ? 12 : 9);
  // The factors 2 and 5 match the ends' distances of 24 and 60 from x 320, which keeps both bars
  // on one line. With VGA, pitch 0 and bank 180, h is -17 and l is -42, so the right bar runs from
  // (344, 456) to (380, 481) and is cut to (377, 479).
  int h = round_even(2 * k), l = round_even(5 * k);
  HorizonBars bars;
  HorizonBar left{260, m + l, 296, m + h};
  HorizonBar right{380, m - l, 344, m - h};
  if (left.y2 >= top && left.y2 <= bottom) {
    clip_outer(left, top, bottom);
    bars.left = left;
  }
  if (right.y2 >= top && right.y2 <= bottom) {
    clip_outer(right, top, bottom);
    bars.right = right;
  }
  return bars;
}

}  // namespace skyrun
