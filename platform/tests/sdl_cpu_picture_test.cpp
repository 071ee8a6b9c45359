// The picture drawn on the CPU: a part drawn again after a change is exactly what drawing
// the whole frame gives, whole-number sizes stay sharp, and the changed area is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "../backends/sdl/cpu_picture.h"

namespace pc::sdl {
namespace {

struct Layout {
  Size frame;
  Size window;
};

std::vector<uint32_t> noise(Size s, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> v(size_t(s.w) * size_t(s.h));
  for (uint32_t& p : v) p = rng() & 0xFFFFFF;
  return v;
}

TEST(SdlCpuPicture, AChangedPartDrawnAloneMatchesTheWholeDrawnAgain) {
  const Layout layouts[] = {
      {{720, 400}, {1080, 810}},  // 25-row text, smoothed after a whole-number enlargement
      {{640, 350}, {1440, 1080}}, {{640, 480}, {1280, 960}},  // exactly twice
      {{720, 400}, {640, 480}},                               // smaller than the frame
      {{640, 480}, {1000, 1000}},                             // letterboxed
  };
  for (const Layout& l : layouts) {
    CpuPicture cpu;
    cpu.layout(l.frame, picture_rect(l.window));
    std::vector<uint32_t> before = noise(l.frame, 1), after = before;
    // A cursor cell and one lone pixel at the frame's far corner change.
    for (int y = 300; y < 316; ++y)
      for (int x = 90; x < 99; ++x) after[size_t(y) * size_t(l.frame.w) + size_t(x)] ^= 0xFFFFFF;
    after.back() = 0x123456;
    const Rect whole{0, 0, l.frame.w, l.frame.h};
    std::vector<uint32_t> shown(size_t(l.window.w) * size_t(l.window.h), 0);
    std::vector<uint32_t> fresh = shown;
    cpu.scale(before.data(), whole, shown.data(), l.window.w);
    cpu.scale(after.data(), whole, fresh.data(), l.window.w);
    Rect changed = changed_rect(before.data(), after.data(), l.frame);
    EXPECT_EQ(changed, (Rect{90, 300, l.frame.w - 90, l.frame.h - 300}));
    Rect done = cpu.scale(after.data(), changed, shown.data(), l.window.w);
    EXPECT_GT(done.w, 0);
    EXPECT_LT(done.w * done.h, l.window.w * l.window.h);
    EXPECT_TRUE(shown == fresh) << l.frame.w << "x" << l.frame.h << " in " << l.window.w << "x"
                                << l.window.h;
  }
}

TEST(SdlCpuPicture, WholeNumberSizesStaySharpAndFlatColoursStayFlat) {
  CpuPicture cpu;
  const Size frame{4, 2};
  cpu.layout(frame, Rect{0, 0, 12, 6});
  const std::vector<uint32_t> f = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                                   0x000000, 0x808080, 0x010203, 0xFEFDFC};
  std::vector<uint32_t> out(12 * 6, 0xDEAD);
  cpu.scale(f.data(), Rect{0, 0, 4, 2}, out.data(), 12);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(out[size_t(y * 12 + x)], f[size_t(y / 3 * 4 + x / 3)]);

  // One colour all over, scaled by a size that smooths: every pixel keeps that colour.
  std::vector<uint32_t> white(size_t(720) * 400, 0xFFFFFF);
  cpu.layout(Size{720, 400}, Rect{0, 0, 1000, 750});
  std::vector<uint32_t> big(size_t(1000) * 750, 0);
  cpu.scale(white.data(), Rect{0, 0, 720, 400}, big.data(), 1000);
  for (uint32_t p : big) ASSERT_EQ(p, 0xFFFFFFu);
}

// The look, computed the slow way: the frame enlarged by whole numbers into a big picture,
// which is then sampled between its nearest pixels at each output pixel's centre.
TEST(SdlCpuPicture, LooksLikeAWholeNumberEnlargementThenASmoothScale) {
  const Layout layouts[] = {{{72, 40}, {108, 81}}, {{64, 35}, {96, 72}}, {{72, 40}, {40, 30}}};
  for (const Layout& l : layouts) {
    const Rect pic = picture_rect(l.window);
    const Size k = prescale(l.frame, pic);
    const Size big{l.frame.w * k.w, l.frame.h * k.h};
    const std::vector<uint32_t> f = noise(l.frame, 3);
    CpuPicture cpu;
    cpu.layout(l.frame, pic);
    std::vector<uint32_t> out(size_t(l.window.w) * size_t(l.window.h), 0);
    cpu.scale(f.data(), Rect{0, 0, l.frame.w, l.frame.h}, out.data(), l.window.w);
    auto big_at = [&](int x, int y, int shift) {
      return double((f[size_t(y / k.h) * size_t(l.frame.w) + size_t(x / k.w)] >> shift) & 0xFF);
    };
    int worst = 0;
    for (int y = 0; y < pic.h; ++y) {
      double v = std::clamp((y + 0.5) * big.h / pic.h - 0.5, 0.0, double(big.h - 1));
      int y0 = int(v), y1 = std::min(y0 + 1, big.h - 1);
      for (int x = 0; x < pic.w; ++x) {
        double u = std::clamp((x + 0.5) * big.w / pic.w - 0.5, 0.0, double(big.w - 1));
        int x0 = int(u), x1 = std::min(x0 + 1, big.w - 1);
        uint32_t got = out[size_t(pic.y + y) * size_t(l.window.w) + size_t(pic.x + x)];
        for (int shift : {0, 8, 16}) {
          double top =
              big_at(x0, y0, shift) + (big_at(x1, y0, shift) - big_at(x0, y0, shift)) * (u - x0);
          double bot =
              big_at(x0, y1, shift) + (big_at(x1, y1, shift) - big_at(x0, y1, shift)) * (u - x0);
          double want = top + (bot - top) * (v - y0);
          worst = std::max(worst, int(std::abs(double((got >> shift) & 0xFF) - want) + 0.5));
        }
      }
    }
    // Weights in 256ths and truncation: within two steps of 255 per colour.
    EXPECT_LE(worst, 2) << l.frame.w << "x" << l.frame.h << " in " << l.window.w << "x"
                        << l.window.h;
  }
}

TEST(SdlCpuPicture, ChangedRectIsEmptyForTheSameFrame) {
  const Size s{16, 8};
  std::vector<uint32_t> a = noise(s, 7), b = a;
  EXPECT_EQ(changed_rect(a.data(), b.data(), s), Rect{});
  b[size_t(3 * 16 + 5)] = a[size_t(3 * 16 + 5)] ^ 1;
  EXPECT_EQ(changed_rect(a.data(), b.data(), s), (Rect{5, 3, 1, 1}));
  b[0] ^= 1;
  EXPECT_EQ(changed_rect(a.data(), b.data(), s), (Rect{0, 0, 6, 4}));
  CpuPicture cpu;
  cpu.layout(s, Rect{0, 0, 32, 16});
  std::vector<uint32_t> out(32 * 16);
  EXPECT_EQ(cpu.scale(a.data(), Rect{}, out.data(), 32), Rect{});
}

}  // namespace
}  // namespace pc::sdl
