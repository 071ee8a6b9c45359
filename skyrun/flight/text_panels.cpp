// The two text panels: the states' texts, the quit prompt and the parameters screen.
#include <string>

#include "platform/machine.h"
#include "skyrun/flight/panel.h"

namespace skyrun {

void draw_panel_frame(Skyrun& s);
void redraw_rose(Skyrun& s);

namespace {

// Panel lines are 19 characters wide, so the left text covers columns 2 to 20 and the right text
// 61 to 79.
constexpr int kLeftCol = 2, kRightCol = 61;

// Key words of the keys the panels read.
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50, kScanLeft = 0x4B, kScanRight = 0x4D;

// Prints lines from row 1 downwards. A nullptr prints nothing but still uses up its row, so what
// already stands there remains and the later lines keep their places.
void rows_at(Skyrun& s, int col, std::initializer_list<const char*> lines) {
  int r = 1;
  for (const char* line : lines) {
    if (line) print_panel(s, r, col, line);
    ++r;
  }
}

// Shows the text for left_state, which draw_panel has already taken over from the request. The
// lines are padded to the full panel width.
void draw_left(Skyrun& s) {
  switch (s.panel.left_state) {
    case kStateHelp:
      rows_at(s, kLeftCol,
              {"     Functions     ", "F1-Menu   F2-View  ", "F3-Locate F4-Maps  ",
               "F5-Shift  F6-Disply", "F7-Record F8-Replay", "P-Params  F10-Exit "});
      break;
    case kStateFunctions:
      rows_at(s, kLeftCol,
              {"     Functions     ", "SPACE BAR - Pause/ ", "           Continue",
               "F6 - Inst. On/Off  ", "F9 - STEREO On/Off ", "F10 - Exit         "});
      break;
    case kStateMap:
      rows_at(s, kLeftCol,
              {" Large Contour Map ", nullptr, "F1-Continue Flight ", "F6-Turn Instrument ",
               "   Display On/Off  "});
      break;
    case kStateShift:
      rows_at(s, kLeftCol, {nullptr, nullptr, "   Contour Map     "});
      break;
    case kStateRecord:
      // While a recording is running there is no file name to ask for, so the prompt is left out.
      if (!s.run.recording)
        rows_at(s, kLeftCol,
                {"   Record Flight   ", nullptr, "Enter the name of a", "file to place the  ",
                 "flight info in.    ", "FILE:              "});
      break;
    case kStateReplay:
      rows_at(s, kLeftCol,
              {"      Replay       ", nullptr, "Use the up and down", "arrows to pick a   ",
               "file from the list.", "Press ENTER to play"});
      break;
    case kStateParameters:
      rows_at(s, kLeftCol,
              {"Use the up and down", "arrows to select.  ", "Then use the right ",
               "and left arrows to ", "make a change.     ", "Press ENTER to exit"});
      break;
    default:  // 3, 6 and others: nothing; 10 runs after the right panel is drawn
      break;
  }
}

// Right states that only show text; the interactive ones run in run_right.
void draw_right(Skyrun& s) {
  switch (s.panel.right_state) {
    case kStateHelp:
      rows_at(s, kRightCol,
              {" + = Increase Speed", " - = Decrease Speed", " SPACE BAR = Pause ",
               " Use joystick or   ", " arrow keys to     ", " change direction. "});
      break;
    case kStateFunctions:
      rows_at(s, kRightCol,
              {"  View Direction   ", " 7    8    9       ", nullptr, " 4         6       ",
               nullptr, " 1    2    3       "});
      redraw_rose(s);
      break;
    case kStateLocate:
      print_panel(s, 6, kRightCol, "   Contour map     ");
      break;
    case kStateMap:
      rows_at(s, kRightCol,
              {"   '+' = Zoom In   ", "   '-' = Zoom Out  ", nullptr, " Use the arrow keys",
               " to pan right/left ", " and scroll up/down"});
      break;
    case kStateShift:
      rows_at(s, kRightCol,
              {"  Shift Position   ", "    8 (N)  9 - Up  ", "    |      3 - Down",
               " 4 -+- 6           ", "    |              ", "    2      F1-Menu "});
      break;
    case kStateReplay:
      if (!s.run.replaying) rows_at(s, kRightCol, {"    Replay List    ", " ->                "});
      break;
    case kStateTiming:
      print_panel(s, 4, 65, "CYCLE TIME");
      // Bank counts quarter degrees, 1440 to the circle: a bank of 180 prints (1440 - 180) / 4 =
      // 315, and a level 0 prints 360.
      print_panel(s, 2, 75, format_using("###", (1440 - s.flight.view.bank) / 4.0));
      print_panel(s, 6, 66, "F1 = Menu");
      break;
    default:
      break;
  }
}

// The interactive right states; each requests the saved states again when it is done.
void run_right(Skyrun& s) {
  auto run_hook = [&](const std::function<void(Skyrun&)>& hook) {
    if (!hook) return;  // not built in: the state shows its text until the next redraw
    hook(s);
    request_saved_states(s);
  };
  // Reached only after texts and instruments are drawn, since a state run here may keep control
  // while it waits for keys.
  switch (s.panel.right_state) {
    case kStateMap:
      run_hook(s.tour.contour_map);
      break;
    case kStateRecord:
      run_hook(s.tour.record_panel);
      break;
    case kStateReplay:
      run_hook(s.tour.replay_panel);
      break;
    case kStateParameters:
      run_parameters_screen(s);
      // The parameters screen returns only on Enter, so the earlier panels are asked for once the
      // editing is over.
      request_saved_states(s);
      break;
    default:
      break;
  }
}

// Rows 1 to 6 are numbered as in kValueCol and kLabels. The YES/NO and ON/OFF texts are padded to
// equal length, so a new value covers the old one completely.
std::string parameter_value(Skyrun& s, int row) {
  const Lod& lod = s.sv.lod;
  switch (row) {
    case 1:
      return format_using("#.##", lod.cycle_time);
    case 2:
      // A far_axis of 300 is shown as 30000.
      return format_using("#####", lod.far_axis * 100.0);
    case 3:
      return shadow_time_text(s.shadow_index);
    case 4:
      return s.sv.draw.stereo_on ? "YES" : " NO";
    case 5:
      // This is the type of the screen now open, not a choice still pending in
      // run_parameters_screen.
      return s.sv.draw.vga ? "VGA" : "EGA";
    default:
      return s.run.joystick_on ? " ON" : "OFF";
  }
}

// Both tables are indexed by row, so entry 0 is a filler. A four-character cycle time from column
// 75, a five-digit horizon from 74 and a three-letter word from 76 all end in column 78.
constexpr int kValueCol[7] = {0, 75, 74, 74, 76, 76, 76};
constexpr const char* kLabels[7] = {nullptr,          "   Cycle Time ",  "   Horizion  ",
                                    "   Shadow -- ",  "   Stereo ---- ", "   Disp Type - ",
                                    "   Joystick -- "};

// Keeps the chosen index, the shadows_on flag and the shadow data in the cache in step. Choosing
// no shadow only turns the flag off; nothing is opened for it.
void show_shadow_time(Skyrun& s, int index) {
  s.shadow_index = index;
  s.shadows_on = index != kNoShadow;
  if (index != kNoShadow && s.data) open_shadow(s.cache, *s.data, index);
}

}  // namespace

// Lists the six parameters, then handles keys until Enter. Changes go straight into the flight's
// settings, except the display type: it waits in want_vga until the loop is left, because
// switching means opening a new screen under the panel.
void run_parameters_screen(Skyrun& s) {
  pc::Keyboard& kb = s.m.keyboard();
  for (int r = 1; r <= 6; ++r) {
    print_panel(s, r, kRightCol, kLabels[r]);
    print_panel(s, r, kValueCol[r], parameter_value(s, r));
  }
  int selected = 1;
  print_panel(s, selected, kRightCol, "->");
  bool want_vga = s.sv.draw.vga;
  for (;;) {
    pc::KeyPress k = kb.wait_key();
    if (k.ascii == '\r') break;
    // Arrow keys arrive with no character, only a scan code. A keypad 8 typed with Num Lock on
    // shares the up arrow's scan code but has a character, so it is passed over here.
    if (k.ascii != 0) continue;
    if (k.scan == kScanUp || k.scan == kScanDown) {
      print_panel(s, selected, kRightCol, "  ");
      // Both directions wrap within 1 to 6: down from 6 gives 6 % 6 + 1 = 1, and up from 1 gives
      // (1 + 4) % 6 + 1 = 6. Adding 4 instead of taking away 2 keeps the remainder from going
      // negative.
      selected = k.scan == kScanDown ? selected % 6 + 1 : (selected + 4) % 6 + 1;
      print_panel(s, selected, kRightCol, "->");
      continue;
    }
    if (k.scan != kScanLeft && k.scan != kScanRight) continue;
    bool right = k.scan == kScanRight;
    Lod& lod = s.sv.lod;
    switch (selected) {
      case 1:
        right ? cycle_time_right(lod) : cycle_time_left(lod);
        break;
      case 2:
        right ? horizon_right(lod) : horizon_left(lod);
        break;
      case 3:
        show_shadow_time(s, right ? next_shadow_time(s.shadow_available, s.shadow_index)
                                  : previous_shadow_time(s.shadow_available, s.shadow_index));
        break;
      case 4:
        s.sv.draw.stereo_on = !s.sv.draw.stereo_on;
        break;
      case 5:
        want_vga = toggle_display_type(s.machine_vga, want_vga);
        print_panel(s, 5, kValueCol[5], want_vga ? "VGA" : "EGA");
        // Skips the common refresh below, which would read the type of the open screen and print
        // it over the new choice.
        continue;
      default:
        break;  // the joystick stays off
    }
    // The value is read back from the settings, so the panel shows what the change really led to.
    print_panel(s, selected, kValueCol[selected], parameter_value(s, selected));
  }
  if (want_vga != s.sv.draw.vga) {
    // open_stereo_screen is given the same draw settings to work on, so the stereo choice is kept
    // aside and put back afterwards.
    bool stereo = s.sv.draw.stereo_on;
    open_stereo_screen(s.m.video(), s.sv.draw, want_vga);
    s.sv.draw.stereo_on = stereo;
    // The row count is asked for after the switch, so the window fits the new screen.
    s.m.text().set_scroll_window(1, s.m.text().rows());
    int key = s.marks.rose_key;  // the view direction stays; its arrow is drawn anew
    s.marks = PanelMarks{};
    s.marks.rose_key = key;
    s.run.panel_on = true;
  }
}

void run_quit_prompt(Skyrun& s) {
  pc::Vga& vga = s.m.video().vga();
  int top = panel_top(s.sv.draw), bottom = screen_rows(s.sv.draw) - 1;
  // Blanks the left panel line by line. Two rows of the prompt are nullptr and print nothing, so
  // older text would otherwise show through there.
  for (int y = top + 2; y <= bottom; ++y) solid_line(vga, 2, y, 159, y, 0);
  rows_at(s, kLeftCol,
          {"     Quitting      ", nullptr, " Are You Sure you  ", "   want to quit?   ", nullptr,
           " Y = Yes    N = No "});
  // Only Y or N, in either case, leaves the loop. Yes just sets the end request; No brings back
  // the panels shown before the prompt.
  for (;;) {
    pc::KeyPress k = s.m.keyboard().wait_key();
    if (k.ascii == 'Y' || k.ascii == 'y') {
      s.run.end_request = true;
      return;
    }
    if (k.ascii == 'N' || k.ascii == 'n') {
      request_saved_states(s);
      return;
    }
  }
}

// The frame comes first because the texts are written into it. No state or request changes here,
// so the panels can be drawn again as they are.
void draw_panel_texts(Skyrun& s) {
  draw_panel_frame(s);
  draw_left(s);
  draw_right(s);
  update_instruments(s);  // the readings stay in view while a dialogue waits for keys
}

void draw_panel(Skyrun& s) {
  PanelStates& p = s.panel;
  // The states on show must be saved before the requests overwrite them. With state 2 shown and 9
  // requested, 2 is saved and 9 becomes current, and request_saved_states can later ask for 2
  // again.
  p.left_saved = p.left_state;
  p.right_saved = p.right_state;
  p.left_state = p.left_request;
  p.right_state = p.right_request;
  s.run.panel_on = true;
  // Cleared before the interactive parts run: a redraw they ask for on leaving would be lost if
  // this came after them.
  s.run.panel_redraw_request = false;
  draw_panel_texts(s);
  run_right(s);
  // If the right panel's state has already asked for the end, the question is not put again.
  if (p.left_state == kStateQuit && !s.run.end_request) run_quit_prompt(s);
}

}  // namespace skyrun
