#pragma once
// The skyrun program's records in one object: the flight state, the stereo view with its
// level of detail, the terrain cache, the text-panel states, the run flags and what the panel
// last drew, so that every module receives the whole program explicitly.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "skyrun/flight/flight_model.h"
#include "skyrun/flight/parameters.h"
#include "skyrun/flight/readings.h"
#include "skyrun/render/stereo_view.h"
#include "skyrun/terrain/block_file.h"
#include "skyrun/terrain/terrain_cache.h"

namespace pc {
class Machine;
}

namespace skyrun {

// `panel_state`: what the two text panels show. A redraw saves the current states and copies
// the requests into them.
struct PanelStates {
  int left_state = 2, right_state = 2;
  int left_request = 2, right_request = 2;
  int left_saved = 2, right_saved = 2;
};

// Left and right states of the text panels.
inline constexpr int kStateHelp = 1, kStateFunctions = 2, kStateLocate = 3, kStateMap = 4,
                     kStateShift = 5, kStateRecord = 7, kStateReplay = 8, kStateParameters = 9,
                     kStateQuit = 10, kStateTiming = 99;

// `run_flags`.
struct RunFlags {
  bool paused = false;         // the frame being drawn is the full-detail frame of a pause
  bool pause_request = false;  // space while flying; cleared by space while paused
  bool pause_drawn = false;    // the full-detail frame for this pause has been started
  bool show_early = false;     // show the paused page once the flying far limit is passed
  bool panel_on = true;
  bool panel_off_request = false, panel_on_request = false;
  bool panel_redraw_request = false;
  bool replaying = false, recording = false;
  bool end_request = false;
  bool joystick_on = false;  // no joystick is read in this demonstration
};

// What the panel last drew, so that it can be erased where it was.
struct PanelMarks {
  HorizonBars bars;
  std::array<int, 6> rose{532, 416, 540, 424, 524, 424};  // tip, barb, barb of key 8 (VGA)
  int rose_key = 8;
  std::string status_word;  // "Replaying", "Recording" or empty: what panel row 3 shows
};

// The last values the projection worked with, for the error screen.
struct ProjectionProbe {
  int32_t xx = 0, yy = 0;                         // screen column and row
  int32_t point_x = 0, point_y = 0, point_z = 0;  // sample offsets from the viewer
  int32_t depth = 0;
};

struct Skyrun;

// The flight recorder, replay, replay list and contour map join through these hooks; a
// missing hook leaves its panel state showing its text only.
struct TourHooks {
  std::function<bool(Skyrun&, const std::string& name)> open_replay;  // start-up: KELDOR.TUR
  std::function<void(Skyrun&)> replay_step;   // instead of the flight model while replaying
  std::function<void(Skyrun&)> record_step;   // after each step while recording
  std::function<void(Skyrun&)> record_panel;  // right state 7
  std::function<void(Skyrun&)> replay_panel;  // right state 8
  std::function<void(Skyrun&)> contour_map;   // right state 4
};

struct Skyrun {
  explicit Skyrun(pc::Machine& machine) : m(machine) {}
  pc::Machine& m;

  bool machine_vga = true;  // the adapter is a VGA (it may still run the EGA screen)
  FlightState flight = start_flight_state();
  StereoView sv;
  TerrainCache cache;
  std::unique_ptr<FileOpener> data;  // the folder holding the terrain and shadow files

  ShadowAvailable shadow_available{};
  int shadow_index = kNoShadow;  // the shadow time shown on the parameters screen
  bool shadows_on = false;       // paused frames draw shadows
  bool fill_mode = false;        // paused frames fill the mesh (set by tour records)

  PanelStates panel;
  RunFlags run;
  PanelMarks marks;
  ProjectionProbe probe;
  TourHooks tour;
  std::string tour_name = "KELDOR.TUR";
  std::string tour_refused;  // why the tour file found at start-up could not play
  size_t crash_cursor = 0;   // where the crash picture list continues

  bool vga() const { return sv.draw.vga; }
  // Text row of panel row 1..6: 25..30 on the 480-row screen, 20..25 on the 350-row one.
  int panel_text_row(int panel_row) const { return (vga() ? 24 : 19) + panel_row; }
  int16_t ground(int32_t x, int32_t y) { return ground_height(cache, x, y); }
};

}  // namespace skyrun
