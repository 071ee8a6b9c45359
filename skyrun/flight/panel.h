#pragma once
// The instrument panel below the view: box lines, compass, speed and altitude readings, the
// artificial horizon, the three control markers, the view-direction rose, and the two text
// panels with their states (help texts, quit prompt, parameters screen).
#include <string>
#include <string_view>

#include "skyrun/flight/skyrun_state.h"

namespace skyrun {

// Text in colour 15 at a text row and column (1-based).
void print_at(Skyrun& s, int row, int col, std::string_view text);
// The same on panel row 1..6.
void print_panel(Skyrun& s, int panel_row, int col, std::string_view text);

// Applies the requested panel states, marks the panel on and draws all of it; an interactive
// state (quit prompt, parameters screen, ...) runs its dialogue inside this call.
void draw_panel(Skyrun& s);
// The panel and the texts of the current states, without running an interactive state (the
// contour map draws it again on F6).
void draw_panel_texts(Skyrun& s);
// The readings of one frame: compass, altitude, speed, artificial horizon (and the timing
// page's values in right state 99).
void update_instruments(Skyrun& s);

// "Replaying" or "Recording" at panel row 3, column 22 while a replay or a recording runs,
// shown for one cycle time and away for the next; blank otherwise.
void update_status_word(Skyrun& s);

// Each draws (colour 15) or erases (colour 0) its marker at the input's current value.
void draw_rudder_marker(Skyrun& s, bool draw);
void draw_elevator_marker(Skyrun& s, bool draw);
void draw_throttle_marker(Skyrun& s, bool draw);
// Points the rose's arrow at view key 1..9 (not 5); while the panel is off only the points
// are remembered.
void draw_view_rose(Skyrun& s, int key);

// The saved panel states become the requests and the panel is redrawn at the next frame.
void request_saved_states(Skyrun& s);

// The parameters screen (right state 9) and the quit prompt (left state 10).
void run_parameters_screen(Skyrun& s);
void run_quit_prompt(Skyrun& s);

}  // namespace skyrun
