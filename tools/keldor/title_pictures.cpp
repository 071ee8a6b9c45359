#include "tools/keldor/title_pictures.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace keldor {

using skyrun::kImageA;
using skyrun::kImageB;
using skyrun::StereoPicture;

namespace {

// A point of the drawing and its depth: the separation of the two images in pixels. The
// nearer the point, the further image A lies left of image B.
struct Point {
  int x, y;
  int depth;
};

void plot(StereoPicture& p, int x, int y, uint8_t image) {
  if (x >= 0 && x < p.width && y >= 0 && y < p.height) p.set(x, y, image);
}

void stereo_line(StereoPicture& p, Point from, Point to) {
  int steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  for (int s = 0; s <= steps; ++s) {
    double t = steps ? static_cast<double>(s) / steps : 0;
    int x = static_cast<int>(std::lround(from.x + t * (to.x - from.x)));
    int y = static_cast<int>(std::lround(from.y + t * (to.y - from.y)));
    int d = static_cast<int>(std::lround(from.depth + t * (to.depth - from.depth)));
    plot(p, x - (d + 1) / 2, y, kImageA);
    plot(p, x + d / 2, y, kImageB);
  }
}

// Left half of the bird, seen from below with its wings spread; mirrored for the right half.
// Depth falls from the body (nearest) to the wing tips.
const std::vector<std::vector<Point>> kEagleHalf = {
    // leading edge of the wing, from the shoulder out to the tip
    {{56, 25, 3}, {47, 18, 3}, {35, 13, 2}, {23, 11, 2}, {13, 12, 1}, {5, 15, 1}, {1, 18, 1}},
    // primary feathers spread like fingers, then the trailing edge back to the body
    {{1, 18, 1},
     {8, 22, 1},
     {2, 26, 1},
     {10, 27, 1},
     {5, 32, 1},
     {14, 31, 1},
     {11, 36, 1},
     {19, 35, 2},
     {18, 40, 2},
     {26, 38, 2},
     {31, 42, 2},
     {40, 40, 2},
     {47, 43, 3},
     {54, 41, 3}},
    // a line of covert feathers across the wing
    {{53, 31, 3}, {42, 28, 2}, {30, 27, 2}, {19, 26, 2}, {11, 24, 1}},
    // body and fanned tail
    {{56, 25, 3}, {58, 33, 3}, {56, 41, 3}},
    {{54, 41, 3}, {55, 47, 3}, {50, 60, 3}, {53, 63, 3}, {58, 61, 3}, {61, 66, 3}, {64, 64, 3}},
    // tail feather lines
    {{57, 49, 3}, {55, 61, 3}},
    {{61, 50, 3}, {61, 65, 3}},
    // head and the hooked beak
    {{58, 24, 3}, {58, 17, 3}, {61, 13, 3}, {64, 12, 3}},
    {{62, 22, 3}, {64, 25, 3}},
};

// The head's eye, only on the left: the beak turns to one side.
const std::vector<std::vector<Point>> kEagleExtras = {
    {{60, 17, 3}, {61, 17, 3}},
    {{64, 12, 3}, {68, 14, 3}, {69, 18, 3}, {66, 21, 3}, {64, 20, 3}},
};

}  // namespace

StereoPicture draw_eagle() {
  StereoPicture p(skyrun::kEagleWidth, skyrun::kEagleRows);
  for (const auto& line : kEagleHalf) {
    for (size_t i = 1; i < line.size(); ++i) {
      stereo_line(p, line[i - 1], line[i]);
      Point a = line[i - 1], b = line[i];
      a.x = skyrun::kEagleWidth - 1 - a.x;
      b.x = skyrun::kEagleWidth - 1 - b.x;
      stereo_line(p, a, b);
    }
  }
  for (const auto& line : kEagleExtras) {
    for (size_t i = 1; i < line.size(); ++i) stereo_line(p, line[i - 1], line[i]);
  }
  return p;
}

StereoPicture draw_contour_title(const Heightmap& map) {
  // Contours every 32 height steps, as the in-flight contour map draws them at 4 samples per
  // pixel: a pixel is on a contour when a neighbour 4 samples away lies below its level.
  constexpr int kStep = 4, kBase = 4, kShift = 6, kMask = ~31;
  StereoPicture p(skyrun::kContourWidth, skyrun::kContourHeight);
  auto height = [&](int a, int b) -> int { return skyrun::in_grid(a, b) ? map.at(a, b) : 0; };
  for (int k = 0; k < p.height; ++k) {
    int y = p.height - 1 - k;
    int b = kTitleMapB + kStep * k;
    for (int x = 0; x < p.width; ++x) {
      int a = kTitleMapA + kStep * x;
      int h = height(a, b);
      int level = h == 255 ? 255 : (h & kMask);
      bool edge = false;
      for (int da = -kStep; da <= kStep && !edge; da += kStep) {
        for (int db = -kStep; db <= kStep && !edge; db += kStep) {
          edge = (da || db) && height(a + da, b + db) < level;
        }
      }
      if (!edge) continue;
      int right = 0, left = 0;
      if (level < 255) {
        int q = level >> kShift;
        right = kBase - q;
        left = kBase - q - ((level >> (kShift - 1)) & 1);
      }
      if (x + right < p.width) p.set(x + right, y, kImageA);
      if (x - left >= 0) p.set(x - left, y, kImageB);
    }
  }
  return p;
}

}  // namespace keldor
