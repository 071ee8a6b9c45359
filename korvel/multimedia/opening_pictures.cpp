/*
 * Animates the two start-up pictures with motion kept apart from drawing. rising_circles_frame and
 * bouncing_disc_step only advance a small state struct from random numbers, while the run
 * functions own the loop that draws, looks for a key and waits for the retrace. run_guarded wraps
 * each picture separately, so the second is still tried when the first fails. The key that ends a
 * picture is consumed, so it does not also end the next.
 */
#include "korvel/multimedia/opening_pictures.h"

#include <algorithm>
#include <cmath>

#include "korvel/core/numbers.h"
#include "korvel/core/terminal.h"
#include "platform/errors.h"
#include "platform/machine.h"

namespace korvel {

namespace {

constexpr int kMode640x480 = 0x12;
constexpr int kPromptRow = 30;
constexpr int kPromptCol = 25;
constexpr std::string_view kPrompt = ">>> Press any key to stop <<<";
constexpr int16_t kTopRow = 80;
constexpr int16_t kBottomRow = 400;
constexpr double kRestartPauseSeconds = 2.0;
constexpr int kDiscColour = 13;
constexpr int kDiscSize = 16;  // the image spans 0..16, 17 pixels
// Keeps the whole 17-pixel image on the 640x480 screen: 620 + 16 = 636 and 460 + 16 = 476.
constexpr int16_t kMaxX = 620, kMaxY = 460;

int whole(double v) {
  return static_cast<int>(std::floor(v));
}

// Colours 1..16 are drawn; the palette has 16, so 16 wraps round to black.
int palette_colour(const RandomSource& rnd) {
  return whole(rnd() * 16 + 1) % 16;
}

uint32_t clock_seed(Terminal& t) {
  return static_cast<uint32_t>(t.m.clock().timer());
}

// Takes a waiting key (discarded); true when there was one.
bool key_taken(Terminal& t) {
  return t.m.keyboard().read_key().has_value();
}

void start_screen(Terminal& t) {
  t.state.screen_mode = kOpeningScreen;
  t.m.video().set_mode(kMode640x480);
  t.m.graphics().draw().clear(0);
}

void write_prompt(Terminal& t) {
  pc::TextScreen& s = t.m.text();
  s.set_colour(15, 0);
  s.locate(kPromptRow, kPromptCol);
  s.write(kPrompt);
}

void run_rising_circles(Terminal& t) {
  PictureRandom random(clock_seed(t));
  RandomSource rnd = [&random] { return random.next(); };
  start_screen(t);
  write_prompt(t);
  pc::Draw& d = t.m.graphics().draw();
  RisingCircles p;
  for (;;) {
    for (const FrameCircle& c : rising_circles_frame(p, rnd)) d.circle(c.x, c.y, c.r, c.colour);
    if (p.restart) {
      // The prompt is shown for the first round only; the cleared screen goes without it.
      t.m.clock().sleep(kRestartPauseSeconds);
      d.clear(0);
    }
    if (key_taken(t)) return;
    t.m.wait_retrace();
  }
}

void run_bouncing_disc(Terminal& t) {
  PictureRandom random(clock_seed(t));
  RandomSource rnd = [&random] { return random.next(); };
  start_screen(t);
  pc::Draw& d = t.m.graphics().draw();
  d.circle(8, 8, 5, kDiscColour);
  d.flood_fill(8, 8, kDiscColour, kDiscColour);
  pc::Image disc = d.get_image(0, 0, kDiscSize, kDiscSize);
  d.clear(0);
  BouncingDisc p;
  for (;;) {
    bouncing_disc_step(p, rnd);
    // Stamps are combined with what is there, so earlier ones stay.
    d.put_image(p.x, p.y, disc, pc::PutOp::kOr);
    if (key_taken(t)) return;
    t.m.wait_retrace();
  }
}

template <class Picture>
void run_guarded(Terminal& t, Picture picture) {
  try {
    picture(t);
  } catch (const pc::RuntimeError&) {
    // No 640x480 screen, or a drawing the display refused: the picture just ends.
  }
}

}  // namespace

// The mask keeps 24 bits and the divisor is 2^24, so the result stays below 1. Unsigned
// wrap-around does not disturb those low bits. From state 0 the first result is 2531011 /
// 16777216, about 0.151.
double PictureRandom::next() {
  state_ = (state_ * 214013u + 2531011u) & 0xFFFFFF;
  return state_ / 16777216.0;
}

std::array<FrameCircle, 4> rising_circles_frame(RisingCircles& p, const RandomSource& rnd) {
  std::array<FrameCircle, 4> out{};
  int r = whole(rnd() * 75 + 5);
  // Softens big jumps by 10: after a radius of 40, a drawn 70 becomes 60 and a drawn 10 becomes
  // 20.
  if (r - p.radius > 25)
    r -= 10;
  else if (p.radius - r > 25)
    r += 10;
  p.radius = static_cast<int16_t>(r);
  out[0] = {80, p.y, r, palette_colour(rnd)};
  int r2 = whole(rnd() * 30 + 50);
  // Mirrored, so this circle moves down from 80 to 400 while the others rise.
  out[1] = {320, 480 - p.y, r2, palette_colour(rnd)};
  int r3 = whole(rnd() * 30 + 5);
  out[2] = {320, p.y, r3, palette_colour(rnd)};
  int r4 = whole(rnd() * 75 + 5);
  out[3] = {560, p.y, r4, palette_colour(rnd)};
  --p.y;
  // Row 80 is still drawn; the step to 79 then sets restart and puts y back to 400.
  p.restart = p.y < kTopRow;
  if (p.restart) p.y = kBottomRow;
  return out;
}

void bouncing_disc_step(BouncingDisc& p, const RandomSource& rnd) {
  // With dx at 4 the shift runs from -2 to just under 2. Clamping comes before the edge tests, so
  // the sign flips exactly when x is 0 or 620.
  p.x = std::clamp<int16_t>(to_int16(p.x + rnd() * p.dx - 2), 0, kMaxX);
  p.y = std::clamp<int16_t>(to_int16(p.y + rnd() * p.dy - 2), 0, kMaxY);
  if (p.x < 1 || p.x > kMaxX - 1) p.dx = static_cast<int16_t>(-p.dx);
  if (p.y < 1 || p.y > kMaxY - 1) p.dy = static_cast<int16_t>(-p.dy);
}

void show_opening_pictures(Terminal& t) {
  run_guarded(t, run_rising_circles);
  run_guarded(t, run_bouncing_disc);
}

}  // namespace korvel
