#include "skyrun/flight/main_loop.h"

#include "platform/machine.h"
#include "skyrun/flight/crash_picture.h"
#include "skyrun/flight/panel.h"

namespace skyrun {
namespace {

constexpr uint8_t kScanF1 = 0x3B, kScanF5 = 0x3F, kScanF6 = 0x40, kScanF7 = 0x41, kScanF8 = 0x42,
                  kScanF9 = 0x43, kScanF10 = 0x44;
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50, kScanLeft = 0x4B, kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F, kScanKeypad5 = 0x4C;

// Indexed by the digit, in quarter degrees clockwise from 8: 9 gives 180 (45 degrees), 6 gives 360
// and 2 gives 720. Entries 0 and 5 only fill the table, since handle_key() sends neither digit
// here.
constexpr int16_t kViewDirOfKey[10] = {0, 900, 720, 540, 1080, 0, 360, 1260, 0, 180};

// Moves a control marker: erased at the old value, drawn at the new one.
template <class Change>
void change_input(Skyrun& s, void (*marker)(Skyrun&, bool), Change change) {
  // The marker functions take their position from s.flight, so the old state is put back for the
  // erase and the new one for the drawing. An input already at its limit returns early and nothing
  // is redrawn.
  FlightState before = s.flight;
  if (!change(s.flight)) return;
  if (!s.run.panel_on) return;
  FlightState after = s.flight;
  s.flight = before;
  marker(s, false);
  s.flight = after;
  marker(s, true);
}

// The right panel's state decides what a digit does: turn the view, shift the aircraft, or nothing
// at all.
void view_key(Skyrun& s, int key) {
  if (s.panel.right_state == kStateFunctions) {
    s.flight.view.view_dir = kViewDirOfKey[key];
    draw_view_rose(s, key);
  } else if (s.panel.right_state == kStateShift) {
    ViewState& v = s.flight.view;
    switch (key) {
      case 8:
        v.pos_y += 100;
        break;
      case 2:
        v.pos_y -= 100;
        break;
      case 6:
        v.pos_x += 100;
        break;
      case 4:
        v.pos_x -= 100;
        break;
      case 9:
        v.alt += 25;
        break;
      case 3:
        v.alt -= 25;
        break;
      default:
        break;
    }
    // The quarter position is derived from the world position and must follow every shift: pos_y
    // 1936 gives 484.
    v.quarter_x = quarter_of(v.pos_x);
    v.quarter_y = quarter_of(v.pos_y);
  }
}

// End: both inputs back to 0, both markers moved.
void centre(Skyrun& s) {
  FlightState before = s.flight;
  if (!centre_controls(s.flight) || !s.run.panel_on) return;
  FlightState after = s.flight;
  s.flight = before;
  draw_rudder_marker(s, false);
  draw_elevator_marker(s, false);
  s.flight = after;
  draw_rudder_marker(s, true);
  draw_elevator_marker(s, true);
}

// limits is null between frames, when no walk is running; row then has no meaning.
void handle_key(Skyrun& s, pc::KeyPress k, WalkLimits* limits, int16_t row) {
  RunFlags& run = s.run;
  if (k.ascii == ' ') {
    if (run.paused) {
      // run.paused stays set here; the main loop clears it once it finds no pause request.
      run.pause_request = false;
      run.pause_drawn = false;
      if (limits) limits->far_axis = limits->far_diag = row;
    } else {
      // A second space before the pause takes hold leaves the request standing, as run.paused is
      // still false.
      run.pause_request = true;
    }
    return;
  }
  // Digits are tested before scan codes because the keypad's 8 and the up arrow share scan code
  // 48h; only the character tells them apart.
  if (k.ascii >= '1' && k.ascii <= '9' && k.ascii != '5') {
    view_key(s, k.ascii - '0');
    return;
  }
  if (k.ascii == '5') {
    centre(s);
    return;
  }
  if (k.ascii == 'P' || k.ascii == 'p') {
    // The parameters screen on both panels, as a tour's parameter record opens it.
    s.panel.left_request = s.panel.right_request = kStateParameters;
    run.panel_redraw_request = true;
    return;
  }
  // Extended keys arrive with character 0 or E0h; any other character left over must not be taken
  // for a function or arrow key.
  if (k.ascii != 0 && k.ascii != 0xE0) return;
  switch (k.scan) {
    case kScanLeft:
      change_input(s, draw_rudder_marker, bank_left);
      break;
    case kScanRight:
      change_input(s, draw_rudder_marker, bank_right);
      break;
    case kScanUp:
      change_input(s, draw_elevator_marker, nose_down);
      break;
    case kScanDown:
      change_input(s, draw_elevator_marker, nose_up);
      break;
    case kScanEnd:
    case kScanKeypad5:
      centre(s);
      break;
    case kScanF6:
      if (run.panel_on)
        run.panel_off_request = true;
      else
        run.panel_on_request = true;
      break;
    case kScanF9:
      s.sv.draw.stereo_on = !s.sv.draw.stereo_on;
      break;
    case kScanF10:
      s.panel.left_request = s.panel.right_request = kStateQuit;
      run.panel_redraw_request = true;
      break;
    default:
      // The menu's keys: F1 menu, F2 view, F3 locate, F4 map, F5 shift, F7 record, F8 replay.
      if ((k.scan >= kScanF1 && k.scan <= kScanF5) || k.scan == kScanF7 || k.scan == kScanF8) {
        // The state number is the function key's own number: F7 gives 41h - 3Bh + 1 = 7.
        s.panel.left_request = s.panel.right_request = k.scan - kScanF1 + 1;
        run.panel_redraw_request = true;
      }
      break;
  }
}

// The next frames use the whole screen; the panel's texts go with it.
void switch_panel_off(Skyrun& s) {
  s.run.panel_on = false;
  s.run.panel_off_request = false;
  for (int r = 1; r <= 6; ++r)
    for (int col = 1; col <= 80; ++col) s.m.text().put(s.panel_text_row(r), col, ' ', 0x0F);
}

// Makes `page` the page last drawn, so that the next frame draws the other one.
void use_page(DrawState& ds, int page) {
  if (ds.page != page) swap_page(ds);
}

// Plays one crash drawing on the pages.
void crash_picture(Skyrun& s) {
  // The groups are read in list order: fixed lines, pairs, black lines, then one group per shift.
  // Moving a read would make later ones take coordinates for counts.
  pc::Vga& vga = s.m.video().vga();
  DrawState& ds = s.sv.draw;
  CrashReader rd(crash_picture_list(), s.crash_cursor, s.vga());
  struct L {
    int x1, y1, x2, y2;
  };
  auto read_group = [&] {
    rd.word();
    int n = rd.word();
    std::vector<L> lines;
    for (int i = 0; i < n && i < 1000; ++i) {
      // Separate declarators are evaluated left to right, which keeps the words in their stored
      // order.
      int x1 = rd.x(), y1 = rd.y(), x2 = rd.x(), y2 = rd.y();
      lines.push_back({x1, y1, x2, y2});
    }
    return lines;
  };
  std::vector<L> fixed = read_group();
  rd.word();
  int pairs_n = rd.word();
  std::vector<L> pairs_a, pairs_b;
  for (int i = 0; i < pairs_n && i < 1000; ++i) {
    int x1 = rd.x(), y1 = rd.y(), x2 = rd.x(), y2 = rd.y();
    pairs_a.push_back({x1, y1, x2, y2});
    x1 = rd.x(), y1 = rd.y(), x2 = rd.x(), y2 = rd.y();
    pairs_b.push_back({x1, y1, x2, y2});
  }
  auto pause_briefly = [&] {
    for (int i = 0; i < 8; ++i) s.m.wait_retrace();
  };
  // Page 0 uses colour bits 1 and 2, page 1 uses 4 and 8. The masks 3 and 12 join both bits of a
  // page, so the fixed lines belong to both images.
  auto clear = [&](int page) { begin_page(vga, ds, page == 0 ? 3 : 12, s.run.panel_on); };
  auto base = [&](int page) {
    uint8_t fixed_colour = page == 0 ? 3 : 12, a = page == 0 ? 1 : 4, b = page == 0 ? 2 : 8;
    for (const L& l : fixed) plane_line(vga, l.x1, l.y1, l.x2, l.y2, fixed_colour);
    for (const L& l : pairs_a) plane_line(vga, l.x1, l.y1, l.x2, l.y2, a);
    for (const L& l : pairs_b) plane_line(vga, l.x1, l.y1, l.x2, l.y2, b);
  };

  // Page 1: the black lines.
  clear(1);
  pause_briefly();
  for (const L& l : read_group()) plane_line(vga, l.x1, l.y1, l.x2, l.y2, 12);
  s.m.wait_retrace();
  show_page(vga, 1);
  if (!s.run.panel_on) draw_panel(s);
  // Then the shifted drawings, their images moving apart page after page.
  int page = 0;
  // The pages go 0, 1, 0, so each drawing is prepared on the page not being shown. The letters
  // span x 150 to 530, and even a shift of 80 keeps them within 70 to 610.
  for (int shift : {20, 40, 80}) {
    std::vector<L> lines = read_group();
    pause_briefly();
    clear(page);
    base(page);
    uint8_t a = page == 0 ? 1 : 4, b = page == 0 ? 2 : 8;
    for (const L& l : lines) {
      plane_line(vga, l.x1 - shift, l.y1, l.x2 - shift, l.y2, a);
      plane_line(vga, l.x1 + shift, l.y1, l.x2 + shift, l.y2, b);
    }
    s.m.wait_retrace();
    show_page(vga, page);
    page = 1 - page;
  }
  pause_briefly();
  clear(1);
  base(1);
  s.m.wait_retrace();
  show_page(vga, 1);
  // Page 1 is now on display; recording it as last drawn sends the next frame to page 0.
  use_page(ds, 1);
}

}  // namespace

void poll_keys(Skyrun& s, WalkLimits* limits, int16_t row) {
  // Checking for keys never rests here: the walk calls this every fourth row.
  pc::Keyboard& kb = s.m.keyboard();
  kb.presses();
  // Empties the whole buffer in one call, so several keys can take effect within the same frame.
  while (kb.has_buffered()) {
    if (auto k = kb.read_key()) handle_key(s, *k, limits, row);
  }
}

void crash(Skyrun& s) {
  // The four seconds count from before the drawing, so a slow drawing shortens the wait that
  // follows it.
  double start = s.m.clock().now();
  crash_picture(s);
  // Read after the drawing, which may itself have called draw_panel().
  bool panel = s.run.panel_on;
  if (panel) {
    // Erased before the recovery, while the old inputs and target speed still tell where the
    // markers stand.
    draw_rudder_marker(s, false);
    draw_elevator_marker(s, false);
    draw_throttle_marker(s, false);
  }
  recover_from_crash(s.flight, [&s](int32_t x, int32_t y) { return s.ground(x, y); });
  if (panel) {
    draw_rudder_marker(s, true);
    draw_elevator_marker(s, true);
    draw_throttle_marker(s, true);
  }
  while (s.m.clock().now() - start < 4.0) s.m.wait_retrace();
  // Keys pressed during the crash are dropped, so they cannot steer the recovered aircraft.
  s.m.keyboard().flush();
}

void flight_step(Skyrun& s) {
  if (s.run.replaying && s.tour.replay_step) {
    s.tour.replay_step(s);
  } else {
    bool crashed = skyrun::flight_step(s.flight, s.flight.frame_time,
                                       [&s](int32_t x, int32_t y) { return s.ground(x, y); });
    if (s.run.recording && s.tour.record_step) s.tour.record_step(s);
    if (crashed) crash(s);
    return;
  }
  ViewState& v = s.flight.view;
  v.quarter_y = quarter_of(v.pos_y);
  if (s.run.recording && s.tour.record_step) s.tour.record_step(s);
  // A replayed flight meets the ground as a flown one does.
  if (below_ground(s.flight, [&s](int32_t x, int32_t y) { return s.ground(x, y); })) crash(s);
}

void run_main_loop(Skyrun& s) {
  pc::Vga& vga = s.m.video().vga();
  pc::Clock& clock = s.m.clock();
  StereoView& sv = s.sv;
  RunFlags& run = s.run;
  for (;;) {
    // Draw the view into the hidden page, reading keys every fourth row.
    double start = clock.now();
    FrameRequest request;
    request.paused = run.paused;
    request.shadows = s.shadows_on;
    request.fill = s.fill_mode;
    request.panel_shown = run.panel_on;
    request.show_early = run.show_early;
    request.poll_keys = [&s](WalkLimits& limits, int16_t row) { poll_keys(s, &limits, row); };
    draw_stereo_view(vga, s.cache, sv, s.flight.view, request);
    run.show_early = false;

    // The panel, then the page at the display's retrace. A panel drawn in full may hold a
    // dialogue (the quit prompt, the parameters screen, the contour map, the FILE: field,
    // the replay list) that waits for the user: that time is not flight time.
    double held = 0;
    auto panel = [&] {
      double before = clock.now();
      draw_panel(s);
      held += clock.now() - before;
    };
    if (run.panel_off_request) switch_panel_off(s);
    if (run.panel_on_request) {
      run.panel_on_request = false;
      panel();
    }
    if (run.panel_redraw_request) panel();
    if (run.panel_on) update_instruments(s);
    s.m.wait_retrace();
    show_page(vga, sv.draw.page);
    if (!run.paused) s.flight.frame_time = clock.now() - start - held;
    adapt_detail(sv.lod, s.flight.frame_time);

    // Between frames: keys that came during the retrace wait are handled, not lost.
    for (;;) {
      if (run.end_request) return;
      poll_keys(s, nullptr, 0);
      if (run.end_request) return;
      if (run.pause_request && !run.pause_drawn) {
        run.pause_drawn = run.paused = run.show_early = true;
        break;
      }
      if (run.pause_request && run.pause_drawn) {
        begin_page(vga, sv.draw, sv.draw.draw_planes == 3 ? 12 : 3, run.panel_on);
        if (run.panel_redraw_request || run.panel_on_request) {
          run.panel_on_request = false;
          draw_panel(s);
        }
        if (run.panel_off_request) switch_panel_off(s);
        s.m.wait_retrace();
        continue;
      }
      run.paused = false;
      flight_step(s);
      break;
    }
  }
}

}  // namespace skyrun
