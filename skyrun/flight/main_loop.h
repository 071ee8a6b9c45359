#pragma once
// The frame loop of the running demonstration: one view drawn per frame with the keyboard
// read from inside the drawing, the instruments updated, the page shown at the display's
// retrace, the flight model (or the tour) moving the aircraft, the pause with its
// full-detail frame, and the crash picture.
#include "skyrun/flight/skyrun_state.h"
#include "skyrun/render/view_walk.h"

namespace skyrun {

// Runs frames until the user quits or a tour ends; returns with `end_request` set (the
// closing screens follow). Terrain read errors pass out as TerrainReadError.
void run_main_loop(Skyrun& s);

// Reads and handles every key waiting. `limits` is the walk's far limits while a frame is
// being drawn (space in a paused frame ends it after the current row), null otherwise.
void poll_keys(Skyrun& s, WalkLimits* limits, int16_t row);

// One step of the flight model (or of the tour) for the last frame time.
void flight_step(Skyrun& s);

// The crash picture, then the aircraft above the ground, level and stopped.
void crash(Skyrun& s);

}  // namespace skyrun
