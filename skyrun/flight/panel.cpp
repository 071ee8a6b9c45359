// The panel's lines, readings, markers and rose.
#include "skyrun/flight/panel.h"

#include <algorithm>
#include <cmath>

#include "platform/machine.h"
#include "skyrun/render/rounding.h"

namespace skyrun {
namespace {

constexpr uint8_t kInk = 15;  // black on both pages
constexpr uint8_t kErase = 0;

pc::Vga& vga_of(Skyrun& s) {
  return s.m.video().vga();
}

void line(Skyrun& s, int x1, int y1, int x2, int y2, uint8_t colour) {
  solid_line(vga_of(s), x1, y1, x2, y2, colour);
}

// The panel's rows on this screen, VGA value or EGA value.
int rows(const Skyrun& s, int vga_row, int ega_row) {
  return s.vga() ? vga_row : ega_row;
}

struct RosePoints {
  // Three x, y points for each screen: the arrow's tip, then the outer ends of its two barbs.
  // Entries 0 and 5 are all zeros because those keys have no direction.
  int vga[6], ega[6];
};
const RosePoints& rose_points(int key) {
  static const RosePoints kRose[10] = {
      {},
      {{508, 464, 516, 464, 508, 456}, {508, 336, 516, 336, 508, 329}},  // 1
      {{532, 464, 540, 456, 524, 456}, {532, 336, 540, 329, 524, 329}},  // 2
      {{556, 464, 548, 464, 556, 456}, {556, 336, 548, 336, 556, 329}},  // 3
      {{508, 440, 516, 448, 516, 432}, {508, 315, 516, 322, 516, 308}},  // 4
      {},
      {{556, 440, 548, 448, 548, 432}, {556, 315, 548, 322, 548, 308}},  // 6
      {{508, 416, 508, 424, 516, 416}, {508, 294, 508, 301, 516, 294}},  // 7
      {{532, 416, 540, 424, 524, 424}, {532, 294, 540, 301, 524, 301}},  // 8
      {{556, 416, 556, 424, 548, 416}, {556, 294, 556, 301, 548, 294}},  // 9
  };
  return kRose[key];
}

// The shaft runs from the rose's centre to the tip and both barbs start at the tip. Erasing
// repeats the same three lines, so it needs exactly the points that were drawn.
void draw_arrow(Skyrun& s, const std::array<int, 6>& p, uint8_t colour) {
  int cx = 532, cy = rows(s, 440, 315);
  line(s, cx, cy, p[0], p[1], colour);
  line(s, p[0], p[1], p[2], p[3], colour);
  line(s, p[0], p[1], p[4], p[5], colour);
}

std::array<int, 6> arrow_for(const Skyrun& s, int key) {
  const RosePoints& r = rose_points(key);
  const int* src = s.vga() ? r.vga : r.ega;
  return {src[0], src[1], src[2], src[3], src[4], src[5]};
}

// A bar that is absent is skipped, so an empty HorizonBars draws and erases nothing.
void draw_bars(Skyrun& s, const HorizonBars& bars, uint8_t colour) {
  for (const auto& bar : {bars.left, bars.right})
    if (bar) line(s, bar->x1, bar->y1, bar->x2, bar->y2, colour);
}

void draw_scales(Skyrun& s) {
  bool v = s.vga();
  // Elevator scale.
  int e_top = v ? 428 : 299, e_mid = v ? 444 : 315, e_bot = v ? 460 : 331;
  // Both screens give a step of 8, with ticks at 428, 436, 452 and 460 on VGA. The scale reaches
  // 16 rows either side of the longer middle tick, which is the full range of pitch_input at one
  // row per unit.
  int e_step = (e_bot - e_top) / 4;
  line(s, 447, e_top, 447, e_bot, kInk);
  for (int y : {e_top, e_top + e_step, e_bot - e_step, e_bot}) line(s, 439, y, 447, y, kInk);
  line(s, 435, e_mid, 447, e_mid, kInk);
  // Rudder scale.
  int r_y = v ? 410 : 287, r_tick = v ? 418 : 293, r_long = v ? 422 : 296;
  line(s, 430, r_y, 462, r_y, kInk);
  // The ticks stand 8 and 16 columns either side of 446, matching the marker's one column per unit
  // of bank_input.
  for (int x : {430, 438, 454, 462}) line(s, x, r_y, x, r_tick, kInk);
  line(s, 446, r_y, 446, r_long, kInk);
  // Throttle box.
  int t_top = v ? 401 : 273, t_bot = v ? 459 : 331;
  line(s, 403, t_top, 413, t_top, kInk);
  line(s, 413, t_top, 413, t_bot, kInk);
  line(s, 413, t_bot, 403, t_bot, kInk);
  line(s, 403, t_bot, 403, t_top, kInk);
}

}  // namespace

void print_at(Skyrun& s, int row, int col, std::string_view text) {
  pc::TextScreen& t = s.m.text();
  t.set_colour(15, 0);
  t.locate(row, col);
  t.write(text);
}

// Turns a panel row, 1 to 6, into the text row where the panel lies on this screen.
void print_panel(Skyrun& s, int panel_row, int col, std::string_view text) {
  print_at(s, s.panel_text_row(panel_row), col, text);
}

// The position comes from the current bank_input, so a marker must be erased while the old value
// is still in place; change_input puts the old state back for that. Left bank is positive and
// moves the marker left: an input of 16 puts the tip at 446 - 16 = 430, the end of the scale.
void draw_rudder_marker(Skyrun& s, bool draw) {
  int b = s.flight.bank_input;
  int tip = rows(s, 408, 286), base = rows(s, 402, 281);
  uint8_t c = draw ? kInk : kErase;
  line(s, 446 - b, tip, 442 - b, base, c);
  line(s, 442 - b, base, 450 - b, base, c);
  line(s, 450 - b, base, 446 - b, tip, c);
}

void draw_elevator_marker(Skyrun& s, bool draw) {
  int p = s.flight.pitch_input;
  // A positive input, nose down, moves the marker down the screen: 16 gives row 460 on VGA, the
  // lowest tick.
  int mid = rows(s, 444, 315) + p, half = s.vga() ? 4 : 3;
  uint8_t c = draw ? kInk : kErase;
  line(s, 449, mid, 455, mid - half, c);
  line(s, 455, mid - half, 455, mid + half, c);
  line(s, 455, mid + half, 449, mid, c);
}

void draw_throttle_marker(Skyrun& s, bool draw) {
  // Ten knots of target speed move the marker up one row: 200 gives 455 - 20 = 435 on VGA. As with
  // the other markers, erasing must come before the target changes.
  int y = round_even((s.vga() ? 455.0 : 327.0) - s.flight.target_speed / 10.0);
  uint8_t c = draw ? kInk : kErase;
  line(s, 404, y, 406, y - 2, c);
  line(s, 406, y - 2, 410, y - 2, c);
  line(s, 410, y - 2, 412, y, c);
  line(s, 412, y, 410, y + 2, c);
  line(s, 410, y + 2, 406, y + 2, c);
  line(s, 404, y + 2, 404, y, c);
}

void draw_view_rose(Skyrun& s, int key) {
  if (key < 1 || key > 9 || key == 5) return;
  std::array<int, 6> next = arrow_for(s, key);
  // The arrow is drawn only while the rose is on view, the old one erased first so that shared
  // pixels of the new one survive. The choice is stored in either case, so redraw_rose can show it
  // later.
  if (s.run.panel_on && s.panel.right_state == kStateFunctions) {
    draw_arrow(s, s.marks.rose, kErase);
    draw_arrow(s, next, kInk);
  }
  s.marks.rose = next;
  s.marks.rose_key = key;
}

// Nothing is drawn here: the frame loop sees the redraw request and draws the panel with the saved
// states.
void request_saved_states(Skyrun& s) {
  s.panel.left_request = s.panel.left_saved;
  s.panel.right_request = s.panel.right_saved;
  s.run.panel_redraw_request = true;
}

void update_instruments(Skyrun& s) {
  const ViewState& v = s.flight.view;
  print_panel(s, 2, 25, format_using("###", compass_reading(v.heading)));
  print_panel(s, 6, 26, format_using("#####", altitude_feet(v.alt)));
  print_panel(s, 6, 22, format_using("###", s.flight.speed));

  // The old bars must go before marks.bars is overwritten, as it is the only record of where they
  // were drawn.
  draw_bars(s, s.marks.bars, kErase);
  s.marks.bars = horizon_bars(v.pitch, v.bank, s.vga());
  draw_bars(s, s.marks.bars, kInk);
  update_status_word(s);

  if (s.panel.right_state == kStateTiming) {
    const Lod& lod = s.sv.lod;
    print_panel(s, 5, 65, format_using("#.##", s.flight.frame_time));
    print_panel(
        s, 1, 65,
        format_using("### ### ###", {double(lod.first_double_diag), 48.0, double(lod.far_diag)}));
    print_panel(
        s, 2, 65,
        format_using("### ### #.##", {double(lod.first_double_axis), 36.0, lod.cycle_time}));
    // The slot before next_slot, wrapping to the last one: with 8 slots, next_slot 3 gives 2 and 0
    // gives 7. With no slots the result is -1, which the range check below turns into owner 0.
    int filled = s.cache.next_slot == 0 ? s.cache.slot_count - 1 : s.cache.next_slot - 1;
    int owner = filled >= 0 && filled < kMaxSlots ? s.cache.slot_owner[filled] : 0;
    print_panel(s, 3, 65,
                format_using("### ### &", {2.0 * s.cache.slot_count, double(s.cache.next_slot)},
                             std::to_string(owner)));
    print_panel(s, 6, 61,
                format_using("##### ##### #####", {double(v.quarter_x), double(v.quarter_y),
                                                   double(altitude_feet(v.alt))}));
  }
}

// Draws the panel frame, labels, scales and markers; the text panels follow (text_panels.cpp).
void draw_panel_frame(Skyrun& s) {
  clear_panel(vga_of(s), s.sv.draw);
  // Blanks the text cells of all six rows, so that words from an earlier panel state do not show
  // through the new one.
  for (int r = 1; r <= 6; ++r)
    for (int col = 1; col <= 80; ++col) s.m.text().put(s.panel_text_row(r), col, ' ', 0x0F);
  int top = panel_top(s.sv.draw), bottom = screen_rows(s.sv.draw) - 1;
  line(s, 0, top, 639, top, kInk);
  line(s, 0, top + 1, 639, top + 1, kInk);
  for (int x : {0, 1, 161, 162, 248, 392, 477, 478, 638, 639}) line(s, x, top, x, bottom, kInk);
  int compass = rows(s, 438, 312);
  line(s, 162, compass, 248, compass, kInk);
  line(s, 196, compass, 196, bottom, kInk);

  // The labels are as uneven as the flight model's pitch limits: 45 at one end, 30 at the other,
  // with zero in the fourth row.
  static constexpr const char* kPitch[6] = {"- 45 -", "- 30 -", "- 15 -",
                                            "- 00 -", "- 15 -", "- 30 -"};
  for (int r = 1; r <= 6; ++r) print_panel(s, r, 38, kPitch[r - 1]);
  print_panel(s, 1, 23, "Compass");
  print_panel(s, 5, 27, "Alt");
  print_panel(s, 5, 22, "Kts");
  print_panel(s, 1, 55, "Rdr");
  print_panel(s, 6, 51, "Tdl");
  print_panel(s, 6, 55, "Elv");
  draw_scales(s);
  draw_rudder_marker(s, true);
  draw_elevator_marker(s, true);
  draw_throttle_marker(s, true);
  s.marks.bars = {};  // the cleared panel holds no bars
  // Forgetting the word makes the next call print it again; otherwise it would compare equal and
  // stay missing from the blanked panel.
  s.marks.status_word.clear();
  update_status_word(s);
}

void update_status_word(Skyrun& s) {
  // The word blinks as it did when the pages flipped once a frame of `cycle_time`: shown for
  // one cycle time, away for the next. The pages flip 70 times a second here, too fast to
  // read a word that changes with them, so the clock takes it away and brings it back, and
  // it is drawn black on both pages.
  std::string word;
  // Replaying takes precedence when both flags are set. With neither set the word stays empty, so
  // the first call after a replay or recording ends wipes it.
  if (s.run.replaying || s.run.recording) {
    // The lower bound keeps the division valid when cycle_time is zero. With a period of 0.5, a
    // clock of 10.2 falls in interval 20, even, and shows the word; 10.7 falls in 21 and hides it.
    double period = std::max(0.1, s.sv.lod.cycle_time);
    if (static_cast<int64_t>(std::floor(s.m.clock().now() / period)) % 2 == 0)
      word = s.run.replaying ? "Replaying" : "Recording";
  }
  if (word == s.marks.status_word) return;
  // Nine spaces cover either word exactly, as both have nine letters.
  print_panel(s, 3, 22, word.empty() ? std::string(9, ' ') : word);
  s.marks.status_word = word;
}

// Erases nothing, so it suits a panel that has just been cleared. The points are worked out again
// from the stored key, for the screen in use.
void redraw_rose(Skyrun& s) {
  s.marks.rose = arrow_for(s, s.marks.rose_key);
  draw_arrow(s, s.marks.rose, kInk);
}

}  // namespace skyrun
